// Console lines come from outside the program (standard input or the control socket). Any bytes
// must parse without harm, and every call that parses must print back to the same call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/uiengine/console_command.h"

using platform::uiengine::ConsoleCommand;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ConsoleCommand cmd = ConsoleCommand::Parse(line);
    if (cmd.kind != ConsoleCommand::Kind::Call) return 0;
    std::string printed = "call " + cmd.name;
    for (const auto& arg : cmd.args) printed += " " + arg.Format();
    const ConsoleCommand again = ConsoleCommand::Parse(printed);
    // Control characters inside strings print as spaces; everything else must survive unchanged.
    bool control = false;
    for (const auto& arg : cmd.args)
        for (const char c : arg.text) control |= static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (again.kind != ConsoleCommand::Kind::Call || again.name != cmd.name ||
        again.args.size() != cmd.args.size() || (!control && again.args != cmd.args))
        std::abort();
    return 0;
}
