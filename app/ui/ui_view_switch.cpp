// UI: switching screens (OpenUIView, SetViewByID), the layout's screen calls and the view queries.
#include <iterator>

#include "app/base/view_base.h"
#include "app/home/home_view.h"
#include "app/ui/ui.h"
#include "views/navi/navi_view.h"
#include "osd/manager/draw_control.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dab/dab_data.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "views/video/video_window.h"
#include "osd/miniwin/mini_win.h"
#include "app/ui/ui_status.h"

namespace {

// What a screen makes current.
enum class Object : uint8_t {
    View,  // the view of the entry's kind
    None,  // no object
    Keep,  // the current object stays
};

// Entry flags.
constexpr uint8_t kSource = 1u << 0;    // the screen is a source's: DefaultView becomes its id
constexpr uint8_t kMenu = 1u << 1;      // a menu screen: dwMpuStatus bit 19 while it is shown
constexpr uint8_t kFollowed = 1u << 2;  // SetViewByID follows the layout to it (others show as 12)

struct Screen {
    uint8_t id;
    Object object;
    ViewKind kind;
    uint8_t flags;
};

// Every screen with handling of its own; any other id shows screen 12 with the AV view and becomes
// the default. 17 (camera) and 18 (navigation) hand the screen over instead of switching.
constexpr Screen kScreens[] = {
    {1, Object::View, ViewKind::Disc, kSource | kFollowed},
    {2, Object::View, ViewKind::Media, kSource | kFollowed},
    {3, Object::View, ViewKind::Disc, kSource | kFollowed},
    {4, Object::View, ViewKind::Disc, kSource | kFollowed},
    {5, Object::View, ViewKind::Tuner, kSource | kFollowed},
    {6, Object::View, ViewKind::HdRadio, kSource | kFollowed},
    {7, Object::View, ViewKind::Sxm, kSource | kFollowed},
    {8, Object::View, ViewKind::TV, kSource | kFollowed},
    {11, Object::View, ViewKind::AV, kSource | kFollowed},
    {12, Object::View, ViewKind::AV, kSource | kFollowed},
    {13, Object::View, ViewKind::AV, kSource | kFollowed},
    {15, Object::View, ViewKind::BT, kSource | kFollowed},
    {16, Object::View, ViewKind::iPod, kSource | kFollowed},
    {20, Object::View, ViewKind::Dab, kSource | kFollowed},
    {21, Object::View, ViewKind::iPod, kSource | kFollowed},
    {22, Object::View, ViewKind::Pandora, kSource | kFollowed},
    {24, Object::View, ViewKind::BT, kSource | kFollowed},
    {64, Object::View, ViewKind::Lock, 0},
    {65, Object::View, ViewKind::OsdLanguage, kFollowed},
    {70, Object::View, ViewKind::Home, kMenu | kFollowed},
    {71, Object::View, ViewKind::Setup, kMenu | kFollowed},
    {72, Object::View, ViewKind::EQ, kMenu | kFollowed},
    {73, Object::View, ViewKind::Factory, kMenu | kFollowed},
    {74, Object::View, ViewKind::Upgrade, kFollowed},
    {75, Object::View, ViewKind::Swc, kMenu | kFollowed},
    {77, Object::View, ViewKind::AV, 0},
    {85, Object::View, ViewKind::Light, 0},
    {86, Object::View, ViewKind::Wallpaper, 0},
    {87, Object::None, ViewKind::AV, 0},
    {kViewKeepObject, Object::Keep, ViewKind::AV, 0},
    {89, Object::View, ViewKind::EQ, kMenu},
    {kViewDisplayOff, Object::None, ViewKind::AV, kSource},
    {95, Object::None, ViewKind::AV, kSource},
};

const Screen* FindScreen(uint8_t id) {
    for (const Screen& s : kScreens) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

// MiniWinKind of each source screen; 0 for the others.
struct MiniWinOfSource {
    uint8_t source;
    uint8_t kind;
};
constexpr MiniWinOfSource kMiniWinKinds[] = {
    {1, 5},   {2, 4},   {3, 2},   {4, 2},  {5, 1},  {6, 6},   {7, 11}, {8, 10}, {10, 10},
    {11, 12}, {12, 12}, {13, 13}, {16, 3}, {21, 3}, {17, 14}, {20, 7}, {22, 8}, {24, 9},
};

// Layout windows of these screens are closed when they stop being shown; 1 to 68 and 70 keep theirs.
bool ClosesWhenLeft(uint8_t id) {
    return id == 69 || (id >= 71 && id <= 127);
}

// SYSTEM_SETTINGS::dwDeviceStatus: the camera input carries a picture.
constexpr uint32_t kDevCameraPicture = 1u << 13;

constexpr uint32_t Bit(uint32_t word, uint32_t mask) {
    return (word & mask) ? 1u : 0u;
}

struct StatusWords {
    uint32_t sys = 0;
    uint32_t device = 0;
};

StatusWords ReadStatus(CProtocol* protocol) {
    StatusWords w;
    if (!protocol) return w;
    platform::os::LockGuard guard(protocol->m_csLock);
    w.sys = protocol->m_SysSettings.dwSysStatus;
    w.device = protocol->m_SysSettings.dwDeviceStatus;
    return w;
}

// Calls a script method of the layout's root element; result keeps its value when there is no layout.
void CallLayout(const char16_t* method, uint32_t argc, ScriptValue* argv, ScriptValue* result) {
    CUIElement* root = CUIElement::FromHandle(UIEGetRootElement());
    if (root) UIECallMethod(root->Handle(), method, argc, argv, result, 0);
}

// The views whose data the UI manager polls, in the order it polls them.
constexpr ViewKind kPollOrder[] = {
    ViewKind::Home, ViewKind::Media, ViewKind::Tuner, ViewKind::BT,    ViewKind::TV,
    ViewKind::iPod, ViewKind::Sxm,   ViewKind::Dab,   ViewKind::Light, ViewKind::Navi,
};

}  // namespace

// --- the layout's screens ---

ScriptValue UI::OpenDUIView(uint32_t id, uint32_t param) {
    ScriptValue result = ScriptValue::Integer(0);
    UI* ui = g_pUI;
    if (!ui) return result;
    ScriptValue args[] = {ScriptValue::Integer(static_cast<int32_t>(id)),
                          ScriptValue::Integer(static_cast<int32_t>(param))};
    {
        platform::os::LockGuard guard(ui->m_csLock);
        CallLayout(u"OpenDUIView", 2, args, &result);
    }
    CSystemData::WriteLog("UI::OpenDUIView = %d\n", static_cast<int>(id));
    return result;
}

ScriptValue UI::DestroyUIView(uint32_t id) {
    ScriptValue result = ScriptValue::Integer(0);
    UI* ui = g_pUI;
    if (!ui) return result;
    ScriptValue args[] = {ScriptValue::Integer(static_cast<int32_t>(id))};
    {
        platform::os::LockGuard guard(ui->m_csLock);
        CallLayout(u"DestroyWindow", 1, args, &result);
    }
    CSystemData::WriteLog("UI::DestroyUIView.\n");
    return result;
}

void UI::CloseVolumeOverlay() {
    OpenDUIView(kViewVolumeOverlay, 0);
    DestroyUIView(kViewVolumeOverlay);
}

// --- switching ---

void UI::OpenUIView(uint8_t id) {
    const uint8_t oldViewID = ViewID;
    ViewBase* const oldObject = CurrentViewObj;
    const uint8_t oldDefault = DefaultView;
    CSystemData::WriteLog(" OpenUIView( ViewID = %d ) \r\n", id);
    CProtocol* protocol = xProtocol();

    if (m_dwFlags & kUIFlagSwitching) {
        // A view operation asked for this switch while another one runs: bring the window back up.
        uint32_t language = 0;
        if (protocol) {
            platform::os::LockGuard guard(protocol->m_csLock);
            language = protocol->m_SysSettings.wOsdLanguage;
        }
        ViewSendMessage(kMsgOsdLanguage, language, 0, 0);
        const bool cameraPicture = ReadStatus(protocol).device & kDevCameraPicture;
        if (!(id == kViewCamera && cameraPicture) && m_pVideoWindow) {
            m_pVideoWindow->SwitchVideoChannel(0);
        }
        if (platform::win::WindowHandle window = platform::win::GetMainWindow()) {
            platform::win::ShowWindow(window, platform::win::SW_SHOW);
            platform::win::SetForegroundWindow(window);
            platform::win::UpdateWindow(window);
        }
        m_dwFlags &= ~kUIFlagSwitching;
    }

    xChangeMpuStatus(kMpuViewSwitch, 0);
    UpdateReturnView();

    if (id == kViewCamera) {
        if (ViewID == kViewMpu) DestroyUIView(kViewMpu);
        xIntoCamera();
        return;
    }
    if (id == kViewNavi) {
        OpenNaviView();
        return;
    }
    if ((id == kViewTelephone || id == kViewBTAudio) && HomeObject() &&
        !HomeView::IsProgramAvailable(id, 0)) {
        OpenUIView(kViewHome);
        return;
    }
    xMapView(id);
    if (id == kViewBTAudio) {
        CSystemData* root = GetSystemDataPointer();
        if (root && root->m_pBTData) root->m_pBTData->SendA2DPConnect(true);
    }

    m_dwFlags |= kUIFlagSwitching;
    const StatusWords status = ReadStatus(protocol);
    if (status.sys & kSysCameraManual) {
        ViewSendMessage(kMsgCameraState, 1,
                        Bit(status.device, kDevReverseGear) | Bit(status.sys, kSysCameraManual) << 16, 0);
    }
    if (ViewID != oldViewID) {
        if (oldObject) oldObject->CloseView();
        if (ClosesWhenLeft(oldViewID)) DestroyUIView(oldViewID);
    }
    if (ViewID == 8) {
        CSystemData* root = GetSystemDataPointer();
        if (root && root->m_pDABData) {
            root->m_pDABData->DABComExit();
        }
    }
    if (DefaultView != oldDefault) xChangeSource(oldDefault);

    OpenDUIView(ViewID, 0);
    m_dwFlags |= kUIFlagScreenOpened;
    xSendSwitchMessages();
    m_dwFlags &= ~kUIFlagSwitching;

    if (CurrentViewObj) {
        g_bBeepGate = 1;
        xChangeMpuStatus(kMpuKeyPadMenu | kMpuAntiTheft, 0);
        SendClockMessage(1);
        CurrentViewObj->OpenView();
    }
    xReportDeviceState();
    PrevDefaultView = DefaultView;
}

void UI::xMapView(uint8_t id) {
    const Screen* screen = FindScreen(id);
    if (!screen) {
        ViewID = kViewAvIn1;
        CurrentViewObj = m_pAuxView;
        DefaultView = id;
        return;
    }
    ViewID = id;
    if (screen->object == Object::View) {
        CurrentViewObj = this->*xViewField(screen->kind);
    } else if (screen->object == Object::None) {
        CurrentViewObj = nullptr;
    }
    if (screen->flags & kSource) DefaultView = id;
    if (screen->flags & kMenu) xChangeMpuStatus(0, kMpuViewSwitch);
}

// The source changed from oldDefault to DefaultView: the views' source roles follow. Every view that
// is entered (ViewEnter) is left (ViewExit) once it stops being the source; DefaultViewObj is the view
// entered last and not yet left, but for the telephone, which interrupts the source without leaving it.
void UI::xChangeSource(uint8_t oldDefault) {
    const bool displayOff = DefaultView == kViewDisplayOff;
    xChangeMpuStatus(displayOff ? kMpuMute : kMpuMute | kMpuDisplayOff, 0);

    if (DefaultView == kViewTelephone) {
        PhoneReturnView = PrevDefaultView;
        if (oldDefault) DestroyUIView(oldDefault);
        if (CurrentViewObj) CurrentViewObj->ViewEnter();
        // DefaultViewObj stays the interrupted source's view; it is left when the call ends.
    } else if (oldDefault == kViewTelephone) {
        PhoneReturnView = 0;
        if (m_pBTView) m_pBTView->ViewExit();
        DestroyUIView(kViewTelephone);
        if (DefaultViewObj && DefaultViewObj != CurrentViewObj) DefaultViewObj->ViewExit();
        xEnterSource();
    } else if (displayOff) {
        // With the display off the source plays on: its view keeps the source role (no ViewExit) and
        // stays DefaultViewObj, so that the next source change leaves it.
        if (oldDefault) DestroyUIView(oldDefault);
    } else {
        if (DefaultViewObj) DefaultViewObj->ViewExit();
        if (oldDefault) DestroyUIView(oldDefault);
        xEnterSource();
    }

    if (m_pVideoWindow) {
        CDDrawControl* osd = OsdControl();
        if (ui_status::NaviOnTop() && osd && osd->IsOverlayShown() && osd->IsMiniWinShown()) {
            // The collapsed window stays collapsed; a call the user dismissed is not brought back.
            if (CMiniWin* mini = CMiniWin::GetInstance()) {
                const uint8_t kind = GetDefaultMiniWinKind();
                if (kind != kMiniWinTelephone)
                    mini->Show(kind, mini->Compact(), 0, 0);
                else if (!mini->CallDismissed())
                    mini->Show(kind, mini->Compact(), mini->CallParam(), 0);
            }
        }
        if (osd) osd->ResetPlayStatus();
    }
}

// The new current object becomes the source's view. It is remembered before ViewEnter runs: a view
// may switch screens from there, and the view entered is the one to leave later.
void UI::xEnterSource() {
    ViewBase* const entered = CurrentViewObj;
    if (entered) entered->ViewEnter();
    DefaultViewObj = entered;
}

void UI::xSendSwitchMessages() {
    if (CProtocol* protocol = xProtocol()) {
        uint32_t notMuted;
        {
            platform::os::LockGuard guard(protocol->m_csLock);
            notMuted = protocol->m_SysSettings.Audio.byMute == 0 ? 1u : 0u;
        }
        const uint32_t volume = protocol->GetMultiVolume(protocol->GetMultiVolumeType() & 0x7F);
        ViewSendMessage(kMsgVolume, notMuted, volume, 0);
    }
    // No Bluetooth device without the Bluetooth view.
    ViewSendMessage(kMsgBTIndicator, IsBTConnected() ? 1 : 0, 0, 0);
}

void UI::xReportDeviceState() {
    if (CProtocol* protocol = xProtocol()) {
        protocol->TxMpuDeviceStatusRep();
        protocol->TxMpegDeviceRep();
    }
}

BOOL UI::SetViewByID(uint8_t id) {
    if (id == kViewCamera || id == kViewNavi || id == kViewRefused) return 0;
    if (m_dwFlags & kUIFlagSwitching) return 1;
    const Screen* screen = FindScreen(id);
    const bool followed = screen && (screen->flags & kFollowed);
    xChangeMpuStatus(kMpuViewSwitch, followed && (screen->flags & kMenu) ? kMpuViewSwitch : 0);
    if (followed) {
        ViewID = id;
        CurrentViewObj = this->*xViewField(screen->kind);
    } else {
        ViewID = kViewAvIn1;
        CurrentViewObj = m_pAuxView;
    }
    xReportDeviceState();
    g_bBeepGate = 1;
    return 1;
}

// --- queries ---

ViewBase* UI::GetSourceView(uint8_t source) const {
    // 21 is the iPod's second source id: its screen and its player are the iPod view's.
    const Screen* screen = FindScreen(source);
    if (!screen || !(screen->flags & kSource) || screen->object != Object::View) return nullptr;
    return this->*xViewField(screen->kind);
}

ViewBase* UI::GetViewObject(uint8_t id) const {
    return id == kViewNavi ? m_pNaviView : GetSourceView(id);
}

BOOL UI::IsNaviAvailable() const {
    NaviView* navi = NaviObject();
    return navi ? navi->IsNaviAvailable() : 0;
}

BOOL UI::IsProgramAvailable(uint8_t id) const {
    if (!HomeObject()) return 0;
    if (id == kViewNavi) return IsNaviAvailable();
    return HomeView::IsProgramAvailable(id, 0);
}

BOOL UI::IsSourceSwitchBlocked(uint32_t mode, uint8_t id) const {
    CProtocol* protocol = xProtocol();
    if (!protocol) return 0;
    uint32_t sys, device, mpu;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        sys = protocol->m_SysSettings.dwSysStatus;
        device = protocol->m_SysSettings.dwDeviceStatus;
        mpu = protocol->m_SysSettings.dwMpuStatus;
    }
    if (device & kDevReverseGear) return 1;
    const bool telephone = mpu & kMpuTelAudio;
    if (mode == 0) return telephone && id != kViewTelephone ? 1 : 0;
    if (mode == 1) {
        if (telephone && !(sys & kSysNaviRunning)) return 1;
        return IsNaviAvailable() ? 0 : 1;
    }
    return 0;
}

