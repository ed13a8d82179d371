/*
 * Checks the SoundSetting script calls from both sides: what the getter answers for given
 * settings, which request the setter sends, and that a written value reads back in the form it was
 * stored. The tables describe an item through a function that prepares SYSTEM_SETTINGS, plus the
 * module and area held on m_root. In the getter table an item the unit does not offer answers 255,
 * while an item outside the range answers 0. The setter answers 1 even where it sends nothing, and
 * 0 for an outside item.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

using Prepare = void (*)(SYSTEM_SETTINGS&);
// For cases that depend on zeroed settings alone. Prepare is a plain function pointer, so the
// lambdas in the tables convert to it only while they capture nothing.
void Nothing(SYSTEM_SETTINGS&) {}
// The lambdas call this first and then set their own field. Type 2 makes items 5, 6 and 7 answer
// 255, and item 4 too once abyFilter[0] is 1.
void ChipTwo(SYSTEM_SETTINGS& s) {
    s.Audio.byAspChipType = 2;
}

class SoundSettingTest : public SettingsPageTest {
protected:
    // The optional is compared with a plain number, and an empty one never equals it, so a refused
    // call cannot pass for the answer 0.
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"SoundSetting", u"GetSoundSelected", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"SoundSetting", u"SetSoundSelected", {Int(item), Int(value)});
    }
};

TEST_F(SoundSettingTest, GetterFollowsTheProcessorTypeAndModule) {
    // Items 0, 2 and 5 read bits 1, 0 and 2 of dwAudioOptions inverted: with the value 4, bit 2 is
    // set and item 5 answers 0. Item 8 reads bit 3 as it is, so 8 gives 1. Item 12 is inverted
    // too, and is offered on module 0 and on module 2 with area 4, but not with area 3 or on
    // module 1.
    const struct {
        const char* what;
        Prepare prepare;
        uint8_t module, area;
        int32_t item, answer;
    } cases[] = {
        {"item 0: 1 while bit 1 is clear", Nothing, 0, 0, 0, 1},
        {"item 0: 0 while bit 1 is set", [](SYSTEM_SETTINGS& s) { s.dwAudioOptions = 2; }, 0, 0, 0, 0},
        {"item 1", [](SYSTEM_SETTINGS& s) { s.bySoundItem1 = 5; }, 0, 0, 1, 5},
        {"item 2 inverted bit 0", [](SYSTEM_SETTINGS& s) { s.dwAudioOptions = 1; }, 0, 0, 2, 0},
        {"item 3 hidden", Nothing, 0, 0, 3, 255},
        {"item 4 fader", [](SYSTEM_SETTINGS& s) { s.Audio.byFadItem0 = 14; }, 0, 0, 4, 14},
        {"item 4 on type 2 with filter type 1",
         [](SYSTEM_SETTINGS& s) { ChipTwo(s), s.Audio.abyFilter[0] = 1, s.Audio.byFadItem0 = 14; }, 0, 0, 4,
         255},
        {"item 4 on type 2 with filter type 0",
         [](SYSTEM_SETTINGS& s) { ChipTwo(s), s.Audio.byFadItem0 = 14; }, 0, 0, 4, 14},
        {"item 5", [](SYSTEM_SETTINGS& s) { s.dwAudioOptions = 4; }, 0, 0, 5, 0},
        {"item 5 on type 2", ChipTwo, 0, 0, 5, 255},
        {"item 6", [](SYSTEM_SETTINGS& s) { s.Audio.abyFilter[1] = 8; }, 0, 0, 6, 8},
        {"item 6 on type 2", [](SYSTEM_SETTINGS& s) { ChipTwo(s), s.Audio.abyFilter[1] = 8; }, 0, 0, 6, 255},
        {"item 7", [](SYSTEM_SETTINGS& s) { s.Audio.abyFilter[2] = 3; }, 0, 0, 7, 3},
        {"item 7 on type 2", [](SYSTEM_SETTINGS& s) { ChipTwo(s), s.Audio.abyFilter[2] = 3; }, 0, 0, 7, 255},
        {"item 8", [](SYSTEM_SETTINGS& s) { s.dwAudioOptions = 8; }, 0, 0, 8, 1},
        {"item 9 key", Nothing, 0, 0, 9, 0},
        {"item 11 key", Nothing, 0, 0, 11, 0},
        {"item 12 module 0", Nothing, 0, 0, 12, 1},
        {"item 12 module 0 set", [](SYSTEM_SETTINGS& s) { s.bySoundItem12 = 1; }, 0, 0, 12, 0},
        {"item 12 module 2 area 4", Nothing, 2, 4, 12, 1},
        {"item 12 module 2 area 3", Nothing, 2, 3, 12, 255},
        {"item 12 module 1", Nothing, 1, 4, 12, 255},
        {"outside", [](SYSTEM_SETTINGS& s) { s.dwAudioOptions = 0xF; }, 0, 0, 13, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings() = SYSTEM_SETTINGS{};
        c.prepare(Settings());
        // Module and area are kept outside the settings, so the reset above does not clear them
        // and both are written for each case.
        m_root->m_byModule = c.module;
        m_root->m_byArea = c.area;
        EXPECT_EQ(Get(c.item), c.answer);
    }
}

// The list elements must fit a byte or the braces do not compile; 5 << 3 is 40 and fits.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) {
    return b;
}

TEST_F(SoundSettingTest, SetterStoresAndSendsTheItemsRequest) {
    // Values are cut before they are sent. For item 1, 13 is binary 1101, its low three bits are
    // 5, and 5 << 3 lands in the third byte. Item 8 looks at the lowest bit alone, so 3 sends 0x80
    // and 2 sends 0. Item 10 sends its number low byte first: 300 is 0x012C and goes out as 0x2C,
    // 0x01.
    const struct {
        const char* what;
        Prepare prepare;
        uint8_t module;
        int32_t item, value, answer;
        std::vector<Request> requests;
    } cases[] = {
        {"item 0 inverted", Nothing, 0, 0, 0, 1, {{24, Bytes({7, 0, 0x02, 0})}}},
        {"item 1 cut to three bits", Nothing, 0, 1, 13, 1, {{24, Bytes({7, 0, 5 << 3, 0})}}},
        {"item 2 inverted", Nothing, 0, 2, 0, 1, {{24, Bytes({7, 0, 0x01, 0})}}},
        {"item 3 group 0",
         Nothing,
         0,
         3,
         0,
         1,
         {{24, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0})}}},
        {"item 4 fader", Nothing, 0, 4, 9, 1, {{8, Bytes({0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0})}}},
        {"item 5 inverted", Nothing, 0, 5, 0, 1, {{24, Bytes({7, 0, 0x04, 0})}}},
        {"item 6 filter type 1",
         [](SYSTEM_SETTINGS& s) { s.Audio.byAspChipType = 1; },
         0,
         6,
         4,
         1,
         {{8, Bytes({3, 0, 4, 0})}}},
        {"item 7 filter type 1",
         [](SYSTEM_SETTINGS& s) { s.Audio.byAspChipType = 1; },
         0,
         7,
         6,
         1,
         {{8, Bytes({3, 0, 0, 6})}}},
        {"item 6 without filters sends nothing", Nothing, 0, 6, 4, 1, {}},
        {"item 8 lowest bit", Nothing, 0, 8, 3, 1, {{24, Bytes({7, 0, 0x80, 0})}}},
        {"item 8 lowest bit clear", Nothing, 0, 8, 2, 1, {{24, Bytes({7, 0, 0, 0})}}},
        {"item 9 key 173", Nothing, 0, 9, 2, 1, {{12, Bytes({173, 2, 0, 0, 0})}}},
        {"item 10 key 174", Nothing, 0, 10, 300, 1, {{12, Bytes({174, 0x2C, 0x01, 0, 0})}}},
        {"item 11 key 164 with 4", Nothing, 0, 11, 0, 1, {{12, Bytes({164, 4, 0, 0, 0})}}},
        {"item 12 module 0", Nothing, 0, 12, 0, 1, {{24, Bytes({7, 0, 0, 0x40})}}},
        {"item 12 module 1 changes nothing", Nothing, 1, 12, 0, 1, {}},
        {"outside", Nothing, 0, 13, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings() = SYSTEM_SETTINGS{};
        // The reset has just cleared dwSysStatus, so the startup flag is put back before the case
        // prepares its own fields.
        Settings().dwSysStatus = kSysStartupDone;
        c.prepare(Settings());
        m_root->m_byModule = c.module;
        m_root->m_byArea = 0;
        // Copied after the preparation, so a later difference can come only from the setter.
        const SYSTEM_SETTINGS before = Settings();
        EXPECT_EQ(Set(c.item, c.value), c.answer);
        const auto requests = Take();
        EXPECT_EQ(requests, c.requests) << Describe(requests);
        // Item 6 also has a case that sends nothing, but its getter reads Audio.abyFilter[1],
        // which neither of these fields covers. That leaves item 12 on module 1 and the outside
        // item.
        if (c.requests.empty() && c.item != 6) {
            EXPECT_EQ(Settings().dwAudioOptions, before.dwAudioOptions);
            EXPECT_EQ(Settings().bySoundItem12, before.bySoundItem12);
        }
    }
}

TEST_F(SoundSettingTest, ReadBackIsWhatWasSent) {
    Settings().Audio.byAspChipType = 1;
    // The settings are not reset between rows, so item 0 goes to 1 and back to 0 on the same
    // block. The answers show the stored width: the fader keeps one byte, so 300 reads back as 300
    // - 256 = 44, and items 2 and 12 turn a larger number into 1.
    const struct {
        int32_t item, value, answer;
    } cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 13, 5}, {2, 7, 1},  {4, 300, 44},
                 {6, 2, 2}, {7, 9, 9}, {8, 3, 1},  {12, 5, 1}, {12, 0, 0}};
    for (const auto& c : cases) {
        // Stops at a refused write, since the read after it would then compare an older value.
        ASSERT_EQ(Set(c.item, c.value), 1);
        EXPECT_EQ(Get(c.item), c.answer) << "item " << c.item << " value " << c.value;
    }
}

}  // namespace
