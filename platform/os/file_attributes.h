#pragma once
// File attributes of the device's file system (hidden, system, ...). The host file system has no
// such bits: the layer keeps what was set per file for as long as the process runs, so that the
// program's choices can be checked.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::os {

inline constexpr uint32_t kFileAttributeHidden = 0x2;
inline constexpr uint32_t kFileAttributeSystem = 0x4;

// Sets the attributes of an existing file (a device path); false when it does not exist.
bool SetFileAttributes(std::u16string_view devicePath, uint32_t attributes);
// The attributes set last on the file; nothing when none were set or it no longer exists.
std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath);

}  // namespace platform::os
