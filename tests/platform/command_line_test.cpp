/*
 * Checks how CommandLine::Parse sorts arguments by a program's own option table. Options tied to a
 * setting land in that setting's field, those tied to none go to others as name and value, and the
 * first fault is kept as text in error. Tests build their argument lists through ParseArgs, whose
 * strict flag decides whether an unknown argument is a fault or is passed over.
 */
#include "platform/os/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::os::CommandLine;
using platform::os::OptionSpec;
using platform::os::PlatformSetting;

// A program's table: every kind of setting once, and one option of the program's own.
constexpr OptionSpec kOptions[] = {
    {"--dir", "a folder", PlatformSetting::DeviceRoot},
    {"--map", "NAME=PATH", PlatformSetting::PortPath},
    {"--stdio", "", PlatformSetting::ConsoleOnStdio},
    {"--sock", "a socket path", PlatformSetting::ConsoleSocket},
    {"--speed", "a number", PlatformSetting::None},
    {"--fast", "", PlatformSetting::None},
};

// The pointers in argv point into args, so the program name must be inserted before any of them is
// taken. No null ends argv; the count alone bounds it.
CommandLine ParseArgs(std::vector<std::string> args, bool strict) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), kOptions, strict);
}

TEST(CommandLineTest, OptionsLandInTheSettingsTheTableNames) {
    const auto cl = ParseArgs({"--map", "COM7:=/dev/pts/3", "--dir", "/r", "--stdio", "--speed", "9", "--map",
                               "DSK3:=/media/card", "--fast", "--sock", "/tmp/s"},
                              true);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.root, "/r");
    EXPECT_TRUE(cl.console);
    EXPECT_EQ(cl.control, "/tmp/s");
    // A repeated --map adds a pair each time, in the order given, split at the equals sign.
    const std::vector<std::pair<std::string, std::string>> ports = {{"COM7:", "/dev/pts/3"},
                                                                    {"DSK3:", "/media/card"}};
    EXPECT_EQ(cl.ports, ports);
    // The table gives --fast no value text, so it takes no argument and is kept with an empty
    // value.
    const std::vector<std::pair<std::string, std::string>> others = {{"--speed", "9"}, {"--fast", ""}};
    EXPECT_EQ(cl.others, others);
}

TEST(CommandLineTest, NamesOutsideTheTableAreNotOptions) {
    // The names of another program's table mean nothing here.
    const auto cl = ParseArgs({"--root", "/r", "--console"}, false);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.root, "");
    EXPECT_FALSE(cl.console);
    // Unknown names are dropped, not collected in others.
    EXPECT_TRUE(cl.others.empty());
}

// The table's second column supplies the wording, as in "--dir needs a folder". Strictness changes
// only the unknown-argument rows.
TEST(CommandLineTest, FaultsAreReportedFirstOneFirst) {
    struct Case {
        std::vector<std::string> args;
        bool strict;
        std::string error;
    } cases[] = {
        {{"--dir"}, true, "--dir needs a folder"},
        {{"--dir"}, false, "--dir needs a folder"},
        {{"--sock"}, true, "--sock needs a socket path"},
        {{"--map", "COM7:"}, true, "--map wants NAME=PATH, got 'COM7:'"},
        {{"--map", "=/dev/x"}, true, "--map wants NAME=PATH, got '=/dev/x'"},
        {{"--map", "COM7:="}, true, "--map wants NAME=PATH, got 'COM7:='"},
        {{"--bogus", "--dir"}, true, "unknown argument '--bogus'"},
        {{"--bogus", "--dir", "/r"}, false, ""},  // a test runner's own arguments
        {{"--map", "X", "--bogus"}, true, "--map wants NAME=PATH, got 'X'"},
    };
    for (const auto& c : cases) {
        const auto cl = ParseArgs(c.args, c.strict);
        EXPECT_EQ(cl.error, c.error) << c.args.front() << " strict " << c.strict;
    }
}

TEST(CommandLineTest, AValueIsTakenEvenWhenItLooksLikeAnOption) {
    // --dir takes the next argument whatever it is, so --stdio becomes the root and the console
    // stays off.
    const auto cl = ParseArgs({"--dir", "--stdio"}, true);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.root, "--stdio");
    EXPECT_FALSE(cl.console);
}

}  // namespace
