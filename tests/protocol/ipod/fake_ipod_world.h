/*
 * Both fakes keep their state in public fields: a test fills in the answers, lets the client run
 * against the two interfaces, and then reads the recorded calls. In the docking fake every call
 * first passes through Refuse, which logs its name and decides whether it fails; 0 means success
 * and 1 failure. Lists are stored and found under a normalised address, so SetList and the list
 * calls must both go through Key. The host fake answers from its fields and logs the requests that
 * have an effect, with settings traffic kept apart in saves.
 */
#pragma once
// Test fakes for the iPod client: a docking library that records every call and answers as told, and
// a host (protocol, Bluetooth, store) that records what the client asks of it.
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/docking/core_api.h"
#include "platform/docking/docking_records.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/ipod/ipod_host.h"

namespace fake_ipod {

using platform::docking::ItemAttribute;

// The defaulted comparison covers all three fields, so a test can compare whole sequences of
// notices at once.
struct Notice {
    uint32_t message;
    uint32_t wParam;
    intptr_t lParam;
    bool operator==(const Notice&) const = default;
};

class FakeDockingCalls : public platform::docking::DockingCalls {
public:
    // Lists by category, level and the chosen indexes, each a vector of items' three texts.
    using Item = std::array<std::u16string, 3>;
    // An address without an entry fails in GetListItemCount and GetListItems, while an entry with
    // an empty vector has a valid count of 0.
    std::map<ItemAttribute::Bytes, std::vector<Item>> lists;
    // Holds the text exactly as it is logged, arguments included. "DoPlayerControl 3" refuses that
    // one command and lets the others through.
    std::set<std::string> refused;
    // In call order, refused calls included.
    std::vector<std::string> calls;
    std::vector<platform::docking::SelectedMode> modes;
    std::vector<uint16_t> volumes;
    // Keeps the address as the client sent it, without the clearing that Key does, so stray
    // indexes stay visible.
    std::vector<std::pair<ItemAttribute, uint16_t>> played;
    // Raised once a read is not refused, even if the list is then not found or the start lies past
    // its end.
    int itemReads = 0;
    uint16_t claimRead = 0;  // a count read to claim instead of the true one (0: true)
    uint32_t alphabet = 0;
    platform::docking::PlayingTrackInfo track;
    uint16_t playbackCount = 0;
    uint32_t artWidth = 0, artHeight = 0;  // the pattern GetAlbumArtDatas hands out
    uint8_t shuffle = 1, repeat = 2, speed = 1;
    // Taken by Refuse and Count and around the pushes to modes and volumes. It is not recursive,
    // so a method must not hold it while calling Refuse.
    std::mutex mutex;

    // Repeats the initial values of the fields above. A changed default has to be changed in both
    // places.
    void Reset() {
        lists.clear();
        refused.clear();
        calls.clear();
        modes.clear();
        volumes.clear();
        played.clear();
        itemReads = 0;
        claimRead = 0;
        alphabet = 0;
        track = {};
        playbackCount = 0;
        artWidth = artHeight = 0;
        shuffle = 1;
        repeat = 2;
        speed = 1;
    }

    // Takes its argument by value, so the caller's address is untouched. With level 1 and indexes
    // 4, 7, 9 the key is built from 4, 0, 0, and so two addresses that differ only in unused
    // indexes find the same list.
    static ItemAttribute::Bytes Key(ItemAttribute a) {
        // Indexes past the level are not part of the address.
        for (size_t i = a.level; i < 3; ++i) a.index[i] = 0;
        return a.Encode();
    }
    void SetList(ItemAttribute a, std::vector<Item> items) { lists[Key(a)] = std::move(items); }
    static ItemAttribute At(uint8_t category, uint8_t level, std::array<uint16_t, 3> index = {0, 0, 0}) {
        ItemAttribute a;
        a.category = category;
        a.level = level;
        a.index = index;
        return a;
    }
    // Gives each position a predictable colour, so a test can work out the expected pixel itself.
    // For x 300 and y 2 the bytes are 44, 2 and 46, because 300 and 302 are cut to eight bits.
    static uint32_t Pixel(uint32_t x, uint32_t y) {
        return (x & 0xFF) | (y & 0xFF) << 8 | ((x + y) & 0xFF) << 16;
    }

    // The name is logged before the answer is looked up, so a refused attempt leaves a trace too.
    // The lock is released on return, which lets callers take it again for their own records.
    bool Refuse(const std::string& name) {
        std::lock_guard lock(mutex);
        calls.push_back(name);
        return refused.count(name) != 0;
    }
    // Matches the full text, so "DoPlayerControl 1" does not count "DoPlayerControl 10".
    size_t Count(const std::string& name) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }

