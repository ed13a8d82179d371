// The script object "TvView": argument counts, index bounds of the channel lists, the two list
// rules, and the frames its commands queue.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "platform/os/utf16.h"
#include "tests/views/tv/tv_view_fixture.h"

namespace {

ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

// The calls go through the script object by method name, as a script would make them, so name
// lookup and argument checks are covered along with the command itself. CallInt and CallText build
// on Call, and Sent shows what the command queued since the last look.
class TvViewScriptTest : public TvViewFixture {
protected:
    void SetUp() override {
        TvViewFixture::SetUp();
        // The object is found by its name and not by its position in the registry. A fatal failure
        // in SetUp keeps the test body from running, so the tests may use m_object without a
        // check.
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
            if (platform::os::StrCmp(object->Name(), u"TvView") == 0) m_object = object;
        }
        ASSERT_NE(m_object, nullptr);
    }
    // An empty optional means that Invoke reported failure. That keeps a refused call apart from
    // one that succeeded and answered 0.
    std::optional<ScriptValue> Call(const char16_t* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        if (!m_object->Invoke(name, static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // An empty optional equals no number, so EXPECT_EQ(CallInt(...), 0) also fails when the call
    // itself is refused.
    std::optional<int32_t> CallInt(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto result = Call(name, std::move(args));
        if (!result) return std::nullopt;
        // This is EXPECT and not ASSERT because the ASSERT macros return without a value, which
        // does not compile in a function that returns one.
        EXPECT_EQ(result->type, ScriptValue::kInteger) << platform::os::ToUtf8(name);
        return result->IntegerBits();
    }
    // The text answered; "(null)" for a null string, "(failed)" when the call failed.
    std::string CallText(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto result = Call(name, std::move(args));
        if (!result) return "(failed)";
        EXPECT_EQ(result->type, ScriptValue::kString);
        const char16_t* text = result->StringPointer();
        return text ? platform::os::ToUtf8(text) : "(null)";
    }
    // Frames left as "kind code data..." in hex after the code.
    std::vector<std::string> Sent() {
        // Byte 1 holds the kind, byte 2 the code, byte 3 the data length, and the data starts at
        // byte 4. Code and data are printed in decimal: kind 0x88, code 0x20, length 2 and data 3,
        // 4 give "88 32 3 4". A second call lists only frames queued since the first.
        std::vector<std::string> out;
        for (const Bytes& f : Frames()) {
            // A kind other than 0x88 is printed as 89. A frame shorter than four bytes makes at()
            // throw, which fails the test.
            std::string line = std::to_string(f.at(1) == 0x88 ? 88 : 89) + " " + std::to_string(f.at(2));
            // The loop ends at the stated data length or at the end of the frame, whichever comes
            // first, so bytes after the data are not printed.
            for (size_t i = 4; i < 4u + f.at(3) && i < f.size(); ++i) line += " " + std::to_string(f[i]);
            out.push_back(line);
        }
        return out;
    }
    ScriptObject* m_object = nullptr;
};

TEST_F(TvViewScriptTest, EveryMethodRefusesAnotherArgumentCount) {
    struct Case {
        const char16_t* name;
        // The count the method accepts. The test calls with one more and, where the count is above
        // 0, with one fewer; the accepted count itself is not tried here.
        size_t argc;
    } cases[] = {
        {u"GetCurrChannelName", 1},   {u"GetCurrChannelProm", 0}, {u"GetAllListTotal", 0},
        {u"GetFavListTotal", 0},      {u"GetChannelName", 2},     {u"GetChannelFavStatus", 1},
        {u"SelectChannel", 3},        {u"DeleteChannel", 1},      {u"AddChntoFavList", 1},
        {u"RemoveChnformFavList", 1}, {u"SearchChannel", 1},      {u"GetCurrChannelNum", 1},
        {u"ChannelScan", 0},          {u"ScanOperate", 1},        {u"SetListFlag", 1},
        {u"GetListFlag", 0},          {u"SetChannelType", 1},     {u"GetChannelType", 0},
        {u"GetCountryName", 1},       {u"GetCountryTotal", 0},    {u"SetCountry", 1},
        {u"GetScanStep", 0},          {u"StartScan", 0},          {u"StopScan", 0},
        {u"GetScanChannelNum", 0},    {u"GetAudio", 0},           {u"GetSubTitle", 0},
        {u"GetSearchMode", 0},        {u"GetCountryVal", 0},      {u"GetScanTotal", 0},
        {u"ChangeChannel", 1},        {u"ChangeLanguage", 1},     {u"EPGControl", 1},
        {u"ChangeMode", 0},           {u"OpenChannelList", 0},    {u"GetSignalStatus", 0},
        {u"GetModuleType", 0},
    };
    // Ties the table to 37 rows, so a row lost or added by accident stops the build. Change the
    // number together with the table.
    static_assert(std::size(cases) == 37);
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.name));
        // Passes only when the optional is empty. A method that ran and answered 0 would still
        // count as a failure here.
        EXPECT_FALSE(Call(c.name, std::vector<ScriptValue>(c.argc + 1, Int(0))));
        if (c.argc > 0) {
            EXPECT_FALSE(Call(c.name, std::vector<ScriptValue>(c.argc - 1, Int(0))));
        }
    }
    EXPECT_TRUE(Sent().empty()) << "a refused call does nothing";
}

