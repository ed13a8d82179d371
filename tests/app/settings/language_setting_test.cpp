/*
 * Calls the script object LanguageSetting by name and checks its answers against the language list
 * that SetupView shares. MakeView sets a module and area on the root and builds a view, which
 * publishes the matching list. Get then turns a stored code into a list position, and Set turns a
 * position into a stored code and queues settings group 0 for the MCU. The list is shared state
 * outside the fixture, so it must be in place before a call and is withdrawn in TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup/setup_languages.h"
#include "app/setup/setup_view.h"
#include "osd/manager/draw_control.h"
#include "platform/uiengine/ui_engine.h"
#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

// A code holds its first letter in the high byte and its second in the low byte, so 'e', 'n' gives
// 0x656E. It fits in 16 bits, so the casts to uint16_t further down lose nothing.
constexpr uint32_t kEn = LanguageCode('e', 'n');
constexpr uint32_t kDe = LanguageCode('d', 'e');
constexpr uint32_t kFr = LanguageCode('f', 'r');
constexpr uint32_t kEs = LanguageCode('e', 's');

// Builds the payload expected in a group 0 request: the group number, then the bytes PackGroup
// writes behind it. The buffer has one byte more than the largest group for that number, and the
// result is cut to the length really packed.
std::vector<uint8_t> Group0(const SYSTEM_SETTINGS& s) {
    uint8_t bytes[settings_layout::kMaxGroupBytes + 1] = {0};
    const size_t n = settings_layout::PackGroup(s, 0, bytes + 1);
    return std::vector<uint8_t>(bytes, bytes + 1 + n);
}

class LanguageSettingTest : public SettingsPageTest {
protected:
    // One test shares a vector that lives on its own stack, so the pointer has to be cleared here
    // or the next test could read a dead list. The view goes before the base class drops the root.
    void TearDown() override {
        m_view.reset();
        SetupView::ShareLanguageCodes(nullptr);
        SettingsPageTest::TearDown();
    }
    // Module and area are set first because the list is chosen while the view is being built. On a
    // repeated call the new view is constructed before the old one is destroyed.
    void MakeView(uint8_t module, uint8_t area) {
        m_root->m_byModule = module;
        m_root->m_byArea = area;
        m_view = std::make_unique<SetupView>();
    }
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"LanguageSetting", u"GetLanguageSeleted", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t index) {
        return Call(u"LanguageSetting", u"SetLanguageSeleted", {Int(item), Int(index)});
    }

    std::unique_ptr<SetupView> m_view;
};

TEST_F(LanguageSettingTest, EachModelAndAreaOffersItsList) {
    struct Case {
        uint8_t module;
        uint8_t area;
        const char* letters;
    };
    // The letters are the expected codes run together, two per language, so "enfres" means en, fr,
    // es in that order. Pairs such as module 0 with area 2, or module 4 with area 1, have no list
    // and give an empty one.
    const Case cases[] = {
        {0, 1, "endefritesnlsvplelcs"},
        {0, 3, "en"},
        {1, 0, "enfres"},
        {3, 0, "enfres"},
        {2, 1, "endefritesnlsvplelcs"},
        {1, 2, "eninmsth"},
        {2, 3, "en"},
        {3, 4, "enjafres"},
        {0, 0, ""},
        {0, 2, ""},
        {4, 1, ""},
        {1, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + "/" + std::to_string(c.area));
        MakeView(c.module, c.area);
        std::string letters;
        for (uint32_t code : SetupView::LanguageCodes()) {
            letters += static_cast<char>(code >> 8);
            letters += static_cast<char>(code & 0xFF);
        }
        EXPECT_EQ(letters, c.letters);
        // This stops the test on a size mismatch, because the loop below uses one index for both
        // containers.
        ASSERT_EQ(m_view->Entries().size(), SetupView::LanguageCodes().size());
        for (size_t i = 0; i < m_view->Entries().size(); ++i) {
            EXPECT_EQ(m_view->Entries()[i].position, i);
            EXPECT_EQ(m_view->Entries()[i].code, SetupView::LanguageCodes()[i]);
        }
        // The last language of the list is found at its position.
        if (!SetupView::LanguageCodes().empty()) {
            // With the ten-language list the last code, cs, must answer 9. A list holding only en
            // answers 0, which is also the answer for a code not found, so the longer lists are
            // what prove the search.
            Settings().wOsdLanguage = static_cast<uint16_t>(SetupView::LanguageCodes().back());
            EXPECT_EQ(Get(0), static_cast<int32_t>(SetupView::LanguageCodes().size() - 1));
        }
    }
}

TEST_F(LanguageSettingTest, GetterSearchesFromTheLastPosition) {
    const std::vector<uint32_t> list = {kEn, kDe, kFr, kDe, kEs};
    // Only the address is handed over, so the vector has to outlive the Get calls below.
    SetupView::ShareLanguageCodes(&list);
    struct Case {
        const char* what;
        int32_t item;
        uint16_t code;
        int32_t answer;
    };
    // With de at positions 1 and 3 the answer is 3, which shows the search runs from the end. A
    // code not found answers 0, the same as the first position. Item 2 alone maps code 0 to the
    // list size, here 5.
    const Case cases[] = {
        {"on-screen language", 0, kFr, 2},
        {"a code held twice: the later position", 1, kDe, 3},
        {"the first position", 3, kEn, 0},
        {"a code not in the list", 0, LanguageCode('j', 'a'), 0},
        {"item 2 with no language: one past the list", 2, 0, 5},
        {"item 2 with a language", 2, kEs, 4},
        {"item 1 with no language is not found", 1, 0, 0},
        {"another item", 4, kEs, 0},
        {"a negative item", -1, kEs, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the block also wipes the start-up flag, so it is set again. Groups can then go
        // out, and the empty queue checked at the end means that reading sends nothing.
        Settings() = SYSTEM_SETTINGS{};
        Settings().dwSysStatus = kSysStartupDone;
        // The array index is the item number. Items outside 0 to 3 have no field here, so their
        // rows leave all four at 0.
        uint16_t* fields[] = {&Settings().wOsdLanguage, &Settings().wLanguageItem1,
                              &Settings().wLanguageItem2, &Settings().wLanguageItem3};
        for (uint16_t* f : fields) *f = 0;
        if (c.item >= 0 && c.item < 4) *fields[c.item] = c.code;
        EXPECT_EQ(Get(c.item), c.answer);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(LanguageSettingTest, FurtherLanguagesStoreTheCodeAtTheIndexOrNone) {
    MakeView(1, 0);  // en, fr, es
    struct Case {
        int32_t item;
        int32_t index;
        uint16_t SYSTEM_SETTINGS::*field;
        uint16_t stored;
    };
    const Case cases[] = {
        {1, 1, &SYSTEM_SETTINGS::wLanguageItem1, static_cast<uint16_t>(kFr)},
        {2, 2, &SYSTEM_SETTINGS::wLanguageItem2, static_cast<uint16_t>(kEs)},
        {3, 0, &SYSTEM_SETTINGS::wLanguageItem3, static_cast<uint16_t>(kEn)},
        {2, 3, &SYSTEM_SETTINGS::wLanguageItem2, 0},  // one past the list: none
        {1, -1, &SYSTEM_SETTINGS::wLanguageItem1, 0},
    };
    for (const Case& c : cases) {
        // The trace number joins item and index: item 2 with index 3 shows as 203, and item 1 with
        // index -1 as 99.
        SCOPED_TRACE(c.item * 100 + c.index);
        // A value that no row expects, so a stored 0 proves that the setter wrote it.
        Settings().*c.field = 0x1234;
        EXPECT_EQ(Set(c.item, c.index), 1);
        EXPECT_EQ(Settings().*c.field, c.stored);
        // Packed after the call, so the request must carry the value just stored and not the
        // earlier one.
        const std::vector<Request> expected = {{24, Group0(Settings())}};
        EXPECT_EQ(Take(), expected);
    }
    // An unknown item answers 0 and sends nothing, whereas a bad index on items 1 to 3 answers 1
    // and stores no language.
    EXPECT_EQ(Set(4, 0), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LanguageSettingTest, WithAnEmptyListNothingIsFoundAndNoneIsStored) {
    MakeView(0, 0);
    ASSERT_TRUE(SetupView::LanguageCodes().empty());
    Settings().wOsdLanguage = static_cast<uint16_t>(kEn);
    EXPECT_EQ(Get(0), 0);
    EXPECT_EQ(Get(2), 0);  // n is 0
    Settings().wLanguageItem1 = static_cast<uint16_t>(kEn);
    // Index 0 is already outside an empty list, so the old code is replaced by 0 and the group is
    // still sent. Item 0 below refuses the same index and keeps its language.
    EXPECT_EQ(Set(1, 0), 1);
    EXPECT_EQ(Settings().wLanguageItem1, 0);
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_EQ(Set(0, 0), 0);
    EXPECT_EQ(Settings().wOsdLanguage, kEn);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LanguageSettingTest, NewOnScreenLanguageRebuildsTheScreensAndTellsTheOverlay) {
    MakeUi();
    MakeView(0, 1);  // en, de, fr, ...
    CDDrawControl* osd = CDDrawControl::PeekInstance();
    ASSERT_NE(osd, nullptr);
    auto& engine = platform::uiengine::UIEngine::Instance();
    std::vector<std::string> lines;
    engine.SetOutputSink([&](const std::string& line) { lines.push_back(line); });
    struct Case {
        const char* what;
        uint8_t defaultView;
        int32_t index;
        int32_t answer;
        std::vector<std::string> lines;
    };
    // The rows run in order on one settings block. English is current at first, so index 0 changes
    // nothing, but it counts as a change in the last row because French is stored by then. Index
    // 10 is one past the ten languages. Window 70 is destroyed on each change, and the default
    // view's window before it unless that view is 0.
    const Case cases[] = {
        {"the current language", 5, 0, 0, {}},
        {"outside the list", 5, 10, 0, {}},
        {"negative index", 5, -1, 0, {}},
        {"German with the tuner playing", 5, 1, 1, {"layout DestroyWindow 5", "layout DestroyWindow 70"}},
        {"French with the iPod playing", 16, 2, 1, {"layout DestroyWindow 16", "layout DestroyWindow 70"}},
        {"English before any source", 0, 0, 1, {"layout DestroyWindow 70"}},
    };
    Settings().wOsdLanguage = static_cast<uint16_t>(kEn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        m_ui->DefaultView = c.defaultView;
        const uint16_t before = Settings().wOsdLanguage;
        EXPECT_EQ(Set(0, c.index), c.answer);
        EXPECT_EQ(lines, c.lines);
        const std::vector<Request> sent = Take();
        if (c.answer == 0) {
            EXPECT_EQ(Settings().wOsdLanguage, before);
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(Settings().wOsdLanguage, SetupView::LanguageCodes()[static_cast<size_t>(c.index)]);
        EXPECT_EQ(osd->OsdLanguage(), Settings().wOsdLanguage);
        EXPECT_EQ(sent, (std::vector<Request>{{24, Group0(Settings())}}));
        EXPECT_EQ(Get(0), c.index);
    }
    // The sink holds a reference to the local lines, so it is removed before they go out of scope.
    engine.SetOutputSink(nullptr);
}

}  // namespace
