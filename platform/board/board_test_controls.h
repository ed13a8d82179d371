#pragma once
// Controls of the board layer for tests only: failures on demand and a clean board between cases.
// The program never includes this header.
#include <cstdint>
#include <string_view>

namespace platform::board {

// Every later call of the named operation ("SetGPIOOutput", "SetBackLight", ...) fails without
// changing anything; SetGpioFails limits the failure to one output.
void SetCallFails(std::string_view name, bool fails);
void SetGpioFails(uint32_t id, bool fails);
// How the next calls of TouchCalibrate end (a user who completes, cancels, or a driver that fails).
enum class TouchCalibrationOutcome : uint8_t { kCompleted, kCancelled, kFailed };
void SetTouchCalibrationOutcome(TouchCalibrationOutcome outcome);

// Forgets every level, value, open device and failure (the sink stays).
void ResetBoard();

}  // namespace platform::board