// Unlike a wrong argument count, a bad index does not fail the call: it succeeds and gives the
// method's negative answer, or a null string for a name.
TEST_F(TvViewScriptTest, IndexesPastTheStoredListAreRefusedAndSendNothing) {
    Lists({11, 12, 13}, {12});
    // The first list has three entries and the favourites one, so 3 and 1 are the first indexes
    // past the end. The larger values catch an index cut to a byte: 256 would become 0 and 300
    // would become 44.
    struct Case {
        const char16_t* name;
        std::vector<ScriptValue> args;
        // GetChannelFavStatus answers 1 for a channel that is not a favourite, so a bad index
        // gives 1 there and 0 for the other methods.
        int32_t answer;
    } cases[] = {
        {u"GetChannelFavStatus", {Int(3)}, 1},
        {u"GetChannelFavStatus", {Int(-1)}, 1},
        {u"GetChannelFavStatus", {Int(300)}, 1},
        {u"SelectChannel", {Int(0), Int(3), Int(1)}, 0},
        {u"SelectChannel", {Int(1), Int(1), Int(1)}, 0},  // one favourite only
        {u"SelectChannel", {Int(0), Int(256), Int(1)}, 0},
        {u"DeleteChannel", {Int(3)}, 0},
        {u"AddChntoFavList", {Int(3)}, 0},
        {u"RemoveChnformFavList", {Int(999)}, 0},
        {u"SearchChannel", {Int(3)}, 0},  // the list's size itself
    };
    for (const auto& c : cases) {
        // With several arguments the index is the second one, after the list number, so that is
        // the one shown in the trace.
        SCOPED_TRACE(platform::os::ToUtf8(c.name) + " " +
                     std::to_string(c.args.size() > 1 ? c.args[1].IntegerBits() : c.args[0].IntegerBits()));
        EXPECT_EQ(CallInt(c.name, c.args), c.answer);
    }
    EXPECT_EQ(CallText(u"GetChannelName", {Int(0), Int(3)}), "(null)");
    EXPECT_EQ(CallText(u"GetChannelName", {Int(1), Int(1)}), "(null)");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TvViewScriptTest, TheListRulesOfFavouritesAndTheCurrentChannel) {
    EXPECT_EQ(CallInt(u"GetChannelFavStatus", {Int(0)}), 1) << "empty favourites";
    // Both lists hold a duplicate on purpose: 12 stands at indexes 1 and 3 of the full list, and
    // 13 at 0 and 2 of the favourites. Only duplicates can tell a first-match search from a
    // last-match search.
    Lists({11, 12, 13, 12}, {13, 11, 13});
    Data().m_dwCurChannelNo = 12;
    // Index 0 is channel 11, which is a favourite, and 0 means yes. Index 1 is channel 12, which
    // is not, and gives 1.
    EXPECT_EQ(CallInt(u"GetChannelFavStatus", {Int(0)}), 0);
    EXPECT_EQ(CallInt(u"GetChannelFavStatus", {Int(1)}), 1);
    EXPECT_EQ(CallInt(u"GetCurrChannelNum", {Int(0)}), 3) << "the last match";
    // -2 is the answer for a current channel that is not in the list asked for; 12 is not among
    // the favourites.
    EXPECT_EQ(CallInt(u"GetCurrChannelNum", {Int(1)}), -2);
    Data().m_dwCurChannelNo = 13;
    EXPECT_EQ(CallInt(u"GetCurrChannelNum", {Int(1)}), 2);
    EXPECT_EQ(Data().CheckCHInFavList(), 0) << "the first match";
    // Entries past the stored total are not searched.
    Data().m_adwScanLCN[4] = 99;
    // The lists hold four entries, so slot 4 is the first one past the total. A search that ran
    // over the whole array would find 99 there and answer 4 instead of -2.
    Data().m_dwCurChannelNo = 99;
    EXPECT_EQ(CallInt(u"GetCurrChannelNum", {Int(0)}), -2);
    Lists({}, {});
    EXPECT_EQ(CallInt(u"GetCurrChannelNum", {Int(0)}), -2);
}

