/*
 * Feeds single console lines to ConsoleCommand::Parse and compares the result with tables of
 * expected values. The cases cover calls with typed arguments, touches, quit, captures, blank
 * lines and malformed lines, which come back as Kind::Error with a reason instead of a partial
 * command. Two further tests turn to ConsoleValue::Format, the printing side, and feed its text
 * back through Parse, which ties both directions to one syntax. The tests share no state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/uiengine/console_command.h"

namespace {

using platform::uiengine::ConsoleCommand;
using platform::uiengine::ConsoleValue;
using Kind = ConsoleCommand::Kind;

// Takes the raw 32 bits, so one helper can state signed and unsigned expectations: -3 is written
// as 0xFFFFFFFD, and -1 equals 4294967295.
ConsoleValue Int(uint32_t bits) {
    return {ScriptValue::kInteger, bits, {}};
}
ConsoleValue Flt(float f) {
    return ConsoleValue::Float(f);
}
ConsoleValue Str(std::string s) {
    return ConsoleValue::String(std::move(s));
}
ConsoleValue El(std::string s) {
    return ConsoleValue::Element(std::move(s));
}

// Integers may run from -2147483648 to 4294967295, and both halves land in the same 32 bits, so
// -2147483648 is expected as 0x80000000. A decimal point or an exponent makes the argument a
// float: 1e3 gives 1000.0f, not the integer 1000. Spaces, tabs and a trailing carriage return only
// separate, while a quoted "" still counts as an argument.
TEST(UIEngineConsoleCommandTest, CallLinesParseIntoNameAndTypedArguments) {
    struct Case {
        const char* line;
        const char* name;
        std::vector<ConsoleValue> args;
    } cases[] = {
        {"call GetRadioState", "GetRadioState", {}},
        {"call OnRadioKey 12", "OnRadioKey", {Int(12)}},
        {"call F -3 0x1F 0XffFFffFF", "F", {Int(static_cast<uint32_t>(-3)), Int(0x1F), Int(0xFFFFFFFF)}},
        {"call F -2147483648 4294967295 0", "F", {Int(0x80000000u), Int(0xFFFFFFFFu), Int(0)}},
        {"call F 3.5 -1.0 1e3 2.5E-1", "F", {Flt(3.5f), Flt(-1.0f), Flt(1000.0f), Flt(0.25f)}},
        {"call F \"text\"", "F", {Str("text")}},
        {"call F \"two words\" \"\"", "F", {Str("two words"), Str("")}},
        {R"(call F "say \"hi\" \\ ok")", "F", {Str(R"(say "hi" \ ok)")}},
        {"call F \"Grüße\"", "F", {Str("Grüße")}},
        {"call RegisteMsgElement 10507 @volume", "RegisteMsgElement", {Int(10507), El("volume")}},
        {"call F @a.b-c_9", "F", {El("a.b-c_9")}},
        {"  call\tF   1\t2  \r", "F", {Int(1), Int(2)}},
        {"call _x9", "_x9", {}},
    };
    for (const Case& c : cases) {
        const ConsoleCommand cmd = ConsoleCommand::Parse(c.line);
        // A wrong kind ends the test here, because name and args are meaningful only for a call;
        // the parser's own reason goes into the failure message.
        ASSERT_EQ(cmd.kind, Kind::Call) << c.line << ": " << cmd.error;
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.args, c.args) << c.line;
    }
}

// Coordinates must fit 16 bits, so 65535 is the last one accepted. A blank line is Empty rather
// than Error.
TEST(UIEngineConsoleCommandTest, TouchQuitAndBlankLines) {
    struct Case {
        const char* line;
        Kind kind;
        ConsoleCommand::Touch touch;
        uint16_t x;
        uint16_t y;
    } cases[] = {
        {"touch down 10 20", Kind::Touch, ConsoleCommand::Touch::Down, 10, 20},
        {"touch move 799 479", Kind::Touch, ConsoleCommand::Touch::Move, 799, 479},
        {"touch up 0 65535", Kind::Touch, ConsoleCommand::Touch::Up, 0, 65535},
        {"quit", Kind::Quit, {}, 0, 0},
        {"quit\r", Kind::Quit, {}, 0, 0},
        {"", Kind::Empty, {}, 0, 0},
        {"   \t ", Kind::Empty, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const ConsoleCommand cmd = ConsoleCommand::Parse(c.line);
        ASSERT_EQ(cmd.kind, c.kind) << c.line << ": " << cmd.error;
        // The other rows hold only filler for touch, x and y.
        if (c.kind != Kind::Touch) continue;
        EXPECT_EQ(cmd.touch, c.touch) << c.line;
        EXPECT_EQ(cmd.x, c.x) << c.line;
        EXPECT_EQ(cmd.y, c.y) << c.line;
    }
}

// Several rows sit one step past a limit: 4294967296, 0x100000000, -2147483649 and the coordinate
// 65536. Others fix the grammar: hexadecimal takes no sign, a float needs digits on both sides of
// its point, and command words are case-sensitive. In "a\" the backslash makes the last quote part
// of the text, so the string never closes.
TEST(UIEngineConsoleCommandTest, MalformedLinesAreErrorsWithAReason) {
    struct Case {
        const char* line;
        const char* reason;  // a part of the reason
    } cases[] = {
        {"hello", "unknown command 'hello'"},
        {"CALL F", "unknown command"},
        {"call", "call wants a method name"},
        {"call 9F", "bad method name"},
        {"call F-x", "bad method name"},
        {"call \"F\"", "bad method name"},
        {"call F 12abc", "bad argument '12abc'"},
        {"call F 0x", "bad argument"},
        {"call F 0x100000000", "bad argument"},
        {"call F 4294967296", "bad argument"},
        {"call F -2147483649", "bad argument"},
        {"call F -0x1", "bad argument"},
        {"call F 3.", "bad argument"},
        {"call F .5", "bad argument"},
        {"call F 1e", "bad argument"},
        {"call F 1e99", "bad argument"},
        {"call F +1", "bad argument"},
        {"call F \"open", "unterminated string"},
        {"call F \"a\\\"", "unterminated string"},
        {"call F \"a\"b", "no space after string"},
        {"call F \"a\\n\"", "bad escape"},
        {"call F @", "bad element"},
        {"call F @a/b", "bad element"},
        {"touch", "touch wants"},
        {"touch down 1", "touch wants"},
        {"touch press 1 2", "touch wants"},
        {"touch down -1 2", "touch wants"},
        {"touch down 1 65536", "touch wants"},
        {"touch down 1 2 3", "touch wants"},
        {"touch down 1.5 2", "touch wants"},
        {"quit now", "quit takes no argument"},
    };
    for (const Case& c : cases) {
        const ConsoleCommand cmd = ConsoleCommand::Parse(c.line);
        ASSERT_EQ(cmd.kind, Kind::Error) << c.line;
        EXPECT_NE(cmd.error.find(c.reason), std::string::npos) << c.line << " -> " << cmd.error;
    }
}

// An unquoted path ends at the first space, which makes "a b" two arguments and an error; quotes
// allow spaces and an escaped quote. An empty path is refused even when quoted.
TEST(UIEngineConsoleCommandTest, CaptureTakesOnePlainOrQuotedPath) {
    struct Case {
        const char* line;
        Kind kind;
        const char* path;
    } cases[] = {
        {"capture /tmp/a.png", Kind::Capture, "/tmp/a.png"},
        {"capture \"/tmp/with space/s.png\"", Kind::Capture, "/tmp/with space/s.png"},
        {"capture \"/tmp/q\\\"x.png\"\r", Kind::Capture, "/tmp/q\"x.png"},
        {"capture", Kind::Error, ""},
        {"capture a b", Kind::Error, ""},
        {"capture \"\"", Kind::Error, ""},
        {"capture \"open", Kind::Error, ""},
    };
    for (const Case& c : cases) {
        const ConsoleCommand cmd = ConsoleCommand::Parse(c.line);
        ASSERT_EQ(cmd.kind, c.kind) << c.line << ": " << cmd.error;
        if (c.kind == Kind::Capture) {
            EXPECT_EQ(cmd.path, c.path) << c.line;
        }
    }
}

TEST(UIEngineConsoleCommandTest, LongTokensAreShortenedInTheReason) {
    // The 500 letters are a bad argument, so a reason repeating the whole token could not stay
    // below 80 characters.
    const std::string line = "call F " + std::string(500, 'z');
    const ConsoleCommand cmd = ConsoleCommand::Parse(line);
    ASSERT_EQ(cmd.kind, Kind::Error);
    EXPECT_LT(cmd.error.size(), 80u);
}

// Integers print as signed, whatever form they were written in. A whole float keeps its ".0",
// since "3" would read back as an integer. Line breaks and tabs become spaces, which keeps the
// output on one line but loses the original characters.
TEST(UIEngineConsoleCommandTest, ValuesPrintAsTheyAreWritten) {
    struct Case {
        ConsoleValue value;
        const char* text;
    } cases[] = {
        {ConsoleValue::Integer(12), "12"},
        {ConsoleValue::Integer(-3), "-3"},
        {Int(0xFFFFFFFF), "-1"},
        {ConsoleValue::Float(3.5f), "3.5"},
        {ConsoleValue::Float(3.0f), "3.0"},
        {ConsoleValue::Float(-0.1f), "-0.1"},
        {ConsoleValue::Float(1e20f), "1e+20"},
        {Str("text"), "\"text\""},
        {Str(R"(a "b" \c)"), R"("a \"b\" \\c")"},
        {Str("line\nbreak\ttab"), "\"line break tab\""},
        {El("volume"), "@volume"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Format(), c.text);
}

TEST(UIEngineConsoleCommandTest, PrintedValuesReadBackAsTheSameValue) {
    // The smallest integer is written as a subtraction because 2147483648 does not fit an int.
    // -123456.789f needs more than six digits: "-123457" would read back as a different float. No
    // string here holds a line break or tab, as those do not survive printing.
    const std::vector<ConsoleValue> values = {
        ConsoleValue::Integer(0),
        ConsoleValue::Integer(-2147483647 - 1),
        Int(0x7FFFFFFF),
        ConsoleValue::Float(0.1f),
        ConsoleValue::Float(-123456.789f),
        ConsoleValue::Float(1e-30f),
        ConsoleValue::Float(2.0f),
        Str("quote \" and \\ slash"),
        Str("日本語"),
        El("image1"),
    };
    for (const ConsoleValue& v : values) {
        const ConsoleCommand cmd = ConsoleCommand::Parse("call F " + v.Format());
        ASSERT_EQ(cmd.kind, Kind::Call) << v.Format() << ": " << cmd.error;
        // Guards the index below, and shows that a string with spaces stayed one argument.
        ASSERT_EQ(cmd.args.size(), 1u);
        EXPECT_EQ(cmd.args[0], v) << v.Format();
    }
}

}  // namespace
