/*
 * Keeps the state behind the settings menu and turns changes in it into layout messages. The
 * constructor builds the language list and takes a first snapshot of the settings; each UpdateView
 * compares the live values with that snapshot and sends a message for what differs. Page changes
 * arrive through SetSetupPage, which also adds them to two running sums; a sum that meets its
 * target starts the shell or queues the factory page. Page, sums and targets are static, so they
 * outlast a single view object.
 */
#include "app/setup/setup_view.h"

#include "app/menu_event.h"

#include <new>

#include "app/base/view_message_id.h"
#include "app/program.h"
#include "app/settings/settings_page.h"
#include "app/setup/setup_languages.h"
#include "app/setup/system_shell.h"
#include "app/ui/ui.h"
#include "platform/ini/ini_file.h"
#include "platform/media/media_library.h"
#include "platform/os/recursive_lock.h"
#include "platform/win/window.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

const std::vector<uint32_t>* SetupView::s_languages = nullptr;
uint32_t SetupView::s_page = kSetupPageNone;
uint32_t SetupView::s_itemIndex = 0;
uint8_t SetupView::s_shellSum = 0;
uint8_t SetupView::s_factorySum = 0;
uint8_t SetupView::s_shellTarget = kShellGestureSumDefault;
uint8_t SetupView::s_factoryTarget = kFactoryGestureSumDefault;

namespace {

constexpr ViewMessageId kMsgClockMinute = 8001;
constexpr ViewMessageId kMsgClockPage = 8002;
constexpr ViewMessageId kMsgKey = 8003;
constexpr ViewMessageId kMsgLanguagePosition = 8005;
constexpr ViewMessageId kMsgGeneralItem13 = 8008;
constexpr ViewMessageId kMsgBacklightLevel = 8009;
// Checks the lowest and the highest id used here against the range reserved for this view.
static_assert(kSetupViewMessages.Contains(kMsgClockMinute) &&
              kSetupViewMessages.Contains(kMsgBacklightLevel));

constexpr uint32_t kClockPage = 1;
constexpr KeyCode kFirstPageKey = 32;
constexpr KeyCode kLastPageKey = 49;

using platform::ini::kSystemIni;
constexpr char16_t kServiceSection[] = u"Service";

struct PageFrom {
    uint8_t firstView;
    uint8_t lastView;
    uint32_t page;
};
// The page shown first when the screen is entered from these screens.
constexpr PageFrom kPagesFrom[] = {
    {11, 13, 3},  // AV inputs
    {17, 17, 3},  // camera
    {15, 15, 4},  // telephone
    {72, 72, 6},  // EQ
};

uint8_t ReadSum(const char16_t* key, uint8_t fallback) {
    const int value = platform::ini::ReadPrivateInt(kServiceSection, key, fallback, kSystemIni);
    // A missing key gives the fallback, while a number that does not fit a byte gives 0, which
    // switches the gesture off: 300 is not cut down to 44.
    return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : 0;
}

}  // namespace

SetupView::SetupView() {
    CProtocol* protocol = RootProtocol();
    if (protocol) SettingsPage::SetSettings(&protocol->m_SysSettings);
    try {
        const std::vector<uint16_t> codes =
            pSystemData ? SetupLanguagesFor(pSystemData->m_byModule, pSystemData->m_byArea)
                        : std::vector<uint16_t>{};
        // Room is reserved up front, so the two lists are filled in step without growing; an
        // entry's position equals the index of its code in m_codes.
        m_entries.reserve(codes.size());
        m_codes.reserve(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            m_entries.push_back({static_cast<uint8_t>(i), codes[i]});
            m_codes.push_back(codes[i]);
        }
    } catch (const std::bad_alloc&) {
        // Without memory the list stays empty and the language page answers position 0.
        m_entries.clear();
        m_codes.clear();
    }
    // The shared pointer refers to a member of this object, so it is valid only as long as the
    // view lives; the destructor withdraws it.
    ShareLanguageCodes(&m_codes);
    s_page = kSetupPageNone;
    if (protocol) {
        // Seeds the values that UpdateView compares with, so language, item 13 and backlight are
        // announced only once they differ from what they were at this point.
        platform::os::LockGuard guard(protocol->m_csLock);
        m_lastOsdLanguage = protocol->m_SysSettings.wOsdLanguage;
        m_lastItem13 = protocol->m_SysSettings.byGeneralItem13;
        m_lastDimmer = protocol->GetDimmerValue();
    }
    LoadGestureSettings();
}

SetupView::~SetupView() {
    // The view owns the lists; the language page stops reading them here.
    if (s_languages == &m_codes) ShareLanguageCodes(nullptr);
}

