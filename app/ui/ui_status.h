#pragma once
// The status words of SYSTEM_SETTINGS as the UI manager's tick, key and touch handling read and change
// them. The protocol thread writes the same words, so every read and change here is made under
// CProtocol::m_csLock (never while UI::m_csLock is held). Without a protocol every read answers 0 and
// every change is dropped.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace ui_status {

// dwDeviceStatus bits that only the UI manager names.
inline constexpr uint32_t kDevCameraPicture = 1u << 13;  // the camera input carries a picture
inline constexpr uint32_t kDevSdCard = 1u << 18;         // the SD-card source is available
inline constexpr unsigned kDevRearKindMask = 7u;         // three bits at kDevRearKindShift
// dwSysStatus bit 20: the disc decoder takes touch positions.
inline constexpr uint32_t kSysDecoderTouch = kSysMpegState2;
// dwMpuStatus bit 8: set on every 100 ms tick of the UI manager.
inline constexpr uint32_t kMpuUiTick = 1u << 8;

// f(const SYSTEM_SETTINGS&) under the lock; a value-initialised result without a protocol.
template <class F>
auto Read(F&& f) -> std::invoke_result_t<F, const SYSTEM_SETTINGS&> {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return std::invoke_result_t<F, const SYSTEM_SETTINGS&>{};
    platform::os::LockGuard guard(protocol->m_csLock);
    return std::forward<F>(f)(static_cast<const SYSTEM_SETTINGS&>(protocol->m_SysSettings));
}

inline uint32_t SysStatus() {
    return Read([](const SYSTEM_SETTINGS& s) { return s.dwSysStatus; });
}
inline uint32_t DeviceStatus() {
    return Read([](const SYSTEM_SETTINGS& s) { return s.dwDeviceStatus; });
}
inline uint32_t MpuStatus() {
    return Read([](const SYSTEM_SETTINGS& s) { return s.dwMpuStatus; });
}

inline void ChangeBits(uint32_t SYSTEM_SETTINGS::*word, uint32_t mask, bool on) {
    CProtocol* protocol = RootProtocol();
    if (!protocol) return;
    platform::os::LockGuard guard(protocol->m_csLock);
    uint32_t& w = protocol->m_SysSettings.*word;
    w = on ? (w | mask) : (w & ~mask);
}
inline void ChangeSysStatus(uint32_t mask, bool on) {
    ChangeBits(&SYSTEM_SETTINGS::dwSysStatus, mask, on);
}
inline void ChangeMpuStatus(uint32_t mask, bool on) {
    ChangeBits(&SYSTEM_SETTINGS::dwMpuStatus, mask, on);
}

// A camera picture is shown (dwSysStatus bit 6).
inline bool CameraShown() {
    return (SysStatus() & kSysCameraPicture) != 0;
}
// A camera picture is shown while reverse gear is engaged.
inline bool CameraWithGear() {
    return Read([](const SYSTEM_SETTINGS& s) {
        return (s.dwSysStatus & kSysCameraPicture) != 0 && (s.dwDeviceStatus & kDevReverseGear) != 0;
    });
}
inline bool ReverseGear() {
    return (DeviceStatus() & kDevReverseGear) != 0;
}
// The navigation program is in front of the main window.
inline bool NaviOnTop() {
    return (SysStatus() & kSysNaviOnTop) != 0;
}

}  // namespace ui_status
