#pragma once
// The board layer's own log: the trace of what the program set on the board ("Board: ..." lines)
// is kept apart from the system's log, which holds only the system's own lines.
#include <string_view>

namespace platform::board {

// Below the device root.
inline constexpr char16_t kBoardLogPath[] = u"\\Board.log";

// Appends the text to the board log as it is; dropped when there is no device root or the file
// cannot be opened.
void AppendBoardLog(std::string_view text);

}  // namespace platform::board