uint8_t UI::GetDefaultMiniWinKind() {
    uint8_t kind = 0;
    for (const MiniWinOfSource& m : kMiniWinKinds) {
        if (m.source == DefaultView) {
            kind = m.kind;
            break;
        }
    }
    if (m_pVideoWindow) {
        if (CMiniWin* mini = CMiniWin::GetInstance()) {
            mini->PushLayer(1);
            // An interrupt layer above the source is what the window shows.
            constexpr uint8_t kKindOfLayer[] = {0, 0, 0, kMiniWinAnnouncement, kMiniWinNavigation, kMiniWinTelephone};
            const uint8_t top = mini->TopLayer();
            if (top < sizeof kKindOfLayer && kKindOfLayer[top] != 0) kind = kKindOfLayer[top];
            if (kind == 0) mini->CloseLayer(0, 0);
        }
    }
    return kind;
}

void UI::PollViewData() {
    if (CProtocol* protocol = xProtocol(); protocol && protocol->GetCurrentView() != ViewID) {
        protocol->SetCurrentView(ViewID);
    }
    // The views' data polls, in this order; a view without data of its own polls nothing.
    for (ViewKind kind : kPollOrder) {
        if (ViewBase* view = this->*xViewField(kind)) view->PollData();
    }
    if (CDDrawControl* osd = OsdControl()) osd->PollMiniWin();
}
