// A module library's face made from a table: forwarding to the library, the table's answer when the
// library or one entry point is missing, and loading again. Driven against the store library's fake.
#include "platform/os/module_face.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/program_folder.h"
#include "platform/os/types.h"

namespace {

// Answers when missing that no fake call gives, so that a forwarded call and a missing one differ.
// clang-format off
#define TEST_ENTRY_POINTS(X)                                                                        \
    X(FakeMemoryReset, void, void(), (BOOL result), (result))                                       \
    X(FakeMemoryJournal, const char*, nullptr, (), ())                                              \
    X(MemoryExit, BOOL, 5, (), ())                                                                  \
    X(InitMemDataStruct, BOOL, 6, (uint32_t block, uint32_t offset, uint32_t size),                 \
      (block, offset, size))                                                                        \
    X(NotInTheLibrary, int, -7, (int value), (value))
// clang-format on

TK58_MODULE_FACE(TestFace, TEST_ENTRY_POINTS);

// The variant picks a build of the fake by folder: "all" exports the table's calls except
// NotInTheLibrary, and "no_MemoryExit" lacks MemoryExit as well.
std::string FakeLibrary(const std::string& variant) {
    platform::os::SetProgramFolder("");
    return platform::os::ProgramFolder() + "fake_memory/" + variant + "/Memory.so";
}

// The loop covers each index of the table, but the forwarders have to be called by name, so a new
// entry needs its own line here. The fake's calls answer 0 or 1, so 5, 6 and -7 can only come from
// the table.
void ExpectEveryAnswerMissing(const TestFace& face) {
    for (size_t i = 0; i < TestFace::kCount; ++i)
        EXPECT_FALSE(face.Has(static_cast<TestFace::Index>(i))) << i;
    face.FakeMemoryReset(0);  // nothing to call; must not crash
    EXPECT_EQ(face.FakeMemoryJournal(), nullptr);
    EXPECT_EQ(face.MemoryExit(), 5);
    EXPECT_EQ(face.InitMemDataStruct(1, 2, 3), 6);
    EXPECT_EQ(face.NotInTheLibrary(3), -7);
}

TEST(ModuleFaceTest, WithoutALibraryEveryForwarderGivesTheTablesAnswer) {
    TestFace face;
    ExpectEveryAnswerMissing(face);
    // An empty path and a path to no file must both fail and leave the face as usable as one that
    // was never loaded.
    for (const char* path : {"", "/nonexistent/Memory.so"}) {
        EXPECT_FALSE(face.Load(path)) << path;
        EXPECT_FALSE(face.Loaded()) << path;
        ExpectEveryAnswerMissing(face);
    }
}

TEST(ModuleFaceTest, ForwardsArgumentsAndAnswersOfTheEntryPointsThatExist) {
    TestFace face;
    ASSERT_TRUE(face.Load(FakeLibrary("all")));
    EXPECT_TRUE(face.Loaded());
    EXPECT_FALSE(face.Has(TestFace::kNotInTheLibrary));
    EXPECT_EQ(face.NotInTheLibrary(3), -7);
    // The reset sets the answer of the following calls and empties the journal, so each round
    // expects exactly two lines. Running with both 0 and 1 shows that the answer comes from the
    // library and is not a constant.
    for (BOOL answer : {0, 1}) {
        face.FakeMemoryReset(answer);
        EXPECT_EQ(face.MemoryExit(), answer);
        // Three different arguments, so a swapped order would show in the journal.
        EXPECT_EQ(face.InitMemDataStruct(4, 3084, 1024), answer);
        ASSERT_NE(face.FakeMemoryJournal(), nullptr);
        EXPECT_EQ(std::string(face.FakeMemoryJournal()), "MemoryExit\nInitMemDataStruct 4 3084 1024\n");
    }
}

TEST(ModuleFaceTest, AMissingEntryPointGivesItsAnswerAndTheOthersStillForward) {
    TestFace face;
    ASSERT_TRUE(face.Load(FakeLibrary("no_MemoryExit")));
    EXPECT_FALSE(face.Has(TestFace::kMemoryExit));
    EXPECT_TRUE(face.Has(TestFace::kInitMemDataStruct));
    face.FakeMemoryReset(1);
    EXPECT_EQ(face.MemoryExit(), 5);
    EXPECT_EQ(face.InitMemDataStruct(0, 0, 12), 1);
    // The journal has no MemoryExit line: the table's answer was given without a call into the
    // library.
    EXPECT_EQ(std::string(face.FakeMemoryJournal()), "InitMemDataStruct 0 0 12\n");
}

// Goes through the three ways to lose a library: loading another, a load that fails, and Unload. A
// pointer kept from the earlier library would still be called after any of them, so each must
// clear what was resolved. A failed load does not fall back to the library that was loaded before.
TEST(ModuleFaceTest, LoadingAgainDropsWhatTheLastLibraryResolved) {
    TestFace face;
    ASSERT_TRUE(face.Load(FakeLibrary("all")));
    ASSERT_TRUE(face.Has(TestFace::kMemoryExit));
    ASSERT_TRUE(face.Load(FakeLibrary("no_MemoryExit")));
    EXPECT_FALSE(face.Has(TestFace::kMemoryExit));
    EXPECT_EQ(face.MemoryExit(), 5);

    ASSERT_TRUE(face.Load(FakeLibrary("all")));
    EXPECT_FALSE(face.Load("/nonexistent/Memory.so"));
    ExpectEveryAnswerMissing(face);

    ASSERT_TRUE(face.Load(FakeLibrary("all")));
    face.Unload();
    ExpectEveryAnswerMissing(face);
}

}  // namespace
