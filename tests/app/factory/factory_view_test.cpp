// The factory page: the debug pages and their poll, the switches of the MCU's debug output, the
// version texts, the customer model and sale area with the settings reset, and the stored items.
#include "app/factory/factory_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/factory/factory_versions.h"
#include "platform/ini/ini_file.h"
#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine.h"
#include "protocol/store/data_manager.h"
#include "tests/app/settings/settings_page_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace settings_test;

constexpr uint8_t kDebugRequest = 27;
constexpr uint8_t kKeyRequest = 12;
constexpr uint8_t kSetSetting = 24;
// Bit 3 of the debug block's flags, set while a debug output runs. The TFT, DVD and key pages
// share this one bit, so it does not tell which of them is running.
constexpr uint32_t kPageActive = 1u << 3;
constexpr char16_t kSystemIni[] = u"\\FlashDisk\\TK58\\system.ini";

// Runs the real factory view inside a UI. What the view tells the layout is caught as text lines
// in m_lines, and what it asks of the MCU is fetched with Take(), so a test can check both
// directions separately.
class FactoryViewTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        m_screen.emplace(m_device->Path(), u"FactoryTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        // Only the factory page gets its real view. The other kinds are plain base views, which
        // keeps their behaviour out of these tests.
        m_ui = std::make_unique<UI>([](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Factory) return std::make_unique<FactoryView>();
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        auto& engine = platform::uiengine::UIEngine::Instance();
        // The engine is a singleton and outlives the test, while the sink holds this fixture's
        // address. TearDown therefore has to remove the sink first.
        engine.SetOutputSink([this](const std::string& line) { m_lines.push_back(line); });
        // All three message ids are tied to the same element, which is why the expected lines of
        // the poll test start with "msg @factory" whatever the page.
        for (uint32_t id : {kFactoryMsgTft, kFactoryMsgDvd, kFactoryMsgKey})
            ASSERT_EQ(UI::RegisteMsgElement(id, engine.ElementByName("factory")), 1);
    }
    void TearDown() override {
        platform::uiengine::UIEngine::Instance().SetOutputSink(nullptr);
        // The test owns the store through the global pointer. Deleting null does nothing, and
        // clearing the global keeps the base class's TearDown from meeting a dangling pointer.
        delete pDataManager;
        pDataManager = nullptr;
        platform::os::SetProgramFolder("");
        SettingsPageTest::TearDown();
    }

    FactoryView& View() { return *dynamic_cast<FactoryView*>(m_ui->m_pFactoryView); }
    MCU_DEBUG_BLOCK& Debug() { return Settings().McuDebug; }
    std::optional<int32_t> Factory(const char16_t* object, const char16_t* method, std::vector<ScriptValue> args) {
        return Call(object, method, std::move(args));
    }
    // An empty text is a valid answer for some indexes, so a failed call and a missing string get
    // texts of their own and cannot be mistaken for it.
    std::u16string Text(int32_t i) {
        ScriptObject* o = Object(u"FactoryVersion");
        ScriptValue arg = Int(i), result{0, 0};
        if (!o || !o->Invoke(u"GetVersionText", 1, &arg, &result)) return u"(failed)";
        EXPECT_EQ(result.type, ScriptValue::kString);
        return result.StringPointer() ? std::u16string(result.StringPointer()) : u"(no text)";
    }
    std::vector<std::string> TakeLines() {
        // The swap leaves m_lines empty, so each call returns just the lines written since the one
        // before.
        std::vector<std::string> out;
        out.swap(m_lines);
        return out;
    }
    // A settings file on the real store library, which the reset destroys.
    std::filesystem::path StoreWithFile() {
        // The program folder has to be set before the store is built, because the store library is
        // looked for there.
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        pDataManager = new CDataManager();
        const uint8_t block[4] = {1, 2, 3, 4};
        EXPECT_TRUE(pDataManager->SaveData(3, 2060, sizeof block, block));
        // If the path cannot be resolved, the empty path makes the existence check below fail
        // instead of ending the test with an exception.
        const std::filesystem::path file = platform::os::ResolveDevicePath(u"\\Data\\TK58\\Local.Dat").value_or("");
        EXPECT_TRUE(std::filesystem::exists(file));
        return file;
    }
    // The default of -1 keeps a key that was never written apart from a stored 0.
    int Ini(const char16_t* key) { return platform::ini::ReadPrivateInt(u"CustomerModel", key, -1, kSystemIni); }

    std::vector<std::string> m_lines;
};

