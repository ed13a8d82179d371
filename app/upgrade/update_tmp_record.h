#pragma once
// UPDATE_TMP_RECORD ("\Data\Update.tmp"): what the updater is handed. Bytes 0 to 31 the new
// system-software version, bytes 32 to 51 the MCU port name, each UTF-16LE with a terminator;
// bytes after a terminator are zeros.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr size_t kUpdateTmpVersionBytes = 32;
inline constexpr size_t kUpdateTmpPortBytes = 20;
inline constexpr size_t kUpdateTmpRecordBytes = kUpdateTmpVersionBytes + kUpdateTmpPortBytes;
static_assert(kUpdateTmpRecordBytes == 52);

using UpdateTmpRecord = std::array<uint8_t, kUpdateTmpRecordBytes>;

// Texts longer than their field are cut so that the terminator fits.
UpdateTmpRecord EncodeUpdateTmpRecord(std::u16string_view version, std::u16string_view port);
