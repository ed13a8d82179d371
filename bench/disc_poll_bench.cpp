// The disc view's 100 ms poll on the largest catalogue the tables take (5,999 files in 511 folders),
// laid out wide (every folder under the root) and deep (a chain): one UpdateView with nothing raised,
// and one on its worst path (the list state with list data, a file report on a file in another
// folder and a derive).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

namespace {

constexpr uint16_t kFolders = 511;
constexpr uint16_t kFiles = 5999;

CSystemData& Root() {
    static CSystemData* root = [] {
        Dll_Exit();
        delete pDataManager;
        pDataManager = nullptr;
        pSystemData = new CSystemData();
        return pSystemData;
    }();
    return *root;
}

// Files grouped by folder in table order; every fifth one a picture, every seventh a video.
void Fill(CMPEG& m, bool deep) {
    using namespace mpeg_record;
    m.FileInit();
    m.m_wFolderCount = kFolders;
    m.m_wFileCount = kFiles;
    uint16_t first = 0;
    for (uint16_t f = 0; f < kFolders; ++f) {
        const uint16_t parent = f == 0 ? 0xFFFF : (deep ? f - 1 : 0);
        m.SetFolderField(f, kFolderParent, parent);
        if (deep) {
            m.SetFolderField(f, kFolderFirstSub, f + 1 < kFolders ? f + 2 : 0);
            m.SetFolderField(f, kFolderSubCount, f + 1 < kFolders ? 1 : 0);
        } else if (f == 0) {
            m.SetFolderField(f, kFolderFirstSub, 2);
            m.SetFolderField(f, kFolderSubCount, kFolders - 1);
        }
        const uint16_t end = static_cast<uint16_t>(uint32_t(f + 1) * kFiles / kFolders);
        uint16_t counts[3] = {};
        for (uint16_t i = first; i < end; ++i) {
            const uint8_t kind = i % 7 == 0 ? 6 : (i % 5 == 0 ? 5 : 2);
            m.SetFileEntry(i, kind, f);
            m.SetFileName(i, u"A file of the catalogue.mp3");
            ++counts[CMPEG::KindType(kind)];
        }
        m.SetFolderField(f, kFolderFirstFile, end > first ? first + 1 : 0);
        for (int t = 0; t < 3; ++t) m.SetFolderField(f, kFolderAudio + 2u * t, counts[t]);
        m.SetFolderName(f, u"Folder");
        first = end;
    }
    m.m_byMediaType = 2;
    m.m_dwStatusFlags = kMpegCatalogueReady | kMpegTouchActive;
}

struct Setup {
    CMPEG& m;
    MpegView view;
    explicit Setup(bool deep) : m(*Root().m_pMPEG) {
        Fill(m, deep);
        // A file half way down: in the chain its folder has 255 folders below it.
        m.m_wCurFileNo = kFiles / 2;
        m.m_wPlayFolder = m.FileParent(kFiles / 2);
        m.m_byListPlayType = 0;
        m.m_byPlayState = 2;
    }
};

void BM_UpdateViewNothingRaised(benchmark::State& state) {
    Setup s(state.range(0) != 0);
    s.view.m_byUIState = kUIStateAudio;
    for (auto _ : state) s.view.UpdateView();
}
BENCHMARK(BM_UpdateViewNothingRaised)->Arg(0)->Arg(1)->ArgName("deep");

void BM_UpdateViewListWorstPath(benchmark::State& state) {
    Setup s(state.range(0) != 0);
    for (auto _ : state) {
        s.view.m_byUIState = kUIStateList;
        s.view.m_byListType = 0;
        s.view.m_wCurFolder = 0;
        // Last chosen from the video list: the list stays in its folder and the changed file derives.
        s.view.m_byLastListType = 2;
        s.m.m_dwEventFlags = kMpegEventListData | kMpegEventId3;
        s.m.m_bFileInfoChanged = 1;
        s.view.UpdateView();
    }
}
BENCHMARK(BM_UpdateViewListWorstPath)->Arg(0)->Arg(1)->ArgName("deep")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
