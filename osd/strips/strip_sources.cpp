#include "osd/strips/strip_sources.h"

#include "app/ui/ui.h"
#include "views/video/video_window.h"

namespace {

VideoWindow* Window() {
    return g_pUI ? g_pUI->m_pVideoWindow : nullptr;
}

BOOL VideoOff() {
    VideoWindow* window = Window();
    return window ? window->IsVideoOff() : 1;
}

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

// The video window serves the picture values; the disc, media and docked-player entries stay empty
// until their units fill them (they answer "absent").
const StripSources kProgramSources{&VideoOff, &GetPicture, &SetPicture};
const StripSources* g_sources = &kProgramSources;

}  // namespace

const StripSources& CurrentStripSources() {
    return *g_sources;
}

void InstallStripSources(const StripSources* sources) {
    g_sources = sources ? sources : &kProgramSources;
}
