/*
 * Checks the command line rules of the program: which lines may start it and which message each
 * faulty one gets. Check builds an argument list and hands it to CheckProgramOptions, where an
 * empty answer means the line is accepted. The last test runs the platform's own parser with the
 * program's option table, to show that both read a line the same way. Each test has a temporary
 * folder, because the root must really exist.
 */
#include "app/program_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tk58-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    static std::string Check(std::vector<std::string> args) {
        // Options are read from index 1 on, so the program name goes in front. It is inserted
        // before any pointers are taken, as growing the vector would move the strings.
        args.insert(args.begin(), "TK58");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // The list has no null pointer after its last entry, so the count alone marks its end.
        return CheckProgramOptions(static_cast<int>(argv.size()), argv.data());
    }

    std::string m_root;
};

TEST_F(ProgramOptionsTest, TheDocumentedLineStarts) {
    // An option for ports may be repeated, and the root is the only one that every accepted line
    // here has.
    EXPECT_EQ(Check({"--root", m_root, "--port", "COM7:=/dev/pts/3", "--port", "DSK3:=/m", "--console"}), "");
    EXPECT_EQ(Check({"--root", m_root, "--control", m_root + "/c.sock"}), "");
    EXPECT_EQ(Check({"--root", m_root}), "");
}

TEST_F(ProgramOptionsTest, FaultsStopTheStart) {
    // An existing path that is a plain file, to show that the root has to be a folder and not
    // merely exist.
    const std::string file = m_root + "/file";
    ASSERT_TRUE(std::filesystem::create_directory(m_root + "/sub"));
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "--root DIR is required"},
        {{"--root"}, "--root needs a folder"},
        {{"--root", m_root, "--bogus"}, "unknown argument '--bogus'"},
        {{"--root", m_root, "--port", "COM7:"}, "--port wants NAME=PATH, got 'COM7:'"},
        {{"--root", m_root, "--port"}, "--port needs NAME=PATH"},
        {{"--root", m_root, "--control"}, "--control needs a socket path"},
        {{"--root", m_root, "--console", "--control", "x.sock"},
         "--console and --control exclude each other"},
        // The exclusion is told before a missing root.
        {{"--console", "--control", "x.sock"}, "--console and --control exclude each other"},
        {{"--root", m_root + "/missing"}, "--root '" + m_root + "/missing' is not a folder"},
        {{"--root", file}, "--root '" + file + "' is not a folder"},
    };
    // back() on an empty vector is undefined, and the first case has no arguments, hence the guard
    // in the failure text.
    for (const auto& c : cases) EXPECT_EQ(Check(c.args), c.error) << (c.args.empty() ? "" : c.args.back());
}

TEST_F(ProgramOptionsTest, ThePlatformReadsTheProgramsTableAtLoad) {
    // The hook the platform library's load-time parse calls is bound to TK58's table.
    ASSERT_NE(&platform::os::ProgramOptionTable, nullptr);
    // What the load-time parse reads with it is what main checks.
    const auto table = platform::os::ProgramOptionTable();
    // Separate strings give the parser writable characters, which a char* argv requires and
    // literals do not offer.
    std::string a0 = "TK58", a1 = "--console", a2 = "--port", a3 = "COM7:=/dev/pts/9";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
    const auto cl = platform::os::CommandLine::Parse(4, argv, table, true);
    // The parser accepts a line without a root; the demand for one comes from CheckProgramOptions,
    // which refuses the same argv below.
    EXPECT_EQ(cl.error, "");
    EXPECT_TRUE(cl.console);
    ASSERT_EQ(cl.ports.size(), 1u);
    EXPECT_EQ(cl.ports[0].second, "/dev/pts/9");
    EXPECT_EQ(CheckProgramOptions(4, argv), "--root DIR is required");
    EXPECT_NE(std::string(ProgramUsage()).find("usage: TK58 --root DIR"), std::string::npos);
}

}  // namespace
