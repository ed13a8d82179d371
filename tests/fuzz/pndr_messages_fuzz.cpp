// The docking library's Pandora messages and records drive CPndrData: random message sequences, with
// station names, counts, track records and art lengths taken from the input, must never crash it or
// make it read or write past a buffer.
#include <cstddef>
#include <cstdint>

#include "platform/docking/core_api.h"
#include "platform/docking/pndr_records.h"
#include "platform/os/fake_clock.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/pandora/pndr_host.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Drives CPndrData from two sides with one byte stream: the loop in the entry point takes an
// operation and its arguments from the input, and the calls CPndrData makes meanwhile on the two
// fakes draw their varying answers from the same FuzzInput. What a byte means therefore depends on
// the calls made before it, and one more read anywhere shifts the meaning of saved inputs. Nothing
// is compared, so only a crash or a sanitizer report fails a run.
class FuzzCalls : public platform::docking::DockingCalls {
public:
    explicit FuzzCalls(FuzzInput& in) : m_in(in) {}
    // The low bit of one input byte gives 0 or 1. The getters write their outputs before drawing
    // it, so data arrives with either answer.
    int Answer() { return m_in.Byte() & 1; }
    int Connect(const uint8_t*, const uint8_t*) override { return Answer(); }
    int IsReady(uint8_t) override { return Answer(); }
    int SelectControlMode(const uint8_t*) override { return Answer(); }
    int PndrInitialize(platform::win::WindowHandle, const uint8_t*) override { return 0; }
    int GetPndrStationCount(uint16_t* count) override {
        *count = m_in.U16();
        return Answer();
    }
    int GetPndrStationOrder(uint8_t* order) override {
        *order = m_in.Byte();
        return Answer();
    }
    int SetPndrStationOrder(uint8_t) override { return Answer(); }
    int GetPndrStationItems(uint16_t, uint16_t count, uint8_t* const* items, uint16_t* read) override {
        // Writes a full station record through each of the count pointers, so a caller that passes
        // fewer or shorter buffers shows up as a bad write here.
        for (uint16_t i = 0; i < count; ++i) m_in.Fill(items[i], platform::docking::kPndrStationSize);
        *read = m_in.U16();  // any count, also more than asked
        return Answer();
    }
    int GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station) override {
        m_in.Fill(track, platform::docking::kPndrTrackInfoSize);
        m_in.Fill(station, platform::docking::kPndrStationSize);
        return Answer();
    }
    int DoPndrEventControl(uint8_t, uint32_t) override { return Answer(); }
    int PndrCreateNewStation(uint8_t) override { return Answer(); }
    int GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) override {
        m_in.Fill(buffer, 64);
        *length = m_in.U32();
        return Answer();
    }

private:
    FuzzInput& m_in;
};

class FuzzHost : public PndrHost {
public:
    explicit FuzzHost(FuzzInput& in) : m_in(in) {}
    uint8_t FrontSource() override { return m_in.Byte(); }
    bool TelephoneAudio() override { return m_in.Byte() & 1; }
    void SetAnalogAudio(bool) override {}
    bool MpuDetectediPod() override { return m_in.Byte() & 1; }
    void A2dpConnect(bool) override {}
    uint8_t Module() override { return m_in.Byte(); }
    uint8_t Area() override { return m_in.Byte(); }
    bool IpodConnecting() override { return m_in.Byte() & 1; }
    uint8_t IpodControlMode() override { return m_in.Byte(); }
    void SetIpodFunctionType(uint8_t) override {}
    void RefreshIpodVolume() override {}
    // Goes through the platform clock, which is the fake one during a run, so a wait moves fake
    // time on instead of holding up the fuzzer.
    void Sleep(uint32_t ms) override { platform::os::Sleep(ms); }

private:
    FuzzInput& m_in;
};

void Notice(uint32_t, uint32_t, intptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::os::FakeClock clock;
    clock.SetSleepAdvances(true);
    platform::os::SetClock(&clock);
    // Declared before the fakes and the fakes before pndr: each keeps a reference or pointer to
    // the earlier ones, and destruction runs in reverse.
    FuzzInput in{data, size};
    FuzzCalls calls(in);
    FuzzHost host(in);
    CPndrData pndr(&calls, &host);
    pndr.m_pfnUINotify = Notice;
    while (in.size > 0) {
        const uint8_t op = in.Byte();
        // Two of the six cases go to messages, so they come up about twice as often as the others;
        // an op byte of 13 gives 1, a message.
        switch (op % 6) {
            case 0:
            case 1:
                pndr.AnalyzedWndMessage(in.Byte() % 10, in.U32(), static_cast<intptr_t>(in.U32()));
                break;
            case 2: {
                // Any 16-bit index, not held to the station count reported earlier.
                const uint16_t index = in.U16();
                const char16_t* name = pndr.GetStationItemName(index);
                if (name)
                    while (*name) ++name;  // the name ends within its buffer
                pndr.GetStationItemFlags(in.U16());
                break;
            }
            case 3:
                pndr.OnPndrKeyControl(in.Byte() % 13, in.U32());
                pndr.OnNewPndrStation(in.Byte());
                break;
            case 4:
                // Walks each text to its terminator, so one left unterminated is read past its
                // end; a null text is accepted.
                for (uint8_t kind = 0; kind < 4; ++kind)
                    if (const char16_t* t = pndr.GetTrackID3(kind))
                        while (*t) ++t;
                pndr.GetActiveStationName();
                break;
            default:
                // A second byte picks the connection or source event, so these can come in any
                // order, such as an exit without an enter.
                switch (in.Byte() % 4) {
                    case 0:
                        pndr.OnEnterPndrSource();
                        break;
                    case 1:
                        pndr.OnExitPndrSource(in.Byte());
                        break;
                    case 2:
                        pndr.OnPndrConnect(in.Byte() & 1, 0);
                        break;
                    default:
                        pndr.ReceivediPodReady(in.U32(), 0);
                        break;
                }
                break;
        }
    }
    platform::os::SetClock(nullptr);
    return 0;
}