std::span<const uint32_t> SetupView::LanguageCodes() {
    return s_languages ? std::span<const uint32_t>(*s_languages) : std::span<const uint32_t>();
}

void SetupView::LoadGestureSettings() {
    s_shellTarget = ReadSum(u"ShellGestureSum", kShellGestureSumDefault);
    s_factoryTarget = ReadSum(u"FactoryGestureSum", kFactoryGestureSumDefault);
}

void SetupView::OpenView() {
    s_shellSum = 0;
    s_factorySum = 0;
}

void SetupView::CloseView() {
    s_page = kSetupPageNone;
}

void SetupView::UpdateView() {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    uint8_t minute = 0;
    uint16_t language = 0;
    uint8_t item13 = 0;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        minute = protocol->m_SysSettings.byMinute;
        language = protocol->m_SysSettings.wOsdLanguage;
        item13 = protocol->m_SysSettings.byGeneralItem13;
    }
    const uint8_t dimmer = protocol->GetDimmerValue();
    // The minute is recorded only while the clock page is shown. A change that happened on another
    // page is therefore announced at the first update after the clock page appears.
    if (s_page == kClockPage && minute != m_lastMinute) {
        m_lastMinute = minute;
        UI::ViewSendMessage(kMsgClockMinute, 0, 0, 0);
        UI::ViewSendMessage(kMsgClockPage, 0, 0, 0);
    }
    if (language != m_lastOsdLanguage) {
        // Recorded before the search, so a language outside this model's list is passed over once,
        // without a message, and not searched for again at each update.
        m_lastOsdLanguage = language;
        for (const SetupLanguage& entry : m_entries) {
            if (entry.code != language) continue;
            UI::ViewSendMessage(kMsgLanguagePosition, entry.position, 0, 0);
            break;
        }
    }
    if (item13 != m_lastItem13) {
        m_lastItem13 = item13;
        UI::ViewSendMessage(kMsgGeneralItem13, item13, 0, 0);
    }
    if (dimmer != m_lastDimmer) {
        m_lastDimmer = dimmer;
        UI::ViewSendMessage(kMsgBacklightLevel, dimmer, 0, 0);
    }
}

BOOL SetupView::KeyHandle(KeyCode key, KeyState state) {
    if (state == kKeyRelease && key >= kFirstPageKey && key <= kLastPageKey)
        UI::ViewSendMessage(kMsgKey, key, 0, 0);
    return 1;
}

uint32_t SetupView::GetSetupPage() {
    // A page worked out from the previous screen is recorded too, so later calls give the same
    // answer until CloseView or SetSetupPage changes it. Entering from view 12 gives page 3; a
    // view in no row gives page 0. The running sums are not touched here.
    if (s_page != kSetupPageNone) return s_page;
    const uint8_t from = g_pUI ? g_pUI->ViewID : 0;
    uint32_t page = 0;
    for (const PageFrom& row : kPagesFrom) {
        if (from >= row.firstView && from <= row.lastView) {
            page = row.page;
            break;
        }
    }
    s_page = page;
    return page;
}

void SetupView::SetSetupPage(uint32_t page) {
    // A repeat of the shown page returns before the sums, so a gesture needs real page changes.
    if (page == s_page || page > kSetupPageLast) return;
    s_page = page;
    // Each sum grows by the page number and falls to 0 on a page outside its pair. With a shell
    // target of 14, pages 3, 4, 3, 4 reach it. The default factory target of 92 takes 23 visits to
    // page 4 with page 0 in between, since page 0 adds nothing but keeps the sum.
    s_shellSum = (page == 3 || page == 4) ? static_cast<uint8_t>(s_shellSum + page) : 0;
    s_factorySum = (page == 0 || page == 4) ? static_cast<uint8_t>(s_factorySum + page) : 0;
    if (s_shellTarget != 0 && s_shellSum == s_shellTarget) {
        // Both sums are cleared before the action, so a shell that fails to start leaves no
        // half-finished gesture behind.
        s_shellSum = 0;
        s_factorySum = 0;
        ExitApp();
        return;
    }
    if (s_factoryTarget != 0 && s_factorySum == s_factoryTarget) {
        s_shellSum = 0;
        s_factorySum = 0;
        xOpenFactoryPage();
    }
}

void SetupView::xOpenFactoryPage() {
    QueueMenuEvent(kViewFactory);
}

BOOL SetupView::ExitApp() {
    // The shell is off unless the unit names a gesture for it.
    if (s_shellTarget == 0) return 0;
    // The shell must be running before the quit is posted: if it does not start, the function
    // returns 0 and the program carries on.
    auto shell = StartSystemShell();
    if (!shell) return 0;
    // The shell outlives the program.
    shell->Detach();
    ExitMediaControlMode(1);
    platform::win::PostQuitMessage(0);
    return 1;
}
