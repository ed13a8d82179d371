/*
 * Adds and removes single font files in fontconfig's application font set, which is itself the
 * record of what is registered. Lookup and removal both walk that set and compare file paths as
 * exact strings, so a file has to be named with the same spelling it was added with. Beside it
 * stands one atomic flag, which answers FontResourcesHeld without a call into fontconfig.
 */
#include "platform/win/font_resource.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace platform::win {
namespace {
std::atomic<bool> g_held{false};
}  // namespace

BOOL AddFontResource(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file is accepted, while a folder or a missing
    // path is turned down before fontconfig sees it.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // fontconfig scans the file and refuses one without a face.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) return 0;
    g_held = true;
    return 1;
}

BOOL RemoveFontResource(const std::string& path) {
    // Checked before anything is cleared, so an unknown path leaves the registered fonts
    // untouched.
    if (!IsFontResourceAdded(path)) return 0;
    // fontconfig forgets application fonts only all at once: keep the others and add them again.
    std::vector<std::string> others;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        // A font collection gives one pattern per face, all with the same file, so each path is
        // kept once. The text is copied because it belongs to the pattern, which the clear below
        // frees.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            path != reinterpret_cast<const char*>(file) &&
            std::find(others.begin(), others.end(), reinterpret_cast<const char*>(file)) == others.end())
            others.emplace_back(reinterpret_cast<const char*>(file));
    }
    FcConfigAppFontClear(nullptr);
    for (const std::string& other : others)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(other.c_str()));
    return 1;
}

BOOL IsFontResourceAdded(const std::string& path) {
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            path == reinterpret_cast<const char*>(file))
            return 1;
    }
    return 0;
}

void ReleaseFontResources() {
    g_held = false;
    FcFini();
}

bool FontResourcesHeld() {
    return g_held;
}

}  // namespace platform::win
