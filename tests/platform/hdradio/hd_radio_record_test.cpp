// The simulated HD Radio tuner's record in block 5: it round-trips, and a record of another version,
// with a bad sum or with a field out of range gives no state.
#include "platform/hdradio/hd_radio_record.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::hdradio;

// Writes a matching sum after a byte has been patched: bytes 0 to 127 are added modulo 65536 and
// stored low byte first at 128 and 129. Without this the decoder could refuse a record for its sum
// and the field check would go untested.
void Resum(std::array<uint8_t, kHdRecordSize>& b) {
    uint16_t sum = 0;
    for (size_t i = 0; i < 128; ++i) sum = static_cast<uint16_t>(sum + b[i]);
    b[128] = static_cast<uint8_t>(sum);
    b[129] = static_cast<uint8_t>(sum >> 8);
}

TEST(HdRadioRecord, AStateRoundTrips) {
    // Band 3, type 31 and preset index 5 are the highest values accepted; the refusal cases below
    // use 4, 32 and 6. Zeros among the presets must survive as well.
    HdSavedState s;
    s.band = 3;
    s.local = 1;
    s.blending = 0;
    s.selectedPty = 31;
    s.frequency = {8750, 10790, 9550, 1710};
    s.preset = {kHdNoPreset, 5, 0, 2};
    s.presets[1] = {10790, 0, 8750, 0, 0, 9990};
    const auto bytes = EncodeHdRecord(s);
    EXPECT_EQ(DecodeHdRecord(bytes.data(), bytes.size()), s);
    EXPECT_FALSE(DecodeHdRecord(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(DecodeHdRecord(nullptr, kHdRecordSize));
}

TEST(HdRadioRecord, AFieldOutOfRangeIsRefusedEvenWithItsSumRight) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        bool resum;
    };
    // Each case patches one byte of a valid default record. At byte 12 only the low half of a
    // frequency changes: 0x22 stays above it, so 0x226B gives 8811. The last case leaves the old
    // sum in place.
    const Case cases[] = {
        {"magic", 0, 'X', true},
        {"version", 4, 2, true},
        {"length", 5, 131, true},
        {"band", 7, 4, true},
        {"local", 8, 2, true},
        {"blending", 9, 2, true},
        {"pty 0", 10, 0, true},
        {"pty 32", 10, 32, true},
        {"reserved", 11, 1, true},
        {"FM frequency off the dial step", 12, 0x6B, true},  // 8811
        {"AM frequency off the dial", 24, 0, true},
        {"preset index", 28, 6, true},
        {"preset off the dial", 32, 0x6B, true},
        {"sum", 40, 0x01, false},
    };
    for (const Case& c : cases) {
        auto b = EncodeHdRecord(HdSavedState{});
        b[c.at] = c.value;
        if (c.resum) Resum(b);
        EXPECT_FALSE(DecodeHdRecord(b.data(), b.size())) << c.what;
    }
}

}  // namespace
