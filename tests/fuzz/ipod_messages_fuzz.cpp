// The docking library's messages and records drive CiPodData: random messages, with records and
// answers taken from the input, must never crash it or make it read or write past a buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/docking/core_api.h"
#include "platform/os/fake_clock.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/ipod/ipod_host.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Answers and records straight from the input.
class FuzzCalls : public platform::docking::DockingCalls {
public:
    // The reader is held by reference and shared with FuzzHost, so a byte taken by one is gone for
    // the other: the order in which CiPodData calls them decides what each call receives.
    explicit FuzzCalls(FuzzInput& in) : m_in(in) {}
    // Uses the lowest bit of one byte, so 6 answers 0 and 7 answers 1. Once the input is used up,
    // every answer is 0.
    int Answer() { return m_in.Byte() & 1; }
    // Takes no byte from the input and gives the same result each time, so the start-up does not
    // shift the bytes that later calls read.
    int Initialize(platform::win::WindowHandle, const uint32_t*,
                   const platform::docking::IpodCallbackFunctions*) override {
        return 0;
    }
    int SetThreadPriority(int) override { return 0; }
    int Connect(const uint8_t*, const uint8_t*) override { return Answer(); }
    int Disconnect() override { return Answer(); }
    int IsReady(uint8_t) override { return Answer(); }
    int SelectControlMode(const uint8_t*) override { return Answer(); }
    int DoPlayerControl(uint8_t) override { return Answer(); }
    int DoSimpleControl(uint8_t, uint8_t) override { return Answer(); }
    int GetShuffleMode(uint8_t* m) override { return Give(m); }
    int SetShuffleMode(uint8_t) override { return Answer(); }
    int GetRepeatMode(uint8_t* m) override { return Give(m); }
    int SetRepeatMode(uint8_t) override { return Answer(); }
    int GetAudiobookSpeed(uint8_t* s) override { return Give(s); }
    int SetAudiobookSpeed(uint8_t) override { return Answer(); }
    // The record is written to its full size whatever the answer, so the caller's buffer must hold
    // kPlayingTrackInfoSize bytes. The count is drawn separately and can be anything up to 65535,
    // unrelated to the record.
    int GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* count) override {
        m_in.Fill(info, platform::docking::kPlayingTrackInfoSize);
        *count = m_in.U16();
        return Answer();
    }
    int SetAudioVolume(uint16_t) override { return Answer(); }
    int GetAlbumArtDatas(uint8_t* b, uint32_t size) override {
        // At most 64 bytes are written, so one picture request cannot use up a long input: a size
        // of 10 gets 10 bytes, a size of 5000 gets 64 and the rest of the buffer stays as it was.
        m_in.Fill(b, std::min<size_t>(size, 64));
        return Answer();
    }
    int SaveiTunesTagging(uint8_t, uint8_t) override { return Answer(); }
    int GetListItemCount(const uint8_t*, uint16_t* count, char16_t* title) override {
        *count = m_in.U16();
        // The title is optional. When it is given, all kPlayerTextChars units come from the input
        // and no terminator is added, so the receiver may get a text without a zero.
        if (title)
            for (size_t i = 0; i < platform::docking::kPlayerTextChars; ++i) title[i] = m_in.U16();
        return Answer();
    }
    int GetListItems(const uint8_t*, uint16_t, uint16_t count, uint8_t* const* items, uint16_t* read,
                     uint32_t* alphabet) override {
        // Exactly the asked number of records is filled, each to kIpodTrackSize, so the writes
        // here stay within what the caller provided even when the count reported next is larger.
        for (uint16_t i = 0; i < count; ++i) m_in.Fill(items[i], platform::docking::kIpodTrackSize);
        *read = m_in.U16();  // any count, also more than asked
        *alphabet = m_in.U32();
        return Answer();
    }
    int SelectListItemToPlay(const uint8_t*, uint16_t) override { return Answer(); }
    int SearchListItem(const uint8_t*, const char16_t*, uint16_t* found) override {
        *found = m_in.U16();
        return Answer();
    }

private:
    // Takes two bytes, the value and then the answer: 5 followed by 2 stores 5 and returns 0, so a
    // value can arrive together with either answer.
    int Give(uint8_t* out) {
        *out = m_in.Byte();
        return Answer();
    }
    FuzzInput& m_in;
};

