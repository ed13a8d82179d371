// The table of screens: which class serves each view. The only unit of the program outside views/
// that knows the source views' classes; a new view adds one row here.
#include <new>

#include "app/antitheft/pwd_lock_view.h"
#include "app/eq/eq_view.h"
#include "app/factory/factory_view.h"
#include "app/home/home_view.h"
#include "app/illumination/light_view.h"
#include "app/language/osd_language_view.h"
#include "app/setup/setup_view.h"
#include "app/swc/swc_view.h"
#include "app/ui/ui.h"
#include "app/upgrade/upgrade_view.h"
#include "app/wallpaper/wallpaper_view.h"
#include "views/aux_input/aux_view.h"
#include "views/bt/bt_view.h"
#include "views/dab/dab_view.h"
#include "views/media/media_view.h"
#include "views/hd/hd_radio_view.h"
#include "views/disc/mpeg_view.h"
#include "views/navi/navi_view.h"
#include "views/ipod/ipod_view.h"
#include "views/pandora/pndr_view.h"
#include "views/radio/radio_view.h"
#include "views/tv/tv_view.h"
#include "views/sxm/sxm_view.h"

namespace {

template <class View>
std::unique_ptr<ViewBase> Make() {
    return std::unique_ptr<ViewBase>(new (std::nothrow) View);
}

struct ScreenRow {
    ViewKind kind;
    std::unique_ptr<ViewBase> (*make)();
};

// One row per screen (kept one per line so that rows added side by side merge cleanly).
// clang-format off
constexpr ScreenRow kScreens[] = {
    {ViewKind::EQ, &Make<EQView>},
    {ViewKind::Home, &Make<HomeView>},
    {ViewKind::Tuner, &Make<RadioView>},
    {ViewKind::Wallpaper, &Make<WallpaperView>},
    {ViewKind::Light, &Make<LightView>},
    {ViewKind::Dab, &Make<DabView>},
    {ViewKind::HdRadio, &Make<HdRadioView>},
    {ViewKind::Setup, &Make<SetupView>},
    {ViewKind::Upgrade, &Make<UpgradeView>},
    {ViewKind::BT, &Make<BTView>},
    {ViewKind::Swc, &Make<SwcView>},
    {ViewKind::Lock, &Make<PwdLockView>},
    {ViewKind::OsdLanguage, &Make<OsdLanguageView>},
    {ViewKind::Factory, &Make<FactoryView>},
    {ViewKind::AV, &Make<AuxView>},
    {ViewKind::Media, &Make<MediaView>},
    {ViewKind::Disc, &Make<MpegView>},
    {ViewKind::Navi, &Make<NaviView>},
    {ViewKind::TV, &Make<TvView>},
    {ViewKind::iPod, &Make<iPodView>},
    {ViewKind::Sxm, &Make<SxmView>},
    {ViewKind::Pandora, &Make<PndrView>},
};
// clang-format on

}  // namespace

std::unique_ptr<ViewBase> UI::MakeProgramView(ViewKind kind) {
    for (const ScreenRow& row : kScreens) {
        if (row.kind == kind) return row.make();
    }
    // A view without a class of its own yet is the base with all its defaults.
    return Make<ViewBase>();
}

HomeView* UI::HomeObject() const {
    return dynamic_cast<HomeView*>(m_pHomeView);
}

RadioView* UI::RadioObject() const {
    return dynamic_cast<RadioView*>(m_pRadioView);
}

WallpaperView* UI::WallpaperObject() const {
    return dynamic_cast<WallpaperView*>(m_pWallpaperView);
}

PwdLockView* UI::PwdLockObject() const {
    return dynamic_cast<PwdLockView*>(m_pPwdLockView);
}

DabView* UI::DabObject() const {
    return dynamic_cast<DabView*>(m_pDabView);
}

MediaFace* UI::MediaObject() const {
    return dynamic_cast<MediaFace*>(m_pMediaView);
}

HdRadioView* UI::HdRadioObject() const {
    return dynamic_cast<HdRadioView*>(m_pHdRadioView);
}

SxmView* UI::SxmObject() const {
    return dynamic_cast<SxmView*>(m_pSxmView);
}

SetupView* UI::SetupObject() const {
    return dynamic_cast<SetupView*>(m_pSetupView);
}

UpgradeView* UI::UpgradeObject() const {
    return dynamic_cast<UpgradeView*>(m_pUpgradeView);
}

NaviView* UI::NaviObject() const {
    return dynamic_cast<NaviView*>(m_pNaviView);
}

BTView* UI::BTObject() const {
    return dynamic_cast<BTView*>(m_pBTView);
}

TvView* UI::TvObject() const {
    return dynamic_cast<TvView*>(m_pTvView);
}

BOOL UI::IsBTConnected() {
    BTView* bt = BTObject();
    return bt && bt->GetDeviceIndicator() ? 1 : 0;
}

uint8_t UI::GetBTServiceSupport() {
    BTView* bt = BTObject();
    return bt ? bt->GetServiceSupport() : 0;
}

PndrView* UI::PndrObject() const {
    return dynamic_cast<PndrView*>(m_pPndrView);
}

MpegView* UI::MpegObject() const {
    return dynamic_cast<MpegView*>(m_pMpegView);
}

iPodView* UI::iPodObject() const {
    return dynamic_cast<iPodView*>(m_piPodView);
}

BOOL UI::iPodRearKeyHandle(KeyCode key, KeyState state) const {
    iPodView* ipod = iPodObject();
    return ipod ? ipod->RearKeyHandle(key, state) : 0;
}

// The disc view's operations that the key, touch and audio handling of the manager call; each answers
// as for a missing view while the slot holds another one.
BOOL UI::DiscRearKeyHandle(KeyCode key, KeyState state) const {
    MpegView* disc = MpegObject();
    return disc ? disc->RearKeyHandle(key, state) : 0;
}

uint32_t UI::DiscPlayState() const {
    MpegView* disc = MpegObject();
    return disc ? disc->GetPlayState() : 0;
}

uint8_t UI::DiscMediaType() const {
    MpegView* disc = MpegObject();
    return disc ? disc->GetCurMediaType() : 0;
}
