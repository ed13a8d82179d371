/*
 * Lets the Pandora client run without a device. A test sets the answers in public fields, lets the
 * client call through the two interfaces, and then reads back the logged calls, the decoded
 * records and the notices. In the docking fake a result of 0 is success and 1 a refusal, except
 * for IsReady, which returns its own field. Records cross the interface through their own Encode
 * and Decode functions, so the client works on encoded bytes as it would with the library.
 */
#pragma once
// Test fakes for the Pandora client: a docking library that records the Pandora calls and answers as
// told, and a host that records what the client asks of the rest of the library.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/docking/core_api.h"
#include "platform/docking/pndr_records.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/pandora/pndr_host.h"

namespace fake_pndr {

struct Notice {
    uint32_t message;
    uint32_t wParam;
    intptr_t lParam;
    bool operator==(const Notice&) const = default;
};

class FakeDockingCalls : public platform::docking::DockingCalls {
public:
    // A name here must match the logged text exactly, with its argument where there is one, as in
    // "PndrCreateNewStation 2". IsReady does not look here.
    std::set<std::string> refused;
    std::vector<std::string> calls;
    // Holds accepted calls only, as events does, while calls lists the refused ones too.
    std::vector<platform::docking::SelectedMode> modes;
    std::vector<std::pair<uint8_t, uint32_t>> events;
    std::vector<platform::docking::PndrStation> stations;
    platform::docking::PndrTrackInfo track;
    platform::docking::PndrStation playing;
    uint8_t order = 0;
    int ready = 1;            // CoreApi_IsiPodReady (1): 0 ready
    uint16_t claimRead = 0;   // a count read to claim instead of the true one (0: true)
    uint16_t claimCount = 0;  // a station count to claim (0: the true one)
    int itemReads = 0;
    uint32_t artLength = 160000;
    uint8_t artByte = 0x5A;  // every byte of the art handed out
    platform::docking::AccInfo lastAcc;
    platform::docking::SelectedMode lastConnectMode;

    // Logs before deciding, so a refused call is still counted. Methods that return the bool
    // directly turn it into 1 for refused and 0 for accepted.
    bool Refuse(const std::string& name) {
        calls.push_back(name);
        return refused.count(name) != 0;
    }
    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }

    int Connect(const uint8_t* acc, const uint8_t* mode) override {
        // Decoded before the refusal check, so a test can read the last arguments even when the
        // connection is refused.
        lastAcc = platform::docking::AccInfo::Decode(acc);
        lastConnectMode = platform::docking::SelectedMode::Decode(mode);
        return Refuse("Connect");
    }
    int IsReady(uint8_t functionType) override {
        calls.push_back("IsReady " + std::to_string(functionType));
        return ready;
    }
    int SelectControlMode(const uint8_t* mode) override {
        if (Refuse("SelectControlMode")) return 1;
        modes.push_back(platform::docking::SelectedMode::Decode(mode));
        return 0;
    }
    int PndrInitialize(platform::win::WindowHandle, const uint8_t* messages) override {
        initialized = platform::docking::PndrMessages::Decode(messages);
        return Refuse("PndrInitialize");
    }
    int GetPndrStationCount(uint16_t* count) override {
        if (Refuse("GetPndrStationCount")) return 1;
        *count = claimCount ? claimCount : static_cast<uint16_t>(stations.size());
        return 0;
    }
    int GetPndrStationOrder(uint8_t* o) override {
        if (Refuse("GetPndrStationOrder")) return 1;
        *o = order;
        return 0;
    }
    int SetPndrStationOrder(uint8_t o) override {
        if (Refuse("SetPndrStationOrder")) return 1;
        order = o;
        return 0;
    }
    int GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* items, uint16_t* read) override {
        if (Refuse("GetPndrStationItems")) return 1;
        // Counts each read that is not refused, also one that starts past the last station and
        // fails.
        ++itemReads;
        if (first >= stations.size()) return 1;
        // The last page can be short: with 10 stations, first 8 and count 5 give n = 2, and only
        // items[0] and items[1] are written. claimRead changes the reported number alone.
        const size_t n = std::min<size_t>(count, stations.size() - first);
        for (size_t i = 0; i < n; ++i) stations[first + i].EncodeInto(items[i]);
        *read = claimRead ? claimRead : static_cast<uint16_t>(n);
        return 0;
    }
    int GetPndrPlayingTrackInfo(uint8_t* t, uint8_t* s) override {
        if (Refuse("GetPndrPlayingTrackInfo")) return 1;
        const auto tb = track.Encode();
        std::memcpy(t, tb.data(), tb.size());
        playing.EncodeInto(s);
        return 0;
    }
    int DoPndrEventControl(uint8_t event, uint32_t value) override {
        if (Refuse("DoPndrEventControl")) return 1;
        events.emplace_back(event, value);
        return 0;
    }
    int PndrCreateNewStation(uint8_t kind) override {
        return Refuse("PndrCreateNewStation " + std::to_string(kind));
    }
    int GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) override {
        if (Refuse("GetPndrAlbumArtDatas")) return 1;
        // The full kPndrAlbumArtSize is written whatever artLength says, so the caller's buffer
        // must be that large; artLength is only the length reported.
        std::memset(buffer, artByte, platform::docking::kPndrAlbumArtSize);
        *length = artLength;
        return 0;
    }

    platform::docking::PndrMessages initialized;
};

// The getters answer from fields or a constant without logging. The calls that act append a line
// to calls, so a test can check their order.
class FakeHost : public PndrHost {
public:
    uint8_t front = 22;
    bool telephone = false;
    bool detected = false;
    bool ipodConnecting = false;
    uint8_t ipodControl = 0;
    uint8_t area = 0;
    std::vector<std::string> calls;

    uint8_t FrontSource() override { return front; }
    bool TelephoneAudio() override { return telephone; }
    void SetAnalogAudio(bool on) override { calls.push_back(on ? "analog on" : "analog off"); }
    bool MpuDetectediPod() override { return detected; }
    void A2dpConnect(bool c) override { calls.push_back(c ? "a2dp on" : "a2dp off"); }
    uint8_t Module() override { return 1; }
    uint8_t Area() override { return area; }
    bool IpodConnecting() override { return ipodConnecting; }
    uint8_t IpodControlMode() override { return ipodControl; }
    void SetIpodFunctionType(uint8_t t) override { calls.push_back("function " + std::to_string(t)); }
    void RefreshIpodVolume() override { calls.push_back("volume"); }
    // Only logged, so the client's waits cost the test no time.
    void Sleep(uint32_t ms) override { calls.push_back("sleep " + std::to_string(ms)); }
};

// The notices of the one client under test.
inline std::vector<Notice>* g_notices = nullptr;
// The vector is not owned: a test points g_notices at its own and must reset the pointer before
// that vector is destroyed, since notices are dropped only while it is null.
inline void Record(uint32_t m, uint32_t w, intptr_t l) {
    if (g_notices) g_notices->push_back({m, w, l});
}

}  // namespace fake_pndr
