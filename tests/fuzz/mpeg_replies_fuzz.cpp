// Any frame from the decoder, in any state of the catalogue: the first 8 bytes set the link mode,
// the status flags, the counts, the media type and the busy count; each following chunk is one
// frame (id, then up to 60 data bytes) parsed as the link would. Then the disc view polls the
// catalogue the frames built, takes a few keys and buttons over it, and reads its list, neighbours
// and texts.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/os/fake_clock.h"
#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/mpeg/mpeg_link.h"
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
    // Every entry, every neighbour direction and every information item over that catalogue.
    view.m_wCurFolder = static_cast<uint16_t>(at(5) | at(6) << 8);
    view.m_byListType = at(7) % 4;
    const uint32_t entries = (view.GetEntryCount() & 0xFFFF) + 2;
    for (uint32_t n = 0; n < entries && n < 700; ++n) {
        view.GetEntryName(n);
        view.GetEntryType(n);
    }
    view.GetCurFolderName();
    view.GetCurFileTitle();
    view.GetCurPlayingFolderNo();
    view.SelectEntry(at(8));
    view.SetListType(at(9) % 4);
    for (int preview = 0; preview < 2; ++preview) {
        view.m_bPreview = static_cast<uint8_t>(preview);
        view.m_wPreviewFolder = static_cast<uint16_t>(at(10) | at(11) << 8);
        view.m_wPreviewFile = static_cast<uint16_t>(at(12) | at(13) << 8);
        view.m_wCurFileNo = static_cast<uint16_t>(at(14) | at(15) << 8);
        for (uint32_t dir = 0; dir < 5; ++dir) {
            view.GetNeighbourFolderName(dir);
            view.GetNeighbourFileName(dir);
            view.MovePreview(dir);
        }
    }
    view.EnterPreview();
    view.QuitPreview();
    view.StepFolder(at(16) & 1);
    for (uint32_t item = 0; item < 20; ++item) view.VideoInfoAnswer(item);
    for (uint32_t i = 0; i < 4; ++i) view.GetID3Text(i);
    view.GetFormatName(at(17));
    CheckCatalogue(*pSystemData->m_pMPEG);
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
