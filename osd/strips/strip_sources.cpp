/*
 * Connects the strips and panels to the video window, the media view and the iPod data through one
 * table of function pointers. The program's entries look their owner up on every call instead of
 * keeping a pointer to it, so an owner that does not exist yet just yields a default. Readers get
 * the table through CurrentStripSources, and InstallStripSources can put another in its place.
 * Entries left null, like the disc ones, have to be tested by the reader before the call.
 */
#include "osd/strips/strip_sources.h"

#include <iterator>

#include "app/ui/ui.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/system_data.h"
#include "views/media/media_view.h"
#include "views/video/video_window.h"

namespace {

VideoWindow* Window() {
    return g_pUI ? g_pUI->m_pVideoWindow : nullptr;
}

// No window counts as video off.
BOOL VideoOff() {
    VideoWindow* window = Window();
    return window ? window->IsVideoOff() : 1;
}

// Without a window the answer is 0, which a caller cannot tell from a real level of 0.
int32_t GetPicture(PictureValue which) {
    const VideoWindow* window = Window();
    if (!window) return 0;
    switch (which) {
        case PictureValue::kBacklight:
            return window->GetBackLightLevel();
        case PictureValue::kBrightness:
            return window->GetBrightness();
        case PictureValue::kContrast:
            return window->GetContrast();
        case PictureValue::kColour:
            return window->GetSaturation();
    }
    return 0;
}

void SetPicture(PictureValue which, int32_t value) {
    VideoWindow* window = Window();
    // The setters take 8 bits, so a value outside 0 to 255 is dropped here; the cast below would
    // otherwise turn 256 into 0.
    if (!window || value < 0 || value > 0xFF) return;
    const auto level = static_cast<uint8_t>(value);
    switch (which) {
        case PictureValue::kBacklight:
            window->SetBackLightLevel(level);
            break;
        case PictureValue::kBrightness:
            window->SetBrightness(level);
            break;
        case PictureValue::kContrast:
            window->SetContrast(level);
            break;
        case PictureValue::kColour:
            window->SetSaturation(level);
            break;
    }
}

CiPodData* IPod() {
    CSystemData* root = pSystemData;
    return root ? root->m_piPodData : nullptr;
}

// The video window serves the picture values, the media view its times, counter and texts, the iPod
// client the docked player's; the disc entries stay empty until their units fill them (they answer "absent").
const StripSources kProgramSources = [] {
    // The three initialisers are matched by position with the first fields of StripSources, so
    // reordering those fields means changing this line. All other entries start null.
    StripSources s{&VideoOff, &GetPicture, &SetPicture};
    // The lambdas capture nothing, as they must to convert to the plain function pointers of the
    // table.
    s.mediaPlayTime = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetCurPlayTime() : 0); };
    s.mediaTotalTime = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetTotalTime() : 0); };
    s.mediaFileIndex = [] { return uint32_t(TheMediaView() ? TheMediaView()->GetCurrentFileIndex() : 0); };
    // A plain count of the play list (kind 1), so that the counter's T - (T >> 16) is T.
    s.mediaFileCount = [] { return TheMediaView() ? TheMediaView()->GetDirectoryFileCount(1) : 0u; };
    s.mediaVideoInfo = [](unsigned item) {
        return TheMediaView() ? TheMediaView()->GetVideoInfoText(static_cast<uint8_t>(item))
                              : std::u16string();
    };
    s.iPodPlayState = [] { return uint32_t(IPod() ? IPod()->GetCurrPlayState() : 0); };
    s.iPodCurrTime = [] { return uint32_t(IPod() ? IPod()->GetNowPlayingCurrTime() : 0); };
    s.iPodTotalTime = [] { return uint32_t(IPod() ? IPod()->GetNowPlayingTotalTime() : 0); };
    s.iPodPlayingInfo = [] {
        std::u16string text;
        if (CiPodData* ipod = IPod()) {
            // A fresh zeroed buffer for each call, so text holds at most 31 characters and is
            // empty if nothing is written.
            char16_t buffer[32] = {};
            ipod->GetiPodPlayingInfoStr(buffer, std::size(buffer) - 1);  // the last stays the terminator
            text = buffer;
        }
        return text;
    };
    return s;
}();
// Never null: it starts at the program's table and InstallStripSources replaces null with it, so
// CurrentStripSources can dereference it untested.
const StripSources* g_sources = &kProgramSources;

}  // namespace

const StripSources& CurrentStripSources() {
    return *g_sources;
}

// Keeps the pointer, not a copy: the caller's table must stay alive until another one is
// installed.
void InstallStripSources(const StripSources* sources) {
    g_sources = sources ? sources : &kProgramSources;
}
