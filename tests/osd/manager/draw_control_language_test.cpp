/*
 * Checks how the language setting and the sale area pick a text module, when a loaded module is
 * kept or replaced, and what happens when it is missing or damaged. SetUp writes small modules
 * whose text 3001 carries the file name, so a loaded text shows which file it came from. Most
 * cases delete the manager first, because an unforced SetOsdLanguage call keeps a module that is
 * already loaded.
 */
#include "tests/osd/manager/draw_control_fixture.h"

namespace {

constexpr uint16_t kCurrent = kOsdLanguageCurrent;

class DrawControlLanguageTest : public DrawControlTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first: it makes the folder that WriteModule writes into.
        DrawControlTest::SetUp();
        for (const char* name : {"Language_German.dll", "Language_French.dll", "Language_Canadian_French.dll",
                                 "Language_Greek.dll"})
            WriteModule(name, std::string("3001\t[") + name + "] Stop\n3003\tPlay!\n");
    }
};

TEST_F(DrawControlLanguageTest, TheLanguageChoosesTheModule) {
    struct Case {
        char a, b;
        uint8_t area;
        const char16_t* module;  // empty: none, the program's English texts
        const char16_t* stop;
    } cases[] = {
        {'e', 'n', 0, u"", u"Stop"},
        {'z', 'h', 1, u"", u"Stop"},
        {'f', 'r', 0, u"Language_Canadian_French.dll", u"[Language_Canadian_French.dll] Stop"},
        {'f', 'r', 3, u"Language_French.dll", u"[Language_French.dll] Stop"},
        {'d', 'e', 1, u"Language_German.dll", u"[Language_German.dll] Stop"},
        {'s', 'v', 1, u"", u"Stop"},  // missing module: English, no error
    };
    for (const Case& c : cases) {
        // A fresh manager has no module, so the unforced call below has to choose one for this
        // case. French shows the effect of the area: 0 gives the Canadian module, 3 the plain one.
        delete CDDrawControl::PeekInstance();
        SetLanguage(c.a, c.b);
        SetArea(c.area);
        EXPECT_EQ(Osd().SetOsdLanguage(kCurrent, 0), 1);
        EXPECT_EQ(Osd().LanguageModuleName(), c.module) << c.a << c.b;
        EXPECT_EQ(Osd().LoadOsdText(3001), c.stop) << c.a << c.b;
        EXPECT_EQ(Osd().OsdLanguage(), (c.a << 8 | c.b));
    }
}

TEST_F(DrawControlLanguageTest, AnUnforcedCallKeepsTheModuleAForcedOneLoadsTheNewOne) {
    SetLanguage('d', 'e');
    Osd().SetOsdLanguage(kCurrent, 0);
    ASSERT_EQ(Osd().LanguageModuleName(), u"Language_German.dll");
    SetLanguage('f', 'r');
    SetArea(1);
    Osd().SetOsdLanguage(kCurrent, 0);
    EXPECT_EQ(Osd().LanguageModuleName(), u"Language_German.dll");
    EXPECT_EQ(Osd().OsdLanguage(), 0x6672);  // the copy follows the setting all the same
    // The second argument 1 forces the load. With area 1 the result is the plain French module.
    Osd().SetOsdLanguage(0x6672, 1);
    EXPECT_EQ(Osd().LanguageModuleName(), u"Language_French.dll");
    // A text the module lacks is empty; the program's table is not asked.
    EXPECT_EQ(Osd().LoadOsdText(3002), u"");
    EXPECT_EQ(Osd().LoadOsdText(3003), u"Play!");

    // A new manager starts without a loaded module: its first unforced call loads one.
    delete CDDrawControl::PeekInstance();
    SetLanguage('d', 'e');
    Osd().SetOsdLanguage(kCurrent, 0);
    EXPECT_EQ(Osd().LanguageModuleName(), u"Language_German.dll");
}

TEST_F(DrawControlLanguageTest, ACorruptModuleMeansEnglish) {
    const std::string bad[] = {
        "3001\tStop\n",                     // no header (written raw below)
        "TK58-LANG 1\n3002\tB\n3001\tA\n",  // descending ids
        "TK58-LANG 1\n3001\t\xC3\x28\n",    // invalid UTF-8
        "TK58-LANG 1\n3001\tno line end",   // truncated
        "TK58-LANG 1\n" + std::string(2u << 20, 'x'),
    };
    SetLanguage('d', 'e');
    for (const std::string& bytes : bad) {
        delete CDDrawControl::PeekInstance();
        // Written raw, because each entry brings its own header or lacks it on purpose. This
        // replaces the good German module from SetUp.
        WriteFile("FlashDisk/TK58/DDrawLanguage/Language_German.dll", bytes);
        Osd().SetOsdLanguage(kCurrent, 0);
        EXPECT_FALSE(Osd().HasLanguageModule());
        EXPECT_EQ(Osd().LoadOsdText(3001), u"Stop");
    }
}

TEST_F(DrawControlLanguageTest, GreekAndJapaneseUseTheOtherFontsForZeroToThree) {
    // Font 3 is weight 400 in the first set and 600 in the second: the same text inks more.
    auto inkOf = [&](char a, char b) {
        delete CDDrawControl::PeekInstance();
        SetLanguage(a, b);
        CDDrawControl& osd = Osd();
        osd.SetOsdLanguage(kCurrent, 0);
        osd.ClearSurface(0);
        // The given string is drawn in place of an id's text, so every language draws the same
        // letters and only the font can change the ink.
        osd.DrawTextById(0, 0, 0, 800, 60, 3, 0, 1, u"Option Option", 1);
        int ink = 0;
        const auto view = osd.DrawingSurface()->View();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 800; ++x) ink += view.Get(x, y) != kColorKey;
        return ink;
    };
    const int english = inkOf('e', 'n');
    const int greek = inkOf('e', 'l');
    const int japanese = inkOf('j', 'a');
    // The margin is a tenth: if English inks 1000 pixels, Greek must ink more than 1100.
    EXPECT_GT(greek, english + english / 10);
    EXPECT_EQ(japanese, greek);
    // German has a module and Japanese has none here, yet German matches English and Japanese
    // matches Greek: the fonts follow the language, not the module.
    EXPECT_EQ(inkOf('d', 'e'), english);
}

}  // namespace
