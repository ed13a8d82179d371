/*
 * Passes the language screen's keys to the layout and stores the chosen language. SetLanguage
 * works under the protocol lock, requests the setting only when the language changed, and queues
 * the home screen after releasing the lock.
 */
#include "app/language/osd_language_view.h"

#include "app/menu_event.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr uint8_t kLanguageGroup = 0;
constexpr uint8_t kViewHomeScreen = 70;

}  // namespace

BOOL OsdLanguageView::KeyHandle(KeyCode key, KeyState state) {
    return UI::ViewSendMessage(kOsdLanguageMsgKey, key, state, 0);
}

int32_t OsdLanguageView::SetLanguage(uint32_t code) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        protocol->TxMcuSourceStartRep(0);
        // Keeps the low 16 bits; "en" is 0x656E.
        const auto language = static_cast<uint16_t>(code);
        if (protocol->m_SysSettings.wOsdLanguage != language) {
            protocol->m_SysSettings.wOsdLanguage = language;
            protocol->TxMcuSetSettingReq(kLanguageGroup, 0);
        }
    }
    QueueMenuEvent(kViewHomeScreen);
    return 1;
}