// State queries read fresh bytes each time, so two calls in a row may disagree, such as a source
// that changes between a test and its use.
class FuzzHost : public IpodHost {
public:
    explicit FuzzHost(FuzzInput& in) : m_in(in) {}
    uint8_t FrontSource() override { return m_in.Byte(); }
    uint8_t RearSource() override { return m_in.Byte(); }
    bool TelephoneAudio() override { return m_in.Byte() & 1; }
    uint8_t MultiVolume() override { return m_in.Byte(); }
    void SetAudioMute(bool) override {}
    void SetAnalogAudio(bool) override {}
    bool MpuDetectediPod() override { return m_in.Byte() & 1; }
    bool RearPlayerExists() override { return m_in.Byte() & 1; }
    bool WaitingPowerOff() override { return m_in.Byte() & 1; }
    void A2dpConnect(bool) override {}
    bool Load(uint32_t, uint32_t, uint32_t length, void* buffer) override {
        // The whole length is filled before the result is drawn, so a load that returns false has
        // still overwritten the buffer.
        m_in.Fill(static_cast<uint8_t*>(buffer), length);
        return m_in.Byte() & 1;
    }
    // Saved data is dropped, so a later Load returns input bytes and not what was saved.
    bool Save(uint32_t, uint32_t, uint32_t, const void*) override { return true; }
    uint8_t Module() override { return m_in.Byte(); }
    uint8_t Area() override { return m_in.Byte(); }
    bool PandoraConnecting() override { return false; }
    void PandoraReady(platform::win::WParam, platform::win::LParam) override {}
    void SetTaggingStatus(uint8_t, uint8_t, uint32_t) override {}
    void SetHdTransferredCount(uint8_t) override {}

private:
    FuzzInput& m_in;
};

void Notice(uint32_t, uint32_t, intptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::os::FakeClock clock;
    clock.SetSleepAdvances(true);
    platform::os::SetClock(&clock);
    // Declared before the objects that refer to it. Locals are destroyed in reverse order, so ipod
    // goes first, while calls, host and the reader still exist.
    FuzzInput in{data, size};
    FuzzCalls calls(in);
    FuzzHost host(in);
    CiPodData ipod(&calls, &host);
    ipod.m_pfnUINotify = Notice;
    // Each turn takes at least the op byte, so the loop ends. The last step may run past the input
    // and then works with zeros.
    while (in.size > 0) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
            case 0:
            case 1:
            case 2:
                ipod.AnalyzedWndMessage(in.Byte() % 10, in.U32(), static_cast<intptr_t>(in.U32()));
                break;
            case 3:
                // The index covers the full 16 bits, so it can lie far outside the lists that
                // earlier messages set up.
                ipod.GetDbListItemName(in.U16(), in.Byte() % 4);
                ipod.GetPbListItemName(in.U16(), in.Byte() % 4);
                break;
            case 4:
                ipod.OnSelectDatabaseList(in.U16());
                ipod.OnSelectPlaybackList(in.U16());
                break;
            case 5:
                ipod.OnOpenCategoryList(in.Byte() % 11);
                ipod.OniPodReturn();
                break;
            case 6: {
                char16_t buffer[16];
                // The length runs from 1 to 16 and never exceeds the buffer: a byte of 15 gives
                // 16, a byte of 16 gives 1.
                ipod.GetiPodPlayingInfoStr(buffer, 1 + in.Byte() % 16);
                ipod.GetArtworkNeedDisplaySize(in.Byte() & 1);
                ipod.SetCurrentListFocus(in.U16());
                break;
            }
            default:
                ipod.OnSelectControlMode(in.Byte() % 5, in.Byte() % 3);
                ipod.OnDoPlayControl(in.Byte() % 9);
                // Time moves before the two refreshes, so both run after a jump of 0 to 65535
                // units.
                clock.Advance(in.U16());
                ipod.RefreshWaitEnterVideoState();
                ipod.RefreshWaitiPodResumePlay();
                break;
        }
    }
    platform::os::SetClock(nullptr);
    return 0;
}
