#include "app/ui.h"

#include "app/sorted_array.h"

UI* g_pUI = nullptr;
uint8_t g_byIdleTicks = 0;

UI::UI() {
    // The fields start as declared: no screen, no source, both view pointers null, dimmer 255.
    g_MsgElementTable.Reserve(kSortedArrayGranularity);
    g_ScriptDataTable.Reserve(kSortedArrayGranularity);
    // Views are created here in this order, each left null when it cannot be made: video window,
    // lock, EQ, home, tuner, OSD language, factory, steering-wheel, navigation controller, upgrade,
    // setup, Bluetooth, media, AV, disc, TV, iPod, Pandora, illumination, wallpaper, satellite, DAB,
    // HD Radio. No view is built yet, so every pointer stays null.
    // m_csLock is a member: it exists from here on.
}

UI::~UI() {
    // Views are destroyed here through their virtual destructors, in this order: illumination,
    // wallpaper, iPod, Pandora, satellite, DAB, HD Radio, TV, disc, AV, Bluetooth, media, navigation
    // controller, upgrade, factory, steering-wheel, setup, OSD language, tuner, home, EQ, lock, video
    // window. No view is built yet.
    g_MsgElementTable.Release();
    g_ScriptDataTable.Release();
}