    int Initialize(platform::win::WindowHandle, const uint32_t*,
                   const platform::docking::IpodCallbackFunctions*) override {
        return Refuse("Initialize");
    }
    int SetThreadPriority(int) override { return Refuse("SetThreadPriority"); }
    int Connect(const uint8_t* acc, const uint8_t*) override {
        // Decoded before the refusal is decided, so the record of a failed attempt can be examined
        // as well.
        lastAcc = platform::docking::AccInfo::Decode(acc);
        return Refuse("Connect");
    }
    int Disconnect() override { return Refuse("Disconnect"); }
    int IsReady(uint8_t) override { return Refuse("IsReady"); }
    int SelectControlMode(const uint8_t* mode) override {
        if (Refuse("SelectControlMode")) return 1;
        std::lock_guard lock(mutex);
        modes.push_back(platform::docking::SelectedMode::Decode(mode));
        return 0;
    }
    int DoPlayerControl(uint8_t c) override { return Refuse("DoPlayerControl " + std::to_string(c)); }
    int DoSimpleControl(uint8_t c, uint8_t m) override {
        return Refuse("DoSimpleControl " + std::to_string(c) + " " + std::to_string(m));
    }
    int GetShuffleMode(uint8_t* m) override { return Give("GetShuffleMode", shuffle, m); }
    int SetShuffleMode(uint8_t) override { return Refuse("SetShuffleMode"); }
    int GetRepeatMode(uint8_t* m) override { return Give("GetRepeatMode", repeat, m); }
    int SetRepeatMode(uint8_t) override { return Refuse("SetRepeatMode"); }
    int GetAudiobookSpeed(uint8_t* s) override { return Give("GetAudiobookSpeed", speed, s); }
    int SetAudiobookSpeed(uint8_t) override { return Refuse("SetAudiobookSpeed"); }
    int GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* count) override {
        if (Refuse("GetCurrentPlayingTrackInfo")) return 1;
        // The caller's buffer must have room for the whole encoded record, as no size is passed
        // in.
        const auto b = track.Encode();
        std::memcpy(info, b.data(), b.size());
        *count = playbackCount;
        return 0;
    }
    int SetAudioVolume(uint16_t v) override {
        if (Refuse("SetAudioVolume")) return 1;
        std::lock_guard lock(mutex);
        volumes.push_back(v);
        return 0;
    }
    int GetAlbumArtDatas(uint8_t* b, uint32_t size) override {
        if (Refuse("GetAlbumArtDatas")) return 1;
        // Widened to 64 bits before multiplying, so large dimensions cannot wrap to a small size
        // and pass. A 10 by 10 picture needs 400 bytes; with less room the buffer is left
        // untouched.
        if (uint64_t{artWidth} * artHeight * 4 > size) return 1;
        for (uint32_t y = 0; y < artHeight; ++y)
            for (uint32_t x = 0; x < artWidth; ++x) {
                const uint32_t p = Pixel(x, y);
                // Rows follow each other without padding, four bytes to a pixel. At width 10, x 3
                // and y 2 give (2 * 10 + 3) * 4 = 92.
                uint8_t* px = b + (static_cast<size_t>(y) * artWidth + x) * 4;
                px[0] = static_cast<uint8_t>(p);
                px[1] = static_cast<uint8_t>(p >> 8);
                px[2] = static_cast<uint8_t>(p >> 16);
                px[3] = 0;
            }
        return 0;
    }
    int SaveiTunesTagging(uint8_t source, uint8_t n) override {
        return Refuse("SaveiTunesTagging " + std::to_string(source) + " " + std::to_string(n));
    }
    int GetListItemCount(const uint8_t* list, uint16_t* count, char16_t* title) override {
        if (Refuse("GetListItemCount")) return 1;
        const auto it = lists.find(Key(ItemAttribute::Decode(list)));
        if (it == lists.end()) return 1;
        *count = static_cast<uint16_t>(it->second.size());
        // The title is optional: a null pointer skips it and the count is still given.
        if (title) {
            // A title of exactly 31 characters, without a terminator.
            for (size_t i = 0; i < 31; ++i) title[i] = static_cast<char16_t>(u'a' + i % 26);
        }
        return 0;
    }
    int GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                     uint16_t* read, uint32_t* flags) override {
        if (Refuse("GetListItems")) return 1;
        ++itemReads;
        const auto it = lists.find(Key(ItemAttribute::Decode(list)));
        // A start at or past the end is a failure, not an empty read.
        if (it == lists.end() || first >= it->second.size()) return 1;
        // Clipped to what is left: 5 items asked from position 8 of a list of 10 give 2. Only that
        // many entries of items are written, whatever claimRead reports afterwards.
        const size_t n = std::min<size_t>(count, it->second.size() - first);
        for (size_t i = 0; i < n; ++i) {
            platform::docking::IpodTrack t;
            t.texts = it->second[first + i];
            t.EncodeInto(items[i]);
        }
        *read = claimRead ? claimRead : static_cast<uint16_t>(n);
        if (flags) *flags = alphabet;
        return 0;
    }
    int SelectListItemToPlay(const uint8_t* list, uint16_t index) override {
        if (Refuse("SelectListItemToPlay")) return 1;
        played.emplace_back(ItemAttribute::Decode(list), index);
        return 0;
    }
    int SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found) override {
        if (Refuse("SearchListItem")) return 1;
        *found = platform::docking::kNoIndex;
        const auto it = lists.find(Key(ItemAttribute::Decode(list)));
        // An unknown list is a successful search without a hit, unlike the two calls above, which
        // fail for it.
        if (it == lists.end()) return 0;
        // The first item whose first text begins with the search text wins. Case matters, and an
        // empty search text matches item 0.
        for (size_t i = 0; i < it->second.size(); ++i)
            if (it->second[i][0].rfind(text, 0) == 0) {
                *found = static_cast<uint16_t>(i);
                break;
            }
        return 0;
    }

    platform::docking::AccInfo lastAcc;

