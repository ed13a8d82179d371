/*
 * Turns a version index into display text. Indices 0 to 4 come from single-byte fields of the MCU
 * settings block: ReadBlockTexts copies them under the protocol lock, and FieldText converts the
 * copies after the lock is released. The others come from the Bluetooth and DVB-T objects, the
 * board functions and the program's own constants. A missing source gives an empty text, so the
 * caller has no error to handle.
 */
#include "app/factory/factory_versions.h"

#include <cstring>
#include <string>

#include "platform/board/board.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/text_converter.h"
#include "protocol/ansi_code_page.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

constexpr uint32_t kOsVersionSize = 260;
constexpr uint16_t kDvbtVersionSize = 256;
constexpr size_t kModuleVersionLimit = 256;

// A single-byte text of a field: up to its first zero, never past the field.
template <size_t N>
std::u16string FieldText(const char (&field)[N], uint32_t codePage) {
    // A field filled to its last byte has no closing zero; strnlen then stops at N, for example at
    // 8 for mcu1.
    const size_t length = strnlen(field, N);
    auto text = platform::os::TextConverter::FromCodePage(codePage, reinterpret_cast<const uint8_t*>(field), length);
    // A failed conversion gives an empty text.
    return text ? *text : std::u16string();
}

// A wide text from a buffer of at most size characters.
std::u16string Bounded(const char16_t* text, size_t size) {
    if (!text) return {};
    size_t length = 0;
    while (length < size && text[length] != 0) ++length;
    // Text without a zero in its first size characters is cut at size.
    return std::u16string(text, length);
}

// Widens byte by byte, which is right for 7-bit characters alone. The caller passes the digits of
// a number.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The texts of the settings block, copied under the lock the MCU's and the decoder's answers hold.
struct BlockTexts {
    char mcu1[8], mcu2[16], mcu3[16], mcu4[16], mcu6[8], mpeg1[9], mpeg2[20];
};

// Returns false without a protocol and leaves out as it was.
bool ReadBlockTexts(BlockTexts& out) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return false;
    platform::os::LockGuard guard(protocol->m_csLock);
    const SYSTEM_SETTINGS& s = protocol->m_SysSettings;
    // Each copy takes the length of the destination array, so an array in BlockTexts must not be
    // longer than its source field.
    std::memcpy(out.mcu1, s.szMcuText1, sizeof out.mcu1);
    std::memcpy(out.mcu2, s.szMcuText2, sizeof out.mcu2);
    std::memcpy(out.mcu3, s.szMcuText3, sizeof out.mcu3);
    std::memcpy(out.mcu4, s.szMcuText4, sizeof out.mcu4);
    std::memcpy(out.mcu6, s.szMcuText6, sizeof out.mcu6);
    std::memcpy(out.mpeg1, s.szMpegText1, sizeof out.mpeg1);
    std::memcpy(out.mpeg2, s.szMpegText2, sizeof out.mpeg2);
    return true;
}

}  // namespace

std::u16string FactoryVersionText(uint32_t i) {
    CSystemData* root = pSystemData;
    // Split off so that the later indices work without a protocol and without taking its lock.
    if (i <= 4) {
        BlockTexts t{};
        if (!ReadBlockTexts(t)) return {};
        const uint32_t codePage = ReadAnsiCodePage();
        switch (i) {
            case 0:
                return FieldText(t.mcu3, codePage);
            case 1:
                return FieldText(t.mcu4, codePage);
            case 2:
                // The space is added even when a field is empty: two empty fields give a text of
                // one space.
                return FieldText(t.mcu1, codePage) + u" " + FieldText(t.mcu2, codePage);
            case 3:
                return FieldText(t.mpeg1, codePage) + u" " + FieldText(t.mpeg2, codePage);
            default:
                return FieldText(t.mcu6, codePage);
        }
    }
    switch (i) {
        case 5:
            return root && root->m_pBTData ? Bounded(root->m_pBTData->GetSoftwareVer(), kModuleVersionLimit)
                                           : std::u16string();
        case 6:
            return std::u16string(kProgramVersion) + u"  " + kProgramDate;
        case 7: {
            // Zeroed first, so the text is empty if the call writes nothing.
            char16_t buffer[kOsVersionSize] = {};
            platform::board::GetOSVersion(buffer, kOsVersionSize);
            return Bounded(buffer, kOsVersionSize);
        }
        case 8:
            return Ascii(std::to_string(platform::board::GetTouchKeyVersion()));
        case 9: {
            char16_t buffer[kDvbtVersionSize] = {};
            // Skipped when the module's object is missing; the zeroed buffer then gives an empty
            // text.
            if (root && root->m_pDVBTData) root->m_pDVBTData->GetSystemVersion(buffer, kDvbtVersionSize);
            return Bounded(buffer, kDvbtVersionSize);
        }
        default:
            return {};
    }
}
