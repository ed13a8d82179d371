/*
 * Checks the per-source volume offsets behind the VolumeSetting script calls. An item number is
 * mapped to an audio source, whose offset is the second byte of its equalizer record. A write
 * changes that one offset but sends the offsets of all sources from 1 up in a single command 8
 * request. The getter answers 255 for a source whose module is missing, although a write to it is
 * still stored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/settings/settings_page_fixture.h"

namespace {

using namespace settings_test;

// Indexed by item number: item 3 is source 5 and item 7 is source 14. The order is not ascending,
// so an item must not be used as a source number.
constexpr uint8_t kSources[] = {1, 3, 2, 5, 15, 12, 13, 14, 8, 18, 16, 7};

class VolumeSettingTest : public SettingsPageTest {
protected:
    std::optional<int32_t> Get(int32_t item) {
        return Call(u"VolumeSetting", u"GetVolumeNumber", {Int(item)});
    }
    std::optional<int32_t> Set(int32_t item, int32_t value) {
        return Call(u"VolumeSetting", u"SetVolumeNumber", {Int(item), Int(value)});
    }
    // Returns a reference, so the tests both fill and read the offset through it. The source must
    // be below kEqSourceCount.
    uint8_t& Offset(uint8_t source) { return Settings().Audio.aEqRecord[source].abyData[1]; }
};

TEST_F(VolumeSettingTest, EachItemIsItsSourcesOffsetSentWithAllTheGains) {
    for (int32_t item = 0; item < 12; ++item) {
        SCOPED_TRACE(item);
        Settings().Audio = AUDIO_SETTINGS{};
        // Each source gets its own number, so a gain sent at the wrong place cannot go unnoticed.
        for (uint8_t s = 0; s < kEqSourceCount; ++s) Offset(s) = 100 + s;
        EXPECT_EQ(Set(item, 5), 1);
        const uint8_t source = kSources[item];
        EXPECT_EQ(Offset(source), 5);
        // A 2 comes first, then source 1 and up; source 0 is not sent. For item 3 the bytes begin
        // 2, 101, 102, 103, 104, 5, 106.
        std::vector<uint8_t> expected{2};
        for (uint8_t s = 1; s < kEqSourceCount; ++s) expected.push_back(s == source ? 5 : 100 + s);
        const auto requests = Take();
        EXPECT_EQ(requests, (std::vector<Request>{{8, expected}})) << Describe(requests);
    }
}

TEST_F(VolumeSettingTest, GetterAnswersTheOffsetOr255ForAMissingModule) {
    // The offsets are 30 plus the source, so item 6, source 13, answers 43. Item 11 stays at 255
    // even with every status bit set.
    const struct {
        const char* what;
        uint32_t device, mpu;
        int32_t item, answer;
    } cases[] = {
        {"disc", 0, 0, 0, 31},
        {"tuner", 0, 0, 3, 35},
        {"AV 2", 0, 0, 6, 43},
        {"source 14 without DAB", 0, 0, 7, 255},
        {"source 14 with DAB", kDevDabPresent, 0, 7, 44},
        {"TV without its bit", 0, 0, 8, 255},
        {"TV", 0, 1u << 8, 8, 38},
        {"iPod", 0, 0, 10, 46},
        {"satellite radio always hidden", 0xFFFFFFFF, 0xFFFFFFFF, 11, 255},
        {"above the table", 0, 0, 12, 0},
        {"negative", 0, 0, -1, 0},
    };
    for (uint8_t s = 0; s < kEqSourceCount; ++s) Offset(s) = 30 + s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().dwDeviceStatus = c.device;
        Settings().dwMpuStatus = c.mpu;
        EXPECT_EQ(Get(c.item), c.answer);
    }
}

TEST_F(VolumeSettingTest, AHiddenItemStillStoresAndOutsideItemsChangeNothing) {
    EXPECT_EQ(Set(7, 3), 1);
    EXPECT_EQ(Offset(14), 3);
    EXPECT_EQ(Get(7), 255);
    // Drops the request of the accepted write, so the empty check below covers only the refused
    // ones.
    Take();
    const AUDIO_SETTINGS before = Settings().Audio;
    EXPECT_EQ(Set(12, 3), 0);
    EXPECT_EQ(Set(-1, 3), 0);
    EXPECT_EQ(std::memcmp(&before, &Settings().Audio, sizeof before), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(Call(u"VolumeSetting", u"SetVolumeNumber", {Int(1)}).has_value());
    EXPECT_FALSE(Call(u"VolumeSetting", u"GetVolumeNumber", {}).has_value());
}

}  // namespace
