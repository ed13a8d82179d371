// Any frame from the decoder, in any state of the catalogue: the first 8 bytes set the link mode,
// the status flags, the counts, the media type and the busy count; each following chunk is one
// frame (id, then up to 60 data bytes) parsed as the link would. Then the disc view polls the
// catalogue the frames built and takes a few keys and buttons over it.
#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/mpeg/mpeg_link.h"
#include "platform/os/fake_clock.h"
#include "protocol/my_queue.h"
#include "tests/fuzz/mpeg_fuzz.h"
#include "views/disc/mpeg_view.h"

namespace {

// The disc view over whatever the frames left in the catalogue: entered, polled, keyed.
void DriveDiscView(const uint8_t* seed, size_t size) {
    static platform::os::FakeClock clock;
    clock.SetSleepAdvances(true);
    platform::os::SetClock(&clock);
    MpegView view;
    view.ViewEnter();
    view.OpenView();
    auto at = [&](size_t k) -> uint8_t { return size > 0 ? seed[k % size] : 0; };
    for (size_t step = 0; step < 8; ++step) {
        view.UpdateView();
        view.KeyHandle(at(step), static_cast<KeyState>(1 + at(step + 1) % 5));
        view.UIKeyAction(at(step + 2) % 22, at(step + 3));
        view.SetVideoFlag(at(step + 4), 1);
        view.GetUIState();
        view.GetCurrentFileNo();
        view.GetFileTotal();
        view.GetPlayingEntryPos();
    }
    view.RearKeyHandle(at(0), kKeyRelease);
    view.ViewExit();
    platform::os::SetClock(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSystemData& root = MpegFuzzRoot();
    if (root.m_pMPEG == nullptr || root.m_pMpegLink == nullptr || size < 8) return 0;
    CMPEG& m = *root.m_pMPEG;
    CMpegCodec& codec = *root.m_pMpegLink->Codec();
    m.FileInit();
    m.StateInit();
    m.m_dwLinkMode = data[0] % 9;
    m.m_dwStatusFlags = data[1];
    m.m_wFolderCount = static_cast<uint16_t>(data[2] << 8 | data[3]);
    m.m_wFileCount = static_cast<uint16_t>(data[4] << 8 | data[5]);
    m.m_byMediaType = data[6];
    root.m_byArea = data[7] & 7;
    uint8_t out[300];
    codec.BuildRequest(15, 0, out, sizeof out);  // sets the awaited packets from the counts
    data += 8;
    size -= 8;
    const size_t total = size;
    while (size > 0) {
        const size_t chunk = std::min<size_t>(size, 61);
        std::array<uint8_t, 521> frame{};
        std::memcpy(frame.data(), data, chunk);
        codec.SetCount(static_cast<uint32_t>(chunk));
        MpegParseResult r;
        {
            platform::os::LockGuard guard(m.m_csLock);
            codec.ParseReply(&r, frame.data(), frame[0]);
        }
        if (r.code > kMpegResultInvalid) std::abort();
        CheckCatalogue(m);
        // A names request of any mode over what the frames built stays a valid frame.
        const uint32_t n =
            codec.BuildRequest(17, static_cast<uint32_t>(data[0]) << 16 | data[chunk - 1], out, sizeof out);
        if (n != 0 && (n != 3 + 2u * (out[1] << 8 | out[2]) ||
                       static_cast<uint32_t>(out[1] << 8 | out[2]) > kMpegMaxNameCodes))
            std::abort();
        data += chunk;
        size -= chunk;
    }
    DriveDiscView(data - std::min<size_t>(total, 64), std::min<size_t>(total, 64));
    root.m_pEventQueue->QueueFlush();
    root.m_pMcuTxQueue->QueueFlush();
    return 0;
}