TEST_F(FactoryViewTest, LeavingAPageEndsItsDebugOutputOnce) {
    // The end request follows from the page that is left, not from the one entered: leaving 3
    // sends type 1, leaving 4 sends type 2 and leaving 5 sends type 0. Nothing goes out if the
    // page stays the same, if no output runs, or if the old page has no debug output.
    const struct {
        const char* what;
        uint32_t from, to;
        bool active;
        std::vector<Request> sent;
    } cases[] = {
        {"same page", 3, 3, true, {}},
        {"TFT page", 3, 0, true, {{kDebugRequest, {1, 0, 0, 1}}}},
        {"DVD page", 4, 5, true, {{kDebugRequest, {2, 0, 1, 0}}}},
        {"key page", 5, 3, true, {{kDebugRequest, {0, 0, 0, 0}}}},
        {"nothing runs", 3, 4, false, {}},
        {"no page of its own", 0, 3, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have left the active bit set. With it cleared, moving to the start
        // page has no output to end, and the bit is set only once that page is in place.
        Debug().dwFlags = 0;
        FactoryView::SetCurrentPage(c.from);
        if (c.active) Debug().dwFlags |= kPageActive;
        // Throws away requests from the preparation, so that the comparison below sees only those
        // of the script call.
        Take();
        EXPECT_EQ(Factory(u"FactoryView", u"SetCurrentPage", {Int(static_cast<int32_t>(c.to))}), 0);
        EXPECT_EQ(Take(), c.sent);
        EXPECT_EQ(FactoryView::Page(), c.to);
        // The same-page row is left out because no output was ended there, so the bit need not be
        // clear.
        if (c.from != c.to) {
            EXPECT_EQ(Debug().dwFlags & kPageActive, 0u);
        }
        FactoryView::SetCurrentPage(c.to);
        EXPECT_TRUE(Take().empty()) << "once";
    }
    FactoryView::SetCurrentPage(kFactoryPageDvd);
    Debug().dwFlags |= kPageActive;
    // Closing the view counts as leaving the page: it sends the DVD page's end request and forgets
    // the page. Opening it again starts at page 0, not at the page shown before.
    View().CloseView();
    EXPECT_EQ(Take(), (std::vector<Request>{{kDebugRequest, {2, 0, 1, 0}}}));
    EXPECT_EQ(FactoryView::Page(), kFactoryNoPage);
    View().OpenView();
    EXPECT_EQ(FactoryView::Page(), 0u);
}

TEST_F(FactoryViewTest, PollHandsTheNewDataOfThePageShownToTheLayout) {
    const struct {
        uint32_t page;
        std::vector<std::string> lines;
    } cases[] = {
        {kFactoryPageTft,
         {"msg @factory 8712 2 4882 0", "msg @factory 8712 3 20 0", "msg @factory 8712 4 21 0",
          "msg @factory 8712 5 22 0", "msg @factory 8712 6 23 0", "msg @factory 8712 7 1 0",
          "msg @factory 8712 8 0 0", "msg @factory 8712 9 1 0"}},
        {kFactoryPageDvd, {"msg @factory 8713 2 6424 0"}},
        {kFactoryPageKeys, {"msg @factory 8714 1 10 0", "msg @factory 8714 3 13 0"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        FactoryView::SetCurrentPage(c.page);
        // Byte i holds 10 + i, so each expected number names its source. For the TFT page 20 is
        // byte 10, and 4882 is 19 * 256 + 18, that is bytes 8 and 9 with the low byte first. For
        // the DVD page 6424 is 25 * 256 + 24, from bytes 14 and 15.
        for (uint8_t i = 0; i < 16; ++i) Debug().abyData[i] = static_cast<uint8_t>(10 + i);
        // The low bits 0b101 come back as the last three TFT lines: bit 0 gives 1, bit 1 gives 0
        // and bit 2 gives 1.
        Debug().dwFlags = kDebugNewData | kPageActive | 0b101;
        View().UpdateView();
        EXPECT_EQ(TakeLines(), c.lines);
        EXPECT_EQ(Debug().dwFlags, kPageActive | 0b101u) << "new-data bit taken";
        // The poll takes the new-data bit even on page 0, which reports nothing, so old data is
        // not shown later when another page opens.
        View().UpdateView();
        EXPECT_TRUE(TakeLines().empty());
    }
}

TEST_F(FactoryViewTest, DebugSwitchesStartEndAndRefreshTheirType) {
    // The rows share one state and depend on their order: key item 1 sends nothing and stays
    // active only because the row before started the output, and the last row stays inactive
    // because the row before ended it. For item 0, the values 0 and 2 both leave the output
    // running and 1 ends it.
    const struct {
        const char16_t* object;
        const char16_t* method;
        int32_t i, value;
        std::vector<Request> sent;
        bool activeAfter;
    } cases[] = {
        {u"FactoryTFT", u"SetTFTSeleted", 0, 0, {{kDebugRequest, {1, 0, 1, 0}}}, true},
        {u"FactoryTFT", u"SetTFTSeleted", 0, 2, {{kDebugRequest, {1, 0, 1, 0}}}, true},
        {u"FactoryTFT", u"SetTFTSeleted", 0, 1, {{kDebugRequest, {1, 0, 0, 0}}}, false},
        {u"FactoryTFT", u"SetTFTSeleted", 1, 0, {{kDebugRequest, {1, 0, 0, 1}}}, false},
        {u"FactoryDVD", u"SetDVDSeleted", 0, 0, {{kDebugRequest, {2, 1, 0, 0}}}, true},
        {u"FactoryDVD", u"SetDVDSeleted", 1, 2, {{kDebugRequest, {2, 1, 1, 0}}}, true},
        {u"FactoryDVD", u"SetDVDSeleted", 0, 1, {{kDebugRequest, {2, 0, 0, 0}}}, false},
        {u"FactoryKey", u"SetKeySeleted", 0, 2, {{kDebugRequest, {0, 1, 0, 0}}}, true},
        {u"FactoryKey", u"SetKeySeleted", 1, 0, {}, true},
        {u"FactoryKey", u"SetKeySeleted", 0, 1, {{kDebugRequest, {0, 0, 0, 0}}}, false},
        {u"FactoryTFT", u"SetTFTSeleted", 2, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.method) + " " + std::to_string(c.i) + " " + std::to_string(c.value));
        // The setter answers 1 even for rows that send nothing, so its return value does not tell
        // whether a request went out.
        EXPECT_EQ(Factory(c.object, c.method, {Int(c.i), Int(c.value)}), 1);
        EXPECT_EQ(Take(), c.sent);
        EXPECT_EQ((Debug().dwFlags & kPageActive) != 0, c.activeAfter);
        const std::u16string object = c.object;
        const char16_t* getter = object == u"FactoryTFT"   ? u"GetTFTSeleted"
                                 : object == u"FactoryDVD" ? u"GetDVDSeleted"
                                                           : u"GetKeySeleted";
        // The getters answer the other way round from the flag: 0 while the output runs and 1
        // while it does not, matching the setter's values for start and end.
        EXPECT_EQ(Factory(c.object, getter, {Int(0)}), c.activeAfter ? 0 : 1);
    }
    EXPECT_EQ(Factory(u"FactoryDVD", u"GetDVDSeleted", {Int(0)}), 1);
    // Setting the bit directly shows that the getters read the flag itself and do not remember the
    // last switch. One bit changes the answer of both the DVD and the key object.
    Debug().dwFlags |= kPageActive;
    EXPECT_EQ(Factory(u"FactoryDVD", u"GetDVDSeleted", {Int(0)}), 0);
    EXPECT_EQ(Factory(u"FactoryKey", u"GetKeySeleted", {Int(1)}), 0);
}

TEST_F(FactoryViewTest, VersionTextsStayInsideTheirFields) {
    SYSTEM_SETTINGS& s = Settings();
    // The fields are filled to their last byte without a closing zero, each with its own letter. A
    // read that runs past its field would bring a foreign letter into the text.
    std::memset(s.szMcuText1, 'a', sizeof s.szMcuText1);
    std::memset(s.szMcuText2, 'b', sizeof s.szMcuText2);
    std::memset(s.szMcuText4, 'd', sizeof s.szMcuText4);
    std::memset(s.szMcuText3, 'c', sizeof s.szMcuText3);
    std::memset(s.szMcuText5, 'e', sizeof s.szMcuText5);
    std::memset(s.szMcuText6, 'f', sizeof s.szMcuText6);
    std::memset(s.szMpegText1, 'g', sizeof s.szMpegText1);
    std::memset(s.abySpare2, 'x', sizeof s.abySpare2);
    // The two letters behind the zero must not show up: the text of index 3 ends with "V2".
    std::memcpy(s.szMpegText2, "V2\0zz", 5);
    s.szMcuText4[3] = 0;
    s.szMcuText6[0] = static_cast<char>(0xE9);  // é in the default code page

    EXPECT_EQ(Text(0), std::u16string(16, u'c'));
    EXPECT_EQ(Text(1), u"ddd") << "up to the first zero";
    // Two fields are joined with a space, and each is limited by its own size: 8 letters from the
    // first and 16 from the second.
    EXPECT_EQ(Text(2), std::u16string(8, u'a') + u" " + std::u16string(16, u'b'));
    EXPECT_EQ(Text(3), std::u16string(9, u'g') + u" V2");
    // The byte 0xE9 has to go through the code page. Widening a signed char directly would give
    // 0xFFE9 instead of 0x00E9.
    EXPECT_EQ(Text(4), u"\u00e9" + std::u16string(7, u'f'));
    EXPECT_EQ(Text(6), u"1.07.1.35  2014-4-22");
    EXPECT_EQ(Text(8), u"1") << "the touch keys' firmware in decimal";
    EXPECT_FALSE(Text(7).empty());
    // Numbers without a text, negative ones included, still succeed and give an empty string.
    EXPECT_EQ(Text(10), u"");
    EXPECT_EQ(Text(-1), u"");
    for (uint32_t i = 0; i < kFactoryVersionCount; ++i) EXPECT_LE(FactoryVersionText(i).size(), 260u) << i;
}

TEST_F(FactoryViewTest, SaleAreaRebuildsTheSettingsOnlyWhenTheFileWentAway) {
    const auto file = StoreWithFile();
    // Item 6 is the sale area. The value reaches the ini and the root object, the settings file is
    // destroyed, and only then is the MCU asked to restore its own settings.
    EXPECT_EQ(Factory(u"FactorySystem", u"SetSystemSeleted", {Int(6), Int(4)}), 1);
    EXPECT_EQ(Ini(u"Area"), 4);
    EXPECT_EQ(m_root->m_byArea, 4);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Take(), (std::vector<Request>{{kKeyRequest, {164, 1, 0, 0, 0}}}));
    EXPECT_EQ(Factory(u"FactorySystem", u"GetSystemSeleted", {Int(6)}), 4);

    EXPECT_EQ(Factory(u"FactorySystem", u"SetSystemSeleted", {Int(5), Int(2)}), 1);
    EXPECT_EQ(Ini(u"Module"), 2);
    EXPECT_EQ(Factory(u"FactorySystem", u"GetSystemSeleted", {Int(5)}), 2);
    EXPECT_TRUE(Take().empty()) << "the model only writes the ini";

    // Without the store library the destroy fails: the MCU is not asked to restore anything.
    test_support::TempFolder empty("nostore");
    delete pDataManager;
    platform::os::SetProgramFolder(empty.Path());
    // The new store is built while the program folder holds no library. Changing the folder alone
    // would leave the earlier object in use.
    pDataManager = new CDataManager();
    EXPECT_EQ(Factory(u"FactorySystem", u"SetSystemSeleted", {Int(6), Int(3)}), 1);
    // The area is written although the destroy failed, and the script call still answers 1. Only
    // the request to the MCU depends on the file being gone.
    EXPECT_EQ(Ini(u"Area"), 3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Factory(u"FactoryVersion", u"SetVersionSeleted", {Int(0), Int(0)}), 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FactoryViewTest, VersionResetDestroysTheFileForValueZeroOnly) {
    const auto file = StoreWithFile();
    // Value 1 goes first because the file no longer exists after value 0, and there would be
    // nothing left to show that 1 spares it.
    EXPECT_EQ(Factory(u"FactoryVersion", u"SetVersionSeleted", {Int(3), Int(1)}), 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Factory(u"FactoryVersion", u"SetVersionSeleted", {Int(3), Int(0)}), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Take(), (std::vector<Request>{{kKeyRequest, {164, 1, 0, 0, 0}}}));
    EXPECT_EQ(Factory(u"FactoryVersion", u"GetVersionSeleted", {Int(3)}), 0);
}

TEST_F(FactoryViewTest, ItemsKeepWhatTheirGroupCarries) {
    // The value read back can be smaller than the one set, since an item keeps only its own bits:
    // 0x25 comes back as 5 and 0x3A as 0x0A (four bits), 7 as 3 and 6 as 2 (two bits). Items that
    // are not kept send nothing.
    const struct {
        const char16_t* object;
        const char16_t* set;
        const char16_t* get;
        int32_t item, value, answer, read;
        std::vector<Request> sent;
    } cases[] = {
        {u"FactoryRadio", u"SetRadioSeleted", u"GetRadioSeleted", 0, 0x25, 1, 5, {{kSetSetting, {}}}},
        {u"FactoryRadio", u"SetRadioSeleted", u"GetRadioSeleted", 1, 7, 1, 3, {{kSetSetting, {}}}},
        {u"FactoryRadio", u"SetRadioSeleted", u"GetRadioSeleted", 2, 6, 1, 2, {{kSetSetting, {}}}},
        {u"FactoryRadio", u"SetRadioSeleted", u"GetRadioSeleted", 3, 6, 1, 0, {}},
        {u"FactoryRadio", u"SetRadioNumber", u"GetRadioNumber", 4, 200, 1, 200, {{kSetSetting, {}}}},
        {u"FactoryRadio", u"SetRadioNumber", u"GetRadioNumber", 7, 1, 0, 0, {}},
        {u"FactorySystem", u"SetSystemSeleted", u"GetSystemSeleted", 1, 9, 1, 9, {{kSetSetting, {}}}},
        {u"FactorySystem", u"SetSystemSeleted", u"GetSystemSeleted", 2, 0, 1, 0, {{kSetSetting, {}}}},
        {u"FactorySystem", u"SetSystemSeleted", u"GetSystemSeleted", 3, 1, 1, 1, {{kSetSetting, {}}}},
        {u"FactorySystem", u"SetSystemSeleted", u"GetSystemSeleted", 7, 5, 1, 1, {}},
        {u"FactorySystem", u"SetSystemNumber", u"GetSystemNumber", 0, 0x3A, 1, 0x0A, {{kSetSetting, {}}}},
        {u"FactorySystem", u"SetSystemNumber", u"GetSystemNumber", 1, 3, 1, 0, {}},
    };
    // One entry per row of the table above, in the same order, compared with the first data byte
    // of the request. Rows that send nothing hold a filler 0, but the eleventh row,
    // SetSystemNumber with item 0, really sends group 0.
    const uint8_t groups[] = {5, 5, 6, 0, 5, 0, 3, 7, 4, 0, 0, 0};
    size_t row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.set) + " " + std::to_string(c.item));
        EXPECT_EQ(Factory(c.object, c.set, {Int(c.item), Int(c.value)}), c.answer);
        EXPECT_EQ(Factory(c.object, c.get, {Int(c.item)}), c.read);
        const auto sent = Take();
        // Only the number of requests is taken from the table, whose requests have no data bytes.
        // The command and the group are checked below.
        ASSERT_EQ(sent.size(), c.sent.size()) << Describe(sent);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].cmd, kSetSetting);
            EXPECT_EQ(sent[0].data[0], groups[row]);
        }
        // Counts rows without a request as well, otherwise the groups would slip against the
        // table.
        ++row;
    }
    // Reads the stored field and not the getter's answer, which shows that 0x25 was already cut to
    // 5 when it was stored.
    EXPECT_EQ(Settings().byRadioArea, 5) << "four bits";
    EXPECT_EQ(Settings().dwVideoOptions & 0x04u, 0x04u) << "item 2 is bit 2 inverted";
    EXPECT_EQ(Settings().dwFactoryOptions & 0x02u, 0u);
}

}  // namespace
