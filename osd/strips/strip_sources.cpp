#include "osd/strips/strip_sources.h"

namespace {

// The units that fill these entries are not in the program yet: every entry answers "absent".
const StripSources kProgramSources{};
const StripSources* g_sources = &kProgramSources;

}  // namespace

const StripSources& CurrentStripSources() {
    return *g_sources;
}

void InstallStripSources(const StripSources* sources) {
    g_sources = sources ? sources : &kProgramSources;
}