TEST_F(TvViewScriptTest, CommandsQueueTheirFrames) {
    Lists({0x0102, 0x0203, 0x0304}, {0x0203});
    // The answer is the channel number found at the index, and the frame carries it high byte
    // first: 0x0304 goes out as 3 4.
    EXPECT_EQ(CallInt(u"SelectChannel", {Int(0), Int(2), Int(1)}), 0x0304);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 32 3 4"}));
    EXPECT_EQ(View().m_nLastIndex, 2);
    EXPECT_EQ(CallInt(u"SelectChannel", {Int(1), Int(0), Int(1)}), 0x0203);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 32 2 3"}));
    // Deleting a favourite takes it out of the favourites first.
    Data().m_dwDeleteReply = 0x0203;
    // The index counts in the full list, where 1 is 0x0203. The answer comes from the reply stored
    // before the call, so the test sets it first; the frames are queued whatever that reply says.
    EXPECT_EQ(CallInt(u"DeleteChannel", {Int(1)}), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 83 2 3", "89 86", "88 64 2 3", "89 85 1"}));
    Data().m_dwDeleteReply = kDvbtNoAnswer;
    // Channel 0x0102 is not a favourite, so the frames that remove a favourite are absent.
    EXPECT_EQ(CallInt(u"DeleteChannel", {Int(0)}), 0) << "the module's previous answer";
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 64 1 2", "89 85 1"}));
    Data().m_dwFavAddReply = 5;
    // Index 2 still finds 0x0304 after two deletions, so the commands leave the stored lists as
    // they were.
    EXPECT_EQ(CallInt(u"AddChntoFavList", {Int(2)}), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 80 3 4", "89 86"}));
    // SearchChannel selects in the list of the channel type.
    EXPECT_EQ(CallInt(u"SetChannelType", {Int(1)}), 1);
    // With channel type 1 the index counts in the favourites. They hold one entry, so index 1 is
    // refused and index 0 selects 0x0203.
    EXPECT_EQ(CallInt(u"SearchChannel", {Int(1)}), 0);
    EXPECT_EQ(CallInt(u"SearchChannel", {Int(0)}), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 32 2 3"}));
    EXPECT_EQ(CallInt(u"ChangeChannel", {Int(1)}), 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"88 33 1", "89 32", "89 20", "89 23"}));
    // A value of 2 is still answered with 1, but it queues nothing.
    EXPECT_EQ(CallInt(u"ChangeChannel", {Int(2)}), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TvViewScriptTest, EpgCommandsSendTheirRemoteKeys) {
    ASSERT_NE(m_root->m_pTWCtrl, nullptr);
    // Commands 1 and 2 send the same key, follow it with three requests and clear the EPG status.
    // Command 8 sends nothing and still answers 1. 0x107 is cut to its low byte 7 and so matches
    // the row for 7.
    struct Case {
        int command;
        std::vector<std::string> frames;
    } cases[] = {
        {0, {"88 0 33"}},
        {1, {"88 0 24", "89 32", "89 20", "89 23"}},
        {2, {"88 0 24", "89 32", "89 20", "89 23"}},
        {3, {"88 0 12"}},
        {4, {"88 0 13"}},
        {5, {"88 0 15"}},
        {6, {"88 0 14"}},
        {7, {"88 0 33"}},
        {8, {}},
        {0x107, {"88 0 33"}},  // the low byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Set again for each row, because commands 1 and 2 clear it and the next row would
        // otherwise start from 0.
        Data().SetEPGStatus(1);
        EXPECT_EQ(CallInt(u"EPGControl", {Int(c.command)}), 1);
        EXPECT_EQ(Sent(), c.frames);
        EXPECT_EQ(Data().GetEPGStatus(), (c.command == 1 || c.command == 2) ? 0 : 1);
    }
}

TEST_F(TvViewScriptTest, ListFlagDisplayAndOpeningTheList) {
    EXPECT_EQ(CallInt(u"SetListFlag", {Int(1)}), 1);
    EXPECT_EQ(Data().m_byDisplayStatus, 1);
    EXPECT_EQ(CallInt(u"GetListFlag"), 1);
    EXPECT_EQ(CallInt(u"SetListFlag", {Int(0)}), 1);
    EXPECT_EQ(Data().m_byDisplayStatus, 0) << "no signal";
    EXPECT_EQ(Data().GetDvbtFlag(5), 1);
    // An incomplete list asks for it again instead of opening.
    Data().m_byScanCount = 4;
    Lists({1, 2}, {});
    EXPECT_EQ(CallInt(u"OpenChannelList"), 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"89 85 1"}));
    Lists({1, 2, 3, 4}, {});
    // SetListFlag has already raised flag 5, so it is lowered here to show that OpenChannelList
    // raises it itself.
    Data().SetDvbtFlag(5, 0);
    EXPECT_EQ(CallInt(u"OpenChannelList"), 1);
    EXPECT_EQ(Data().m_byDisplayStatus, 1);
    EXPECT_EQ(Data().GetDvbtFlag(5), 1);
}

TEST_F(TvViewScriptTest, NamesComeFromTheTextTable) {
    EXPECT_EQ(CallInt(u"GetCountryTotal"), 15);
    EXPECT_EQ(CallText(u"GetCountryName", {Int(1)}), "Germany");
    EXPECT_EQ(CallText(u"GetCountryName", {Int(15)}), "");
    Data().SetSearchMode(1);
    EXPECT_EQ(CallText(u"GetSearchMode"), "Favorite");
    EXPECT_EQ(CallInt(u"GetScanTotal"), 0);
    EXPECT_EQ(CallInt(u"GetModuleType"), 0);
    // The module type turns from 0 to 1 once module is 2 and area is 4. Both are set together, so
    // the test does not tell their effects apart.
    m_root->m_byModule = 2;
    m_root->m_byArea = 4;
    EXPECT_EQ(CallInt(u"GetModuleType"), 1);
}

}  // namespace
