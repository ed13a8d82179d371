#pragma once
// The control lines of the simulated module libraries (DAB, HD Radio, satellite radio) on their serial
// ports. One line is one command or event, ASCII, ended by LF (a CR before it is dropped):
//
//   line  = verb *( 1*SP word )      at most kModuleLineMax bytes without the LF
//   verb  = 1*16 lower-case letter
//   word  = 1*32 ( letter / digit / "-" / "_" / "." )
//
// A line that breaks the grammar is refused whole; an overlong one is dropped up to its LF. Numbers
// are words of decimal digits, read with ModuleLine::Number against the range the command allows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::modules {

inline constexpr size_t kModuleLineMax = 120;
inline constexpr size_t kModuleVerbMax = 16;
inline constexpr size_t kModuleWordMax = 32;
inline constexpr size_t kModuleWordsMax = 8;

struct ModuleLine {
    std::string verb;
    std::array<std::string, kModuleWordsMax> words{};
    size_t count = 0;

    // Word index as a decimal number no larger than max; nothing when absent, not a number or beyond.
    std::optional<uint32_t> Number(size_t index, uint32_t max) const;
    // Word index is "on" (true) or "off" (false); nothing otherwise.
    std::optional<bool> Switch(size_t index) const;
};

// Parses one line (without its LF); nothing when it breaks the grammar.
std::optional<ModuleLine> ParseModuleLine(std::string_view text);

// Cuts received bytes into lines. Bytes arrive in any blocks; each complete line is handed to the sink
// as it is found. Not thread-safe: one port's read thread feeds it.
class ModuleLineReader {
public:
    using Sink = std::function<void(std::string_view line)>;

    void Feed(const uint8_t* bytes, size_t count, const Sink& sink);
    void Clear();

private:
    std::string m_pending;
    bool m_dropping = false;  // inside an overlong line, until its LF
};

// A line with its LF, as it goes out.
std::string ModuleLineText(std::string_view verb, std::string_view rest = {});

}  // namespace platform::modules
