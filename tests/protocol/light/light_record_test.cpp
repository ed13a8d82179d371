// The illumination record of settings block 10: its bytes and which records the model accepts.
#include "protocol/light/light_record.h"

#include <gtest/gtest.h>

namespace {

// Pins the byte layout of the stored record and the rules that decide which records are accepted.
// Encoding and decoding are checked against literal bytes and as a round trip, then validity by
// changing one byte of the built-in record at a time.
TEST(LightRecordTest, BytesInFieldOrder) {
    const LightRecordBytes bytes = EncodeLightRecord(kLightDefaultRecord);
    // Four choice bytes come first, then three custom colours of six bytes each, in the order red,
    // green, blue, hue, saturation, lightness: 4 + 3 * 6 = 22.
    const LightRecordBytes expected = {1,   0, 2,  255, 209, 3,  3,   0,   233, 100, 255,
                                       228, 0, 36, 240, 120, 50, 103, 254, 150, 238, 143};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(DecodeLightRecord(bytes), kLightDefaultRecord);
    LightRecordBytes any{};
    // Gives 22 different values, 3 to 150, so swapped bytes would show. Mode 3 is invalid, yet it
    // must survive the round trip.
    for (size_t i = 0; i < any.size(); ++i) any[i] = uint8_t(7 * i + 3);
    EXPECT_EQ(EncodeLightRecord(DecodeLightRecord(any)), any);
}

// One byte of the built-in record changed per row.
struct ValidityCase {
    const char* what;
    size_t byte;
    uint8_t value;
    bool valid;
};
constexpr ValidityCase kValidity[] = {
    {"mode scan", 0, 0, true},        {"mode default", 0, 2, true},
    {"mode 3", 0, 3, false},          {"mode 255", 0, 255, false},
    {"scan at the end", 1, 12, true}, {"scan 13", 1, 13, false},
    {"default 0", 2, 0, true},        {"default 11", 2, 11, true},
    {"default 12", 2, 12, false},     {"default 254", 2, 254, false},
    {"default none", 2, 255, false},  {"custom 0", 3, 0, true},
    {"custom 2", 3, 2, true},         {"custom 3", 3, 3, false},
    {"custom 254", 3, 254, false},    {"custom colour bytes", 4, 0, true},
};

TEST(LightRecordTest, ValidityOneByteAtATime) {
    for (const ValidityCase& c : kValidity) {
        LightRecordBytes bytes = EncodeLightRecord(kLightDefaultRecord);
        bytes[c.byte] = c.value;
        EXPECT_EQ(IsValidLightRecord(DecodeLightRecord(bytes)), c.valid) << c.what;
    }
    // No default but a custom colour is a choice too.
    LIGHT_SAVE_RECORD custom = kLightDefaultRecord;
    // The table rejects a missing default because the built-in record has no custom choice either;
    // one of the two is enough.
    custom.byDefaultColor = kLightNone;
    custom.byCustomColor = 1;
    EXPECT_TRUE(IsValidLightRecord(custom));
}

}  // namespace
