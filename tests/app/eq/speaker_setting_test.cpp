// The script object "SpeakerSetting": the speaker mode of processor type 2 and the request for the
// MCU's current speaker settings.
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/eq/eq_view_fixture.h"

namespace {

using SpeakerSettingTest = EQViewFixture;

// Both script methods end with this request, even when the mode was refused.
const EqRequest kSourceStart0{5, {0}};

TEST_F(SpeakerSettingTest, LoadAsksForTheCurrentSettingsThenReportsTheSourceStart) {
    EXPECT_EQ(Speaker(u"LoadSpeakerCurrentSetting"), 1);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{KeyFrame(175, 3), kSourceStart0}));
}

// The script call answers 1 for a refused mode too, so a refusal shows only in the unchanged
// filter byte and in the missing key request.
TEST_F(SpeakerSettingTest, OnlyType2TakesAModeOf0To2) {
    struct Case {
        uint8_t chip;
        int32_t mode;
        bool taken;
    };
    // Mode 257 has 1 as its low byte: it would pass as mode 1 if the value were cut to eight bits
    // before the range check.
    const Case cases[] = {
        {2, 0, true},    {2, 1, true},  {2, 2, true},  {2, 3, false}, {2, 9, false},
        {2, 257, false}, {0, 1, false}, {1, 1, false}, {1, 2, false}, {3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.chip) << " mode " << c.mode);
        Audio().byAspChipType = c.chip;
        Audio().abyFilter[0] = 7;  // no filter type: shows whether the mode was stored
        EXPECT_EQ(Speaker(u"SetSpeakerSettingMode", {c.mode}), 1);
        EXPECT_EQ(Audio().abyFilter[0], c.taken ? c.mode : 7);
        // The key request comes before the report: type 2 with mode 1 gives KeyFrame(175, 1) and
        // then the source start, while mode 3 gives the source start alone.
        std::vector<EqRequest> expected;
        if (c.taken) expected.push_back(KeyFrame(175, uint32_t(c.mode)));
        expected.push_back(kSourceStart0);
        EXPECT_EQ(TakeRequests(), expected);
    }
}

TEST_F(SpeakerSettingTest, TheChosenModeDecidesTheCrossoverTables) {
    Audio().byAspChipType = 2;
    Audio().abyFilter[1] = 10;  // table B position 5, table A none
    EXPECT_EQ(Speaker(u"SetSpeakerSettingMode", {1}), 1);
    EXPECT_EQ(Eq(u"GetSpkOverParam", {0, 0}), 5);
    // The filter value 10 stays as it is. Only the change of mode moves the lookup to the other
    // table, and the position goes from 5 to 0.
    EXPECT_EQ(Speaker(u"SetSpeakerSettingMode", {0}), 1);
    EXPECT_EQ(Eq(u"GetEQFilterType"), 0);
    EXPECT_EQ(Eq(u"GetSpkOverParam", {0, 0}), 0);
}

TEST_F(SpeakerSettingTest, BeforeTheStartUpDataTheKeyRequestIsRefusedButTheReportGoes) {
    Settings().dwSysStatus &= ~kSysStartupDone;
    // Type 2 and mode 2 would be accepted otherwise, so the cleared start-up bit is the only
    // reason for the refusal.
    Audio().byAspChipType = 2;
    EXPECT_EQ(Speaker(u"SetSpeakerSettingMode", {2}), 1);
    EXPECT_EQ(Speaker(u"LoadSpeakerCurrentSetting"), 1);
    EXPECT_EQ(TakeRequests(), (std::vector<EqRequest>{kSourceStart0, kSourceStart0}));
}

}  // namespace
