#pragma once
// The module's line protocol on the wire: one UTF-8 line per command or event, "WORD" or
// "WORD FIELD|FIELD|...", ended by LF (a CR before it is dropped). BtLineReader cuts a byte stream,
// split anywhere, into lines; a line longer than kMaxLine is dropped whole. See README.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::bluetooth {

struct BtLine {
    std::string word;
    std::vector<std::string> fields;

    // Field i, or "" when the line has fewer.
    const std::string& Field(size_t i) const;
};

// Splits one line (without its end) into the word and its fields.
BtLine ParseBtLine(std::string_view text);
// A field as it may go on the wire: '|', CR and LF become spaces.
std::string BtField(std::string_view text);
// "WORD F1|F2|..." with each field made safe.
std::string BtCommand(std::string_view word, const std::vector<std::string>& fields = {});

class BtLineReader {
public:
    static constexpr size_t kMaxLine = 1024;

    // Feeds bytes; answers the lines completed by them, in order.
    std::vector<std::string> Feed(const uint8_t* bytes, size_t count);

private:
    std::string m_partial;
    bool m_dropping = false;  // inside a line that grew too long
};

}  // namespace platform::bluetooth
