#pragma once
// The touch-screen calibration the general settings page starts: the MCU is told that it runs, the
// outside screens get their language, the panel's calibration screen runs, and a completed
// calibration is copied from the touch driver's registry value into "\Data\touch.ini".
#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/types.h"

inline constexpr char16_t kTouchIniFile[] = u"\\Data\\touch.ini";
inline constexpr char16_t kTouchRegistryKey[] = u"HARDWARE\\DEVICEMAP\\TOUCH";
inline constexpr char16_t kTouchRegistryValue[] = u"CalibrationData";
// The most the driver's value may hold, in bytes.
inline constexpr uint32_t kTouchCalibrationMaxBytes = 260;

// Runs the calibration; always 1.
BOOL RunTouchCalibration();

// The driver's calibration text (UTF-8): the string value's characters up to its first zero, from no
// more bytes than it holds. Nothing when the key or value is missing, or the value is no string or
// longer than kTouchCalibrationMaxBytes.
std::optional<std::string> ReadTouchCalibration();
// Replaces touch.ini with text (a temporary file, then a rename) and marks it hidden and system.
bool WriteTouchIni(const std::string& text);
