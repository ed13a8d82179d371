#pragma once
// One line of the UI engine console, parsed:
//   call NAME [ARG ...]      a script method by name (NAME: letters, digits, '_'; not a digit first)
//   touch down|move|up X Y   mouse messages to the main window (X, Y: 0 to 65535)
//   quit                     close the main window
//   capture PATH             the composed screen as a PNG file at a host path (plain or quoted)
// Tokens are separated by spaces or tabs; a trailing CR is ignored; a blank line is Empty. Anything
// else is an Error with a short reason, which the console answers as "error REASON".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uiengine/console_value.h"

namespace platform::uiengine {

struct ConsoleCommand {
    enum class Kind { Empty, Call, Touch, Quit, Capture, Error };
    enum class Touch { Down, Move, Up };

    Kind kind = Kind::Empty;
    std::string name;                // Call
    std::vector<ConsoleValue> args;  // Call
    Touch touch = Touch::Down;       // Touch
    uint16_t x = 0;
    uint16_t y = 0;
    std::string path;   // Capture
    std::string error;  // Error

    static ConsoleCommand Parse(std::string_view line);
};

}  // namespace platform::uiengine
