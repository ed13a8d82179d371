/*
 * Checks how UI messages find the layout element bound to their id, and how script values are kept
 * by key. Each test binds or stores through the static UI calls, then judges by the return value
 * or by the journal lines that Take() hands out and clears, such as "msg @radio 5701 1 2
 * 4294967295". The state sits in two global tables, g_MsgElementTable and g_ScriptDataTable, so
 * some tests also look at their size and capacity.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/ui/ui_fixture.h"

namespace {

using platform::uiengine::ElementHandle;
using platform::uiengine::UIEngine;
using ::testing::ElementsAre;

class UIMessagesTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Drops the lines journalled while the fixture starts; they would otherwise turn up in a
        // test's first match.
        Take();
    }
    void TearDown() override {
        // The failing allocator installed by one test is global, so it has to be cleared here or
        // it would outlive that test.
        sorted_array_test::SetReallocFunction(nullptr);
        UITest::TearDown();
    }
    static ElementHandle Element(const char* name) { return UIEngine::Instance().ElementByName(name); }
};

TEST_F(UIMessagesTest, AMessageReachesTheElementRegisteredForIt) {
    ASSERT_EQ(UI::RegisteMsgElement(5701, Element("radio")), 1);
    EXPECT_EQ(UI::ViewSendMessage(5701, 1, 2, 0xFFFFFFFFu), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @radio 5701 1 2 4294967295"));
}

TEST_F(UIMessagesTest, ALaterRegistrationReplacesTheEarlierOneAndNullRemovesIt) {
    ASSERT_EQ(UI::RegisteMsgElement(9000, Element("sxm")), 1);
    ASSERT_EQ(UI::RegisteMsgElement(9000, Element("navi")), 1);
    EXPECT_EQ(UI::ViewSendMessage(9000, 0, 0, 0), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @navi 9000 0 0 0"));

    EXPECT_EQ(UI::RegisteMsgElement(9000, nullptr), 1);
    EXPECT_EQ(UI::ViewSendMessage(9000, 0, 0, 0), 0);
    EXPECT_TRUE(Take().empty());
    // The other registrations stay.
    EXPECT_EQ(UI::ViewSendMessage(kMsgVolume, 1, 5, 0), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @volume 10507 1 5 0"));
}

TEST_F(UIMessagesTest, RemovingAnUnregisteredIdChangesNothing) {
    // The byte count shows that removing an unknown id neither adds an empty record nor takes out
    // a neighbour.
    const uint32_t used = g_MsgElementTable.UsedBytes();
    EXPECT_EQ(UI::RegisteMsgElement(4242, nullptr), 1);
    EXPECT_EQ(g_MsgElementTable.UsedBytes(), used);
    EXPECT_EQ(UI::ViewSendMessage(kMsgBTIndicator, 3, 0, 0), 1);
    EXPECT_THAT(Take(), ElementsAre("msg @status 10506 3 0 0"));
}

TEST_F(UIMessagesTest, NothingIsSentWithoutElementOrManager) {
    EXPECT_EQ(UI::ViewSendMessage(1234, 1, 1, 1), 0);  // nobody registered
    g_pUI = nullptr;
    EXPECT_EQ(UI::ViewSendMessage(kMsgVolume, 1, 1, 1), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIMessagesTest, AnElementTheLayoutNoLongerHasGetsNothing) {
    ASSERT_EQ(UI::RegisteMsgElement(6000, Element("aux")), 1);
    UIEngine::Instance().Uninitialize();  // forgets every element
    ASSERT_TRUE(m_screen->Initialize());
    EXPECT_EQ(UI::ViewSendMessage(6000, 0, 0, 0), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIMessagesTest, IdsFarApartKeepTheirElements) {
    // The ids sit around the sign boundary: 0x80000001 - 1 is 0x80000000, negative as a signed
    // 32-bit number, so ordering by the sign of a difference would misplace them. All six are
    // bound before the first message is sent, so later insertions must leave earlier bindings
    // intact.
    const uint32_t ids[] = {1, 0x80000001u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0};
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (size_t i = 0; i < std::size(ids); ++i)
        ASSERT_EQ(UI::RegisteMsgElement(ids[i], Element(names[i])), 1);
    for (size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(UI::ViewSendMessage(ids[i], 0, 0, 0), 1);
        EXPECT_THAT(Take(),
                    ElementsAre("msg @" + std::string(names[i]) + " " + std::to_string(ids[i]) + " 0 0 0"));
    }
}

TEST_F(UIMessagesTest, SystemDataKeepsAValuePerKey) {
    EXPECT_EQ(UI::GetSystemData(7), 0u);  // absent reads as 0
    ASSERT_EQ(UI::SetSystemData(7, 70), 1);
    ASSERT_EQ(UI::SetSystemData(0x80000007u, 71), 1);  // 2^31 away
    ASSERT_EQ(UI::SetSystemData(0xFFFFFFFFu, 72), 1);
    EXPECT_EQ(UI::GetSystemData(7), 70u);
    EXPECT_EQ(UI::GetSystemData(0x80000007u), 71u);
    EXPECT_EQ(UI::GetSystemData(0xFFFFFFFFu), 72u);
    ASSERT_EQ(UI::SetSystemData(7, 0), 1);
    EXPECT_EQ(UI::GetSystemData(7), 0u);
    // Storing 0 keeps the record: keys 7, 0x80000007 and 0xFFFFFFFF still make 3.
    EXPECT_EQ(g_ScriptDataTable.Count(sizeof(ScriptDataRecord)), 3u);
}

TEST_F(UIMessagesTest, TheThirtyThirdValueGrowsTheStore) {
    for (uint32_t k = 0; k < 32; ++k) ASSERT_EQ(UI::SetSystemData(k * 1000, k), 1);
    EXPECT_EQ(g_ScriptDataTable.capacity, 256u);
    // The first 32 records fill 256 bytes at 8 bytes each, so key 5 is the one that doubles the
    // buffer. It falls between the existing keys 0 and 1000, and the old values are read back
    // after the move.
    ASSERT_EQ(UI::SetSystemData(5, 5), 1);
    EXPECT_EQ(g_ScriptDataTable.capacity, 512u);
    for (uint32_t k = 0; k < 32; ++k) EXPECT_EQ(UI::GetSystemData(k * 1000), k);
}

TEST_F(UIMessagesTest, WhenATableCannotGrowNothingIsStoredAndTheCallSaysSo) {
    for (uint32_t k = 0; k < 32; ++k) ASSERT_EQ(UI::SetSystemData(k, k + 100), 1);
    // Fill the element table to its first buffer as well.
    const uint32_t room = g_MsgElementTable.capacity / sizeof(MsgElementRecord);
    // Bindings made before this test already count, so the loop starts at their number and adds
    // just enough new ids to leave no free slot.
    for (uint32_t id = g_MsgElementTable.Count(sizeof(MsgElementRecord)); id < room; ++id) {
        ASSERT_EQ(UI::RegisteMsgElement(20000 + id, Element("filler")), 1);
    }
    sorted_array_test::SetReallocFunction([](void*, size_t) -> void* { return nullptr; });

    EXPECT_EQ(UI::SetSystemData(500, 1), 0);
    EXPECT_EQ(UI::GetSystemData(500), 0u);
    EXPECT_EQ(UI::SetSystemData(3, 7), 1);  // replacing needs no room
    EXPECT_EQ(UI::GetSystemData(3), 7u);

    EXPECT_EQ(UI::RegisteMsgElement(5555, Element("late")), 0);
    EXPECT_EQ(UI::ViewSendMessage(5555, 0, 0, 0), 0);
    EXPECT_EQ(UI::RegisteMsgElement(kMsgVolume, Element("other")), 1);  // replaced in place
}

}  // namespace