private:
    // Shared by the three mode getters. On a refusal the caller's variable keeps its old value.
    int Give(const std::string& name, uint8_t value, uint8_t* out) {
        if (Refuse(name)) return 1;
        *out = value;
        return 0;
    }
};

class FakeIpodHost : public IpodHost {
public:
    uint8_t front = 0, rear = 0, volume = 20, module = 0, area = 0;
    bool telephone = false, detected = true, rearExists = false, powerOff = false, pandoraConnecting = false;
    // Off by default, so a client meets a store without readable settings until a test turns this
    // on.
    bool loadOk = false;
    // Its size is also the limit for Load: a request for more than these bytes fails.
    std::vector<uint8_t> stored = std::vector<uint8_t>(10, 0);
    std::vector<std::string> calls;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> saves;  // length, bytes

    uint8_t FrontSource() override { return front; }
    uint8_t RearSource() override { return rear; }
    bool TelephoneAudio() override { return telephone; }
    uint8_t MultiVolume() override { return volume; }
    void SetAudioMute(bool on) override { calls.push_back(on ? "mute" : "unmute"); }
    void SetAnalogAudio(bool on) override { calls.push_back(on ? "analog" : "digital"); }
    bool MpuDetectediPod() override { return detected; }
    bool RearPlayerExists() override { return rearExists; }
    bool WaitingPowerOff() override { return powerOff; }
    void A2dpConnect(bool c) override { calls.push_back(c ? "a2dp on" : "a2dp off"); }
    bool Load(uint32_t block, uint32_t offset, uint32_t length, void* buffer) override {
        if (!loadOk || block != kiPodBlock || offset != kiPodBlockOffset || length > stored.size())
            return false;
        std::memcpy(buffer, stored.data(), length);
        return true;
    }
    // Records the write and leaves stored alone, so a later Load still gives what the test put
    // there. A wrong block or offset is refused and not recorded.
    bool Save(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) override {
        if (block != kiPodBlock || offset != kiPodBlockOffset) return false;
        const auto* b = static_cast<const uint8_t*>(buffer);
        // Copies the bytes, since the client's buffer may be gone by the time the test looks.
        saves.emplace_back(length, std::vector<uint8_t>(b, b + length));
        return true;
    }
    uint8_t Module() override { return module; }
    uint8_t Area() override { return area; }
    bool PandoraConnecting() override { return pandoraConnecting; }
    void PandoraReady(platform::win::WParam, platform::win::LParam) override {
        calls.push_back("pandora ready");
    }
    void SetTaggingStatus(uint8_t source, uint8_t status, uint32_t value) override {
        calls.push_back("tag status " + std::to_string(source) + " " + std::to_string(status) + " " +
                        std::to_string(value));
    }
    void SetHdTransferredCount(uint8_t n) override { calls.push_back("hd count " + std::to_string(n)); }
};

}  // namespace fake_ipod
