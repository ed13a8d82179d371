// One page of the disc list as the layout reads it ("GetMediaTotalNum", then "GetMediaNameAt" and
// "GetMediaTypeAt" for its 7 rows) on the largest catalogue the tables take (5,999 files in 511
// folders), all folders under the root and as a deep chain, read at the top, in the middle and at the
// end of the root's list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

namespace {

// Times script calls against a catalogue built in memory, with no device behind it. Fill writes
// the folder and file tables into the shared root's disc client, and the benchmark then publishes
// a UI through g_pUI and calls the script object by method name. The root lives on across runs, so
// each run fills the tables again for its own layout. The UI is local to a run and has to be
// published before the first call.
constexpr uint16_t kFolders = 511;
constexpr uint16_t kFiles = 5999;
constexpr uint32_t kRows = 7;

// The static's initialiser runs on the first call only; later calls return the same root, which is
// never deleted.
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

// Every name loaded; files grouped by folder, all audio.
void Fill(CMPEG& m, bool deep) {
    using namespace mpeg_record;
    m.FileInit();
    m.m_wFolderCount = kFolders;
    m.m_wFileCount = kFiles;
    uint16_t first = 0;
    for (uint16_t f = 0; f < kFolders; ++f) {
        m.SetFolderField(f, kFolderParent, f == 0 ? 0xFFFF : (deep ? f - 1 : 0));
        if (deep) {
            // Sub-folder links are stored one higher than the index, with 0 for none: folder 0
            // stores 2 for its child, folder 1, and the last folder, 510, stores 0. Parent links
            // are plain indexes.
            m.SetFolderField(f, kFolderFirstSub, f + 1 < kFolders ? f + 2 : 0);
            m.SetFolderField(f, kFolderSubCount, f + 1 < kFolders ? 1 : 0);
        } else if (f == 0) {
            m.SetFolderField(f, kFolderFirstSub, 2);
            m.SetFolderField(f, kFolderSubCount, kFolders - 1);
        }
        // Spreads the files evenly by running totals: folder 0 ends at 11, folder 1 at 23, and
        // folder 510 at exactly 5999. The product reaches 3,065,489, too large for 16 bits.
        const uint16_t end = static_cast<uint16_t>(uint32_t(f + 1) * kFiles / kFolders);
        for (uint16_t i = first; i < end; ++i) {
            m.SetFileEntry(i, 2, f);
            m.SetFileName(i, u"A file name of the catalogue, forty-nine long.mp3");
        }
        // Also one higher than the index: folder 0 stores 1 and folder 1 stores 12.
        m.SetFolderField(f, kFolderFirstFile, end > first ? first + 1 : 0);
        m.SetFolderField(f, kFolderAudio, static_cast<uint16_t>(end - first));
        m.SetFolderName(f, u"A folder");
        first = end;
    }
    m.m_byMediaType = 2;
    m.m_dwStatusFlags = kMpegCatalogueReady;
}

ScriptObject* Object() {
    for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects())
        if (platform::os::StrCmp(object->Name(), u"MpegView") == 0) return object;
    return nullptr;
}

void BM_ReadOnePage(benchmark::State& state) {
    Root();
    // Only the disc view is real; every other kind gets a plain base view.
    UI ui([](ViewKind kind) -> std::unique_ptr<ViewBase> {
        if (kind == ViewKind::Disc) return std::make_unique<MpegView>();
        return std::make_unique<ViewBase>();
    });
    g_pUI = &ui;
    Fill(*Root().m_pMPEG, state.range(0) != 0);
    MpegView& view = *ui.MpegObject();
    view.m_wCurFolder = 0;
    view.m_byListType = 0;
    ScriptObject* object = Object();
    const uint32_t entries = view.GetEntryCount() & 0xFFFF;
    // With 521 entries, for example, the page would start at 0, 260 or 514. The subtraction is
    // unsigned, so the end position needs at least 7 entries.
    const uint32_t start = state.range(1) == 0 ? 0 : (state.range(1) == 1 ? entries / 2 : entries - kRows);
    ScriptValue result{0, 0};
    for (auto _ : state) {
        object->Invoke(u"GetMediaTotalNum", 0, nullptr, &result);
        for (uint32_t row = start; row < start + kRows; ++row) {
            ScriptValue arg = ScriptValue::Integer(static_cast<int32_t>(row));
            object->Invoke(u"GetMediaNameAt", 1, &arg, &result);
            object->Invoke(u"GetMediaTypeAt", 1, &arg, &result);
        }
        benchmark::DoNotOptimize(result);
    }
    // Cleared before the local UI is destroyed, so the global never points at a dead object.
    g_pUI = nullptr;
}
// Six runs: both layouts, each at the top, middle and end.
BENCHMARK(BM_ReadOnePage)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"deep", "at"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
