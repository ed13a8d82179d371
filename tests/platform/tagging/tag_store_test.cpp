// The song-tag file and its store: records round-trip through the file format, every damaged or
// foreign file is refused whole, and the store writes a new file beside the old one so that a torn
// write leaves the old tags.
#include "platform/tagging/tag_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/tagging/tag_file.h"
#include "tests/support/temp_device_root.h"

namespace {

using namespace platform::tagging;
using Bytes = std::vector<uint8_t>;

std::vector<TagRecord> Sample() {
    return {
        {kTagSourceHd, 0, 8810, u"KBLU-FM", u"Zoë Ångström", u"Nordlys", u"Polar Café"},
        {kTagSourceHd, 3, 640, u"WNEWS", u"東京トリオ", u"夜の雨", u""},
        {kTagSourceSxm, 7, 0, u"", u"A", u"B", u"C"},
    };
}

TEST(TagFile, RecordsRoundTripAndLongTextsAreCutToTheirField) {
    auto records = Sample();
    const Bytes bytes = EncodeTagFile(records);
    EXPECT_EQ(bytes.size(), kTagHeaderSize + records.size() * kTagRecordSize);
    EXPECT_EQ(DecodeTagFile(bytes.data(), bytes.size()), records);
    TagRecord longer = records[0];
    longer.station = std::u16string(40, u'S');
    longer.artist = std::u16string(60, u'A');
    const Bytes cut = EncodeTagFile({longer});
    const auto back = DecodeTagFile(cut.data(), cut.size());
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].station, std::u16string(kTagStationChars, u'S'));
    EXPECT_EQ((*back)[0].artist, std::u16string(kTagTextChars, u'A'));
    EXPECT_EQ(DecodeTagFile(EncodeTagFile({}).data(), kTagHeaderSize), std::vector<TagRecord>{});
}

TEST(TagFile, AnyDamageRefusesTheWholeFile) {
    const Bytes good = EncodeTagFile(Sample());
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"reserved header byte", 5, 1},
        {"record size", 6, 0x40},
        {"count", 8, 4},
        {"sum", 12, 0},
        {"record byte (sum)", kTagHeaderSize + 4, 0x99},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = static_cast<uint8_t>(bad[c.at] == c.value ? c.value + 1 : c.value);
        EXPECT_FALSE(DecodeTagFile(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(DecodeTagFile(good.data(), good.size() - 1)) << "cut short";
    EXPECT_FALSE(DecodeTagFile(nullptr, 0));
    // A text with something behind its end, its sum kept right: still refused.
    Bytes trailing = good;
    const size_t at = kTagHeaderSize + 8 + 2 * 10;  // station char 10, behind "KBLU-FM"
    trailing[at] = 'x';
    uint32_t sum = 0;
    for (size_t i = kTagHeaderSize; i < trailing.size(); ++i) sum += trailing[i];
    for (int i = 0; i < 4; ++i) trailing[12 + i] = static_cast<uint8_t>(sum >> (8 * i));
    EXPECT_FALSE(DecodeTagFile(trailing.data(), trailing.size()));
    // A count beyond the limit is refused from the header alone.
    Bytes header(good.begin(), good.begin() + kTagHeaderSize);
    header[8] = header[9] = header[10] = header[11] = 0xFF;
    EXPECT_FALSE(TagFileCount(header.data(), header.size(), UINT64_MAX));
}

class TagStoreTest : public ::testing::Test {
protected:
    std::string Host() { return *platform::os::ResolveDevicePath(std::u16string_view(kPath)); }
    static constexpr char16_t kPath[] = u"\\Data\\TK58\\Tags.dat";
    test_support::TempDeviceRoot m_root{"tags"};
};

TEST_F(TagStoreTest, AddedTagsAreInTheFileAndAReopenedStoreReadsThem) {
    TagStore store(kPath);
    EXPECT_EQ(store.Count(), 0u);
    for (const TagRecord& r : Sample()) ASSERT_TRUE(store.Add(r));
    EXPECT_EQ(store.Count(), 3u);
    TagStore again(kPath);
    EXPECT_EQ(again.Records(), Sample());
    EXPECT_FALSE(std::filesystem::exists(Host() + ".new"));
    ASSERT_TRUE(again.Clear());
    store.Close();
    EXPECT_EQ(store.Count(), 0u);
}

TEST_F(TagStoreTest, ADamagedFileCountsAsEmptyAndATornNewFileLeavesTheOldTags) {
    TagStore store(kPath);
    ASSERT_TRUE(store.Add(Sample()[0]));
    // A write that died before its rename: the new file is half there, the old one whole.
    const Bytes next = EncodeTagFile(Sample());
    std::ofstream(Host() + ".new", std::ios::binary).write(reinterpret_cast<const char*>(next.data()), 100);
    TagStore reread(kPath);
    EXPECT_EQ(reread.Records(), std::vector<TagRecord>{Sample()[0]});
    // The next save replaces the torn file.
    ASSERT_TRUE(reread.Add(Sample()[1]));
    EXPECT_EQ(TagStore(kPath).Count(), 2u);
    // A damaged file: no tags, and nothing of it is taken over by the next save.
    std::fstream(Host(), std::ios::binary | std::ios::in | std::ios::out).seekp(20).put('\x7F');
    TagStore damaged(kPath);
    EXPECT_EQ(damaged.Count(), 0u);
    ASSERT_TRUE(damaged.Add(Sample()[2]));
    EXPECT_EQ(TagStore(kPath).Records(), std::vector<TagRecord>{Sample()[2]});
}

TEST_F(TagStoreTest, AStoreFollowsTheDeviceRootAndRefusesWithoutOne) {
    TagStore store(kPath);
    ASSERT_TRUE(store.Add(Sample()[0]));
    {
        test_support::TempDeviceRoot other{"tags-other"};
        EXPECT_EQ(store.Count(), 0u);
    }
    platform::os::SetDeviceRoot("");
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.Add(Sample()[1]));
    platform::os::SetDeviceRoot(m_root.RootPath());
    EXPECT_EQ(store.Count(), 1u);
}

}  // namespace
