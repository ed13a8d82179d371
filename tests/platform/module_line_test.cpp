// The control-line grammar of the simulated module libraries: parsing, numbers and switches, and
// cutting received bytes into lines.
#include "platform/modules/module_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::modules::ModuleLineReader;
using platform::modules::ParseModuleLine;

TEST(ModuleLineTest, LinesOfTheGrammarParseAndOthersAreRefusedWhole) {
    struct Case {
        std::string text;
        bool ok;
        std::string verb;
        std::vector<std::string> words;
    };
    // Repeated and trailing spaces are accepted, a leading space is not. The last refusals pass
    // the size limits one by one: nine words, a verb of 17 letters, a word of 33 characters and a
    // line stretched by 200 spaces.
    const Case cases[] = {
        {"ping", true, "ping", {}},
        {"ta on", true, "ta", {"on"}},
        {"link 1 1 2 3 4 5 6", true, "link", {"1", "1", "2", "3", "4", "5", "6"}},
        {"scan  40  ", true, "scan", {"40"}},
        {"text Hello-World_1.0", true, "text", {"Hello-World_1.0"}},
        {"", false, "", {}},
        {" ping", false, "", {}},
        {"Ping", false, "", {}},
        {"ta\ton", false, "", {}},
        {"ta on!", false, "", {}},
        {"a 1 2 3 4 5 6 7 8 9", false, "", {}},
        {"abcdefghijklmnopq", false, "", {}},
        {"t " + std::string(33, 'x'), false, "", {}},
        {"t " + std::string(200, ' ') + "x", false, "", {}},
    };
    for (const Case& c : cases) {
        const auto line = ParseModuleLine(c.text);
        ASSERT_EQ(line.has_value(), c.ok) << c.text;
        // A refused line has no value, so reading its verb or words would be undefined.
        if (!line) continue;
        EXPECT_EQ(line->verb, c.verb);
        ASSERT_EQ(line->count, c.words.size()) << c.text;
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(line->words[i], c.words[i]);
    }
}

TEST(ModuleLineTest, NumbersAndSwitchesAreReadAgainstTheirRange) {
    // Words are numbered from 0 after the verb, so this line has words 0 to 7 and index 9 lies
    // past the end. The limit is inclusive: 65535 passes 0xFFFF and 65536 does not. A number too
    // large for any integer type gives no value instead of wrapping, and "On" is refused because
    // case counts.
    const auto line = ParseModuleLine("x 0 65535 65536 99999999999999999999 12a on off On");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Number(0, 10), 0u);
    EXPECT_EQ(line->Number(1, 0xFFFF), 65535u);
    EXPECT_EQ(line->Number(2, 0xFFFF), std::nullopt);
    EXPECT_EQ(line->Number(3, 0xFFFFFFFF), std::nullopt);
    EXPECT_EQ(line->Number(4, 1000), std::nullopt);
    EXPECT_EQ(line->Number(9, 1000), std::nullopt);
    EXPECT_EQ(line->Switch(5), true);
    EXPECT_EQ(line->Switch(6), false);
    EXPECT_EQ(line->Switch(7), std::nullopt);
}

TEST(ModuleLineTest, TheReaderCutsLinesAcrossBlocksAndDropsOverlongOnes) {
    ModuleLineReader reader;
    std::vector<std::string> lines;
    // Copies the text, so the list does not depend on how long the reader's view stays valid.
    const auto sink = [&](std::string_view l) { lines.emplace_back(l); };
    const std::string stream =
        "pi"
        "ng\r\nta on\n" +
        std::string(300, 'a') +
        "\nscan 4"
        "0\n";
    // Blocks of 7 bytes ignore line borders: the first is "ping\r\nt" and the next begins with "a
    // on". The reader must keep the unfinished part between calls, and must skip the 300 letters
    // up to their line end without losing "scan 40" behind them.
    for (size_t at = 0; at < stream.size(); at += 7) {
        const std::string block = stream.substr(at, 7);
        reader.Feed(reinterpret_cast<const uint8_t*>(block.data()), block.size(), sink);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ping", "ta on", "scan 40"}));
    reader.Feed(reinterpret_cast<const uint8_t*>("half"), 4, sink);
    // Without the clear, the kept "half" would join the next block and give "halfping".
    reader.Clear();
    reader.Feed(reinterpret_cast<const uint8_t*>("ping\n"), 5, sink);
    EXPECT_EQ(lines.back(), "ping");
}

}  // namespace
