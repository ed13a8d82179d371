#include "osd/strips/strip_sources.h"

#include "views/media/media_view.h"

namespace {

// The units that fill these entries as they come; the others answer "absent".
const StripSources kProgramSources = [] {
    StripSources s;
    s.mediaPlayTime = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetCurPlayTime() : 0); };
    s.mediaTotalTime = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetTotalTime() : 0); };
    s.mediaFileIndex = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetCurrentFileIndex() : 0); };
    // A plain count of the play list (kind 1), so that the counter's T - (T >> 16) is T.
    s.mediaFileCount = [] { return TheMediaView() ? TheMediaView()->GetDirectoryFileCount(1) : 0u; };
    s.mediaVideoInfo = [](unsigned item) {
        return TheMediaView() ? TheMediaView()->GetVideoInfoText(static_cast<uint8_t>(item))
                              : std::u16string();
    };
    return s;
}();
const StripSources* g_sources = &kProgramSources;

}  // namespace

const StripSources& CurrentStripSources() {
    return *g_sources;
}

void InstallStripSources(const StripSources* sources) {
    g_sources = sources ? sources : &kProgramSources;
}
