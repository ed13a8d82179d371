// The docking records' byte forms: offsets, little-endian fields and 31-character texts.
#include "platform/docking/docking_records.h"

#include <gtest/gtest.h>

using namespace platform::docking;

namespace {

TEST(DockingRecordsTest, ItemAttributeAndSelectedModeBytes) {
    ItemAttribute a;
    a.category = 3;
    a.level = 2;
    // Each index is written low byte first, so 0x0102 becomes 0x02, 0x01. 0xFFFF must pass through
    // unchanged.
    a.index = {0x0102, 0xFFFF, 7};
    const auto b = a.Encode();
    EXPECT_EQ(b, (ItemAttribute::Bytes{3, 2, 0x02, 0x01, 0xFF, 0xFF, 7, 0}));
    EXPECT_EQ(ItemAttribute::Decode(b.data()), a);
    const SelectedMode m{1, 3, 0, 1};
    EXPECT_EQ(m.Encode(), (SelectedMode::Bytes{1, 3, 0, 1}));
}

TEST(DockingRecordsTest, TrackTextsSitAtTheirOffsetsAndTakeAtMost31Characters) {
    IpodTrack t;
    t.texts = {u"first", u"second", u"third"};
    uint8_t b[kIpodTrackSize];
    t.EncodeInto(b);
    EXPECT_EQ(ReadText(b + 0, 31), u"first");
    // A text takes 31 characters of 2 bytes, 62 in all. The second and third texts are stored in
    // swapped order: texts[2] at 62 and texts[1] at 124.
    EXPECT_EQ(ReadText(b + 124, 31), u"second");
    EXPECT_EQ(ReadText(b + 62, 31), u"third");
    // A field filled to its last character, with no terminator: the next field is not read into it.
    for (size_t i = 0; i < 31; ++i) WriteU16(b + 2 * i, u'x');
    EXPECT_EQ(IpodTrack::Decode(b).texts[0], std::u16string(31, u'x'));
    EXPECT_EQ(IpodTrack::Decode(b).texts[2], u"third");
}

TEST(DockingRecordsTest, PlayingTrackInfoOrderAndNumbers) {
    PlayingTrackInfo p;
    p.texts = {u"t", u"a", u"l", u"g"};
    p.elapsed = 0x0102;
    p.total = 0x0304;
    p.index = 0xFFFF;
    const auto b = p.Encode();
    EXPECT_EQ(ReadText(b.data(), 31), u"t");
    EXPECT_EQ(ReadText(b.data() + 62, 31), u"l");   // kind 2 second
    EXPECT_EQ(ReadText(b.data() + 124, 31), u"a");  // then kind 1
    EXPECT_EQ(ReadText(b.data() + 186, 31), u"g");
    // The numbers follow four texts of 62 bytes, so they begin at 248: elapsed at 248, total at
    // 250 and index at 252, each low byte first. Byte 251 is therefore the high byte of 0x0304.
    EXPECT_EQ(b[248], 0x02);
    EXPECT_EQ(b[251], 0x03);
    EXPECT_EQ(b[253], 0xFF);
    const auto back = PlayingTrackInfo::Decode(b.data());
    EXPECT_EQ(back.texts, p.texts);
    EXPECT_EQ(back.total, 0x0304);
}

TEST(DockingRecordsTest, AccInfoFieldsAreCutToFit) {
    AccInfo a;
    a.name = std::u16string(100, u'n');
    a.identifier = u"0123456789";
    a.capabilities = 0x11223344;
    const auto b = a.Encode();
    // Overlong texts are cut without an error: the name to 64 characters and the identifier to 8.
    EXPECT_EQ(AccInfo::Decode(b.data()).name.size(), 64u);
    EXPECT_EQ(AccInfo::Decode(b.data()).identifier, u"01234567");
    // The capabilities take four bytes from 416, lowest first.
    EXPECT_EQ(b[416], 0x44);
    EXPECT_EQ(b[419], 0x11);
}

}  // namespace
