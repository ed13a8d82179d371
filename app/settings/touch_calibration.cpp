/*
 * Runs the panel's calibration and keeps its result in a file. RunTouchCalibration drives the
 * rest: it raises a status bit and reports it, lets the board calibrate, hands the text from
 * ReadTouchCalibration to WriteTouchIni, then lowers the bit. A missing result or a failed write
 * is only logged; the return value does not show it.
 */
#include "app/settings/touch_calibration.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/settings/osd_language_index.h"
#include "app/ui/ui.h"
#include "platform/board/board.h"
#include "platform/os/device_path.h"
#include "platform/os/file_attributes.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/utf16.h"
#include "platform/registry/registry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace reg = platform::registry;

namespace {

// The lock spans the read and the write of the status word, so bits changed elsewhere under the
// same lock are not lost. The report goes out after the lock is released.
void SetCalibrationStatus(CProtocol& protocol, bool on) {
    {
        platform::os::LockGuard guard(protocol.m_csLock);
        uint32_t& status = protocol.m_SysSettings.dwSysStatus;
        status = on ? (status | kSysTouchCalibration) : (status & ~kSysTouchCalibration);
    }
    protocol.TxMpuDeviceStatusRep();
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    // write may take fewer bytes than asked: if 60 of 100 go out, the next call starts at byte 60
    // with 40 left. An interrupted call is repeated; a result of 0 counts as failure, so the loop
    // cannot spin.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadTouchCalibration() {
    reg::HKEY key = 0;
    if (reg::RegOpenKeyEx(reg::HKEY_LOCAL_MACHINE, kTouchRegistryKey, 0, 0, &key) != reg::ERROR_SUCCESS) {
        return std::nullopt;
    }
    uint8_t buffer[kTouchCalibrationMaxBytes];
    uint32_t size = sizeof buffer;
    uint32_t type = reg::REG_NONE;
    const int32_t error = reg::RegQueryValueEx(key, kTouchRegistryValue, nullptr, &type, buffer, &size);
    reg::RegCloseKey(key);
    if (error != reg::ERROR_SUCCESS || type != reg::REG_SZ || size > sizeof buffer) return std::nullopt;
    // Whole characters of the bytes returned, up to the first zero; an odd last byte is no character.
    std::u16string text;
    // Bytes are paired low byte first: 0x41 0x00 gives U+0041. Testing i + 1 < size also copes
    // with a size of 0, where size - 1 would wrap.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        const auto c = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return platform::os::ToUtf8(text);
}

bool WriteTouchIni(const std::string& text) {
    const std::u16string_view file(kTouchIniFile);
    const auto host = platform::os::ResolveDevicePath(file);
    if (!host || !platform::os::CreateParentFolders(file)) return false;
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and replaces the old file in one step. mkstemp fills in the X characters in place.
    std::string temp = *host + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    // close comes first so that the descriptor is released even after a failed write; rename is
    // reached only when write, fsync and close all succeeded.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), host->c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    platform::os::SetFileAttributes(file,
                                    platform::os::kFileAttributeHidden | platform::os::kFileAttributeSystem);
    return true;
}

BOOL RunTouchCalibration() {
    CProtocol* protocol = RootProtocol();
    if (protocol) SetCalibrationStatus(*protocol, true);
    SaveOsdLanguageIndex();
    if (platform::board::TouchCalibrate()) {
        // The stored calibration is replaced only by one that could be read.
        if (const auto text = ReadTouchCalibration()) {
            if (!WriteTouchIni(*text)) CSystemData::WriteLog("touch.ini could not be written.\r\n");
        } else {
            CSystemData::WriteLog("No touch calibration in the registry; touch.ini kept.\r\n");
        }
    }
    if (g_pUI) g_pUI->CloseVolumeOverlay();
    if (protocol) SetCalibrationStatus(*protocol, false);
    return 1;
}
