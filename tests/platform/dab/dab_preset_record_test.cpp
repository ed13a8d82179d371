// The simulated DAB module's block-8 record: a saved state comes back whole, and a record that is not
// one the module saved (another version, a changed byte, a field out of range) gives nothing.
#include "platform/dab/dab_preset_record.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::dab;

// A valid state that the later tests spoil one field at a time. Preset numbers count from 1, so
// preset[0] = 6 points at presets[0][5] and preset[2] = 1 at presets[2][0], while band 1 has 0 for
// no preset. A preset number and its slot must be changed together.
DabSavedState Sample() {
    DabSavedState s;
    s.band = 2;
    s.searchMode = 3;
    s.settings = kDabSettingTa | kDabSettingLBand;
    s.snr = {7, 200};
    s.service = {6, 1, 1};
    s.presets[0][5] = DabServicesOfBand(0)[6].id;
    s.presets[2][0] = DabServicesOfBand(2)[1].id;
    s.preset = {6, 0, 1};
    return s;
}

TEST(DabPresetRecordTest, ASavedStateComesBackWhole) {
    const auto record = EncodeDabRecord(Sample());
    const auto back = DecodeDabRecord(record.data(), record.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Sample());
    EXPECT_FALSE(DecodeDabRecord(record.data(), record.size() - 1));
    EXPECT_FALSE(DecodeDabRecord(nullptr, record.size()));
}

TEST(DabPresetRecordTest, EveryChangedByteIsRefused) {
    const auto record = EncodeDabRecord(Sample());
    for (size_t i = 0; i < record.size(); ++i) {
        auto changed = record;
        // Flipping the lowest bit gives a different byte whatever was there, so the loop tests a
        // real change at each position.
        changed[i] ^= 0x01;
        EXPECT_FALSE(DecodeDabRecord(changed.data(), changed.size())) << i;
    }
}

TEST(DabPresetRecordTest, FieldsOutOfRangeAreRefusedEvenWithAGoodSum) {
    struct Case {
        const char* what;
        void (*change)(DabSavedState&);
    };
    // Some cases are in range by themselves and fail only against other fields: preset[1] = 2
    // names a slot that Sample leaves empty, and the last case puts a real id of band 0 among the
    // presets of band 2.
    const Case cases[] = {
        {"band", [](DabSavedState& s) { s.band = kDabBandCount; }},
        {"search mode", [](DabSavedState& s) { s.searchMode = kDabSearchModeCount; }},
        {"settings", [](DabSavedState& s) { s.settings = 0x10; }},
        {"service", [](DabSavedState& s) { s.service[2] = 2; }},
        {"preset", [](DabSavedState& s) { s.preset[1] = kDabPresetCount + 1; }},
        {"empty current preset", [](DabSavedState& s) { s.preset[1] = 2; }},
        {"unknown service", [](DabSavedState& s) { s.presets[1][1] = 0x1234; }},
        {"service of another band", [](DabSavedState& s) { s.presets[2][3] = DabServicesOfBand(0)[0].id; }},
    };
    for (const Case& c : cases) {
        DabSavedState s = Sample();
        c.change(s);
        // The record is encoded after the change, so its sum fits the bad field and the refusal
        // has to come from the field checks.
        const auto record = EncodeDabRecord(s);
        EXPECT_FALSE(DecodeDabRecord(record.data(), record.size())) << c.what;
    }
}

}  // namespace
