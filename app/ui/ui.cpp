#include "app/ui/ui.h"

#include <iterator>
#include <new>

#include "app/base/view_base.h"
#include "app/settings/settings_page.h"
#include "app/ui/sorted_array.h"
#include "osd/manager/draw_control.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"

UI* g_pUI = nullptr;
uint8_t g_byIdleTicks = 0;
uint8_t g_bBeepGate = 0;  // closed until the first screen opens

namespace {

using ViewField = ViewBase* UI::*;

// The field of each view, by ViewKind (the creation order).
constexpr ViewField kViewFields[] = {
    &UI::m_pPwdLockView,      // Lock
    &UI::m_pEQView,           // EQ
    &UI::m_pHomeView,         // Home
    &UI::m_pRadioView,        // Tuner
    &UI::m_pOsdLanguageView,  // OsdLanguage
    &UI::m_pFactoryView,      // Factory
    &UI::m_pSwcView,          // Swc
    &UI::m_pNaviView,         // Navi
    &UI::m_pUpgradeView,      // Upgrade
    &UI::m_pSetupView,        // Setup
    &UI::m_pBTView,           // BT
    &UI::m_pMediaView,        // Media
    &UI::m_pAuxView,          // AV
    &UI::m_pMpegView,         // Disc
    &UI::m_pTvView,           // TV
    &UI::m_piPodView,         // iPod
    &UI::m_pPndrView,         // Pandora
    &UI::m_pLightView,        // Light
    &UI::m_pWallpaperView,    // Wallpaper
    &UI::m_pSxmView,          // Sxm
    &UI::m_pDabView,          // Dab
    &UI::m_pHdRadioView,      // HdRadio
};
static_assert(std::size(kViewFields) == kViewKindCount);

// The order in which the views go at shutdown (the video window goes last).
constexpr ViewKind kDestroyOrder[] = {
    ViewKind::Light, ViewKind::Wallpaper, ViewKind::iPod,        ViewKind::Pandora, ViewKind::Sxm,
    ViewKind::Dab,   ViewKind::HdRadio,   ViewKind::TV,          ViewKind::Disc,    ViewKind::AV,
    ViewKind::BT,    ViewKind::Media,     ViewKind::Navi,        ViewKind::Upgrade, ViewKind::Factory,
    ViewKind::Swc,   ViewKind::Setup,     ViewKind::OsdLanguage, ViewKind::Tuner,   ViewKind::Home,
    ViewKind::EQ,    ViewKind::Lock,
};
static_assert(std::size(kDestroyOrder) == kViewKindCount);

}  // namespace

CDDrawControl* UI::OsdControl() const {
    return CDDrawControl::PeekInstance();
}

UI::ViewField UI::xViewField(ViewKind kind) {
    return kViewFields[static_cast<unsigned>(kind)];
}

UI::UI() : UI(ViewFactory(&UI::MakeProgramView)) {}

UI::UI(const ViewFactory& factory) {
    // The fields start as declared: no screen, no source, both view pointers null, dimmer 255.
    g_MsgElementTable.Reserve(kSortedArrayGranularity);
    g_ScriptDataTable.Reserve(kSortedArrayGranularity);
    // The video window comes before every view: it creates the overlay manager they draw through.
    m_pVideoWindow = new (std::nothrow) VideoWindow;
    for (unsigned i = 0; i < kViewKindCount; ++i) {
        const auto kind = static_cast<ViewKind>(i);
        try {
            this->*xViewField(kind) = factory(kind).release();
        } catch (const std::bad_alloc&) {
            this->*xViewField(kind) = nullptr;  // a view that cannot be made stays absent
        }
    }
    // The setup view, made above, has pointed the settings pages at the protocol's block.
    // m_csLock is a member: it exists from here on.
}

UI::~UI() {
    SettingsPage::SetSettings(nullptr);
    CurrentViewObj = nullptr;
    DefaultViewObj = nullptr;
    for (ViewKind kind : kDestroyOrder) {
        ViewBase*& view = this->*xViewField(kind);
        delete view;
        view = nullptr;
    }
    // Last: the video window deletes the overlay manager.
    delete m_pVideoWindow;
    m_pVideoWindow = nullptr;
    g_MsgElementTable.Release();
    g_ScriptDataTable.Release();
}

CProtocol* UI::xProtocol() {
    return RootProtocol();
}

void UI::xChangeMpuStatus(uint32_t clear, uint32_t set) {
    CProtocol* protocol = xProtocol();
    if (!protocol) return;
    platform::os::LockGuard guard(protocol->m_csLock);
    protocol->m_SysSettings.dwMpuStatus = (protocol->m_SysSettings.dwMpuStatus & ~clear) | set;
}
