/*
 * Translates the on-screen language code into a small index and writes that to the settings file.
 * The code is copied under the protocol lock and the lock released before the save; without a
 * protocol or data manager nothing is saved and the answer is 0.
 */
#include "app/settings/osd_language_index.h"

#include <iterator>

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

namespace {

// Codes by index; searched from the last, so that a code never found gives index 0.
constexpr uint16_t kIndexCodes[] = {0x656E /* en */, 0x7A68 /* zh */, 0x6132 /* a2 */};

}  // namespace

uint32_t OsdLanguageIndex(uint16_t code) {
    // Stops before index 0, since "en" and an unknown code both end in 0: the loop tries 2, then
    // 1.
    for (uint32_t i = std::size(kIndexCodes); i-- > 1;) {
        if (kIndexCodes[i] == code) return i;
    }
    return 0;
}

BOOL SaveOsdLanguageIndex() {
    CProtocol* protocol = RootProtocol();
    if (!protocol || !pDataManager) return 0;
    uint16_t code = 0;
    {
        platform::os::LockGuard guard(protocol->m_csLock);
        code = protocol->m_SysSettings.wOsdLanguage;
    }
    const uint32_t index = OsdLanguageIndex(code);
    // Shifting fixes the byte order whatever the processor's own: index 2 becomes 02 00 00 00.
    const uint8_t bytes[kLanguageIndexBytes] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8),
                                                static_cast<uint8_t>(index >> 16),
                                                static_cast<uint8_t>(index >> 24)};
    return pDataManager->SaveData(kLanguageIndexBlock, kLanguageIndexOffset, kLanguageIndexBytes, bytes);
}
