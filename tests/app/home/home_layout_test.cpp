// HOME_LAYOUT_RECORD: its bytes, the count check, the defaults from the system ini, and the round trip
// through the settings store.
#include "app/home/home_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/os/program_folder.h"
#include "protocol/store/data_manager.h"
#include "tests/protocol/device_root_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives the counts 1 to 4, the slots 10 to 59 and the reserved byte 0xFE. No value occurs twice,
// so a swapped or shifted byte shows up in a comparison.
HOME_LAYOUT_RECORD Distinct() {
    HOME_LAYOUT_RECORD r{};
    for (unsigned i = 0; i < kHomeListCount; ++i) r.abyCount[i] = static_cast<uint8_t>(1 + i);
    for (unsigned i = 0; i < kHomeSlotCount; ++i) r.abySlot[i] = static_cast<uint8_t>(10 + i);
    r.byReserved = 0xFE;
    return r;
}

TEST(HomeLayoutTest, EveryFieldHasItsByte) {
    const HOME_LAYOUT_RECORD r = Distinct();
    const HomeLayoutBytes bytes = HomeLayoutToBytes(r);
    // The byte form is four counts, then fifty slots from byte 4, then the reserved byte at 54,
    // which makes 55 bytes.
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), ElementsAre(1, 2, 3, 4));
    for (unsigned slot = 0; slot < kHomeSlotCount; ++slot) EXPECT_EQ(bytes[4 + slot], 10 + slot) << slot;
    EXPECT_EQ(bytes[54], 0xFE);
    EXPECT_EQ(HomeLayoutFromBytes(bytes), r);
    // The lists lie where their slots are: the rear list from byte 24, the short-cut list from byte 44.
    EXPECT_EQ(r.List(kHomeRearList)[0], bytes[24]);
    EXPECT_EQ(r.List(kHomeCustomList)[0], bytes[34]);
    // The tenth entry of the last list is slot 49. It lies at byte 4 + 49 = 53, directly before
    // the reserved byte.
    EXPECT_EQ(r.List(kHomeShortCutList)[9], bytes[53]);
}

TEST(HomeLayoutTest, CountsLargerThanTheirListsAreCut) {
    struct Case {
        std::array<uint8_t, 4> counts;
        std::array<uint8_t, 4> checked;
        bool cut;
    };
    // The lists hold 20, 10, 10 and 10 entries. A count equal to its list's size is kept, and a
    // valid one stays untouched beside others that are cut, as the 14 in the last row. The result
    // tells whether at least one count was cut.
    const Case cases[] = {
        {{20, 10, 10, 10}, {20, 10, 10, 10}, false},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {{21, 10, 10, 10}, {20, 10, 10, 10}, true},
        {{14, 255, 11, 200}, {14, 10, 10, 10}, true},
    };
    for (const Case& c : cases) {
        HOME_LAYOUT_RECORD r = Distinct();
        std::copy(c.counts.begin(), c.counts.end(), r.abyCount);
        EXPECT_EQ(ClampHomeLayoutCounts(r), c.cut);
        EXPECT_THAT(r.abyCount, ElementsAreArray(c.checked));
        EXPECT_THAT(r.abySlot, ElementsAreArray(Distinct().abySlot)) << "the slots stay";
    }
}

TEST(HomeLayoutTest, TheSectionIsNamedAfterModuleAndArea) {
    EXPECT_EQ(HomeLayoutSection(2, 4), u"SourceMenuIcon_2_4");
    EXPECT_EQ(HomeLayoutSection(0, 0), u"SourceMenuIcon_0_0");
    EXPECT_EQ(HomeLayoutSection(255, 10), u"SourceMenuIcon_255_10");
}

TEST(HomeLayoutTest, WithoutRootTheBuiltInDefaultsAreUsed) {
    HOME_LAYOUT_RECORD r = Distinct();
    BuildHomeLayoutDefaults(r, nullptr);
    EXPECT_THAT(r.abyCount, ElementsAre(14, 5, 6, 5));
    // The front list has 14 entries and its other six slots are set to 0. Since the record started
    // from Distinct(), slots left as they were would show 24 to 29 here.
    EXPECT_THAT(std::vector<uint8_t>(r.abySlot, r.abySlot + 20),
                ElementsAre(5, 18, 15, 1, 7, 16, 4, 2, 24, 22, 12, 13, 17, 94, 0, 0, 0, 0, 0, 0));
    // The defaults do not touch the reserved byte, so it keeps the value it had before.
    EXPECT_EQ(r.byReserved, 0xFE);
}

// Puts a store of its own in place of the global one for each test, with the program folder set
// first so that the store library can be found.
class HomeLayoutStoreTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        m_loadTimeStore = pDataManager;
        m_store = std::make_unique<CDataManager>();
        pDataManager = m_store.get();
    }
    void TearDown() override {
        // The global goes back to the earlier store before this test's store is destroyed, so it
        // does not point at a deleted object while the base class cleans up.
        pDataManager = m_loadTimeStore;
        m_store.reset();
        platform::os::SetProgramFolder("");
        DeviceRootTest::TearDown();
    }
    CDataManager* m_loadTimeStore = nullptr;
    std::unique_ptr<CDataManager> m_store;
};

TEST_F(HomeLayoutStoreTest, TheRecordRoundTripsAsItsFiftyFiveBytes) {
    HOME_LAYOUT_RECORD r = Distinct();
    EXPECT_EQ(LoadHomeLayout(r), 0) << "nothing stored yet";
    EXPECT_EQ(r, Distinct()) << "a failed load leaves the record";
    ASSERT_EQ(SaveHomeLayout(Distinct()), 1);

    uint8_t raw[kHomeLayoutSize] = {};
    // Reads the block past LoadHomeLayout, so that a mistake made alike in saving and loading
    // could not hide in the round trip.
    ASSERT_TRUE(pDataManager->LoadData(kHomeLayoutBlock, kHomeLayoutOffset, kHomeLayoutSize, raw));
    const HomeLayoutBytes expected = HomeLayoutToBytes(Distinct());
    EXPECT_THAT(raw, ElementsAreArray(expected));

    HOME_LAYOUT_RECORD loaded{};
    EXPECT_EQ(LoadHomeLayout(loaded), 1);
    EXPECT_EQ(loaded, Distinct());
}

TEST_F(HomeLayoutStoreTest, ALoadedRecordHasItsCountsChecked) {
    HomeLayoutBytes bytes = HomeLayoutToBytes(Distinct());
    // Byte 1 is the count of the second list. The bytes go straight into the store, and the load
    // cuts 255 to 10 but still answers 1.
    bytes[1] = 255;
    ASSERT_TRUE(pDataManager->SaveData(kHomeLayoutBlock, kHomeLayoutOffset, kHomeLayoutSize, bytes.data()));
    HOME_LAYOUT_RECORD loaded{};
    ASSERT_EQ(LoadHomeLayout(loaded), 1);
    EXPECT_THAT(loaded.abyCount, ElementsAre(1, 10, 3, 4));
}

TEST_F(HomeLayoutStoreTest, WithoutStoreNothingLoadsOrSaves) {
    // A missing store is a plain failure: both calls answer 0 and the record stays as it was.
    // TearDown puts the global back.
    pDataManager = nullptr;
    HOME_LAYOUT_RECORD r = Distinct();
    EXPECT_EQ(LoadHomeLayout(r), 0);
    EXPECT_EQ(SaveHomeLayout(r), 0);
    EXPECT_EQ(r, Distinct());
}

TEST_F(HomeLayoutStoreTest, TheModelsSectionOfTheSystemIniGivesTheDefaults) {
    // Covers three cases: Front has a list of its own, Custom is present but empty, and the other
    // two lists have no key.
    WriteSystemIni("Module=3\nArea=1\n[SourceMenuIcon_3_1]\nFront=1,2\nCustom=\n");
    const auto root = std::make_unique<CSystemData>();  // reads Module and Area
    ASSERT_EQ(root->m_byModule, 3);
    HOME_LAYOUT_RECORD r = Distinct();
    BuildHomeLayoutDefaults(r, root.get());
    // An empty key means an empty list with count 0, while a missing key falls back to the
    // built-in list. So the second and fourth lists keep their 5 entries and Custom loses its
    // built-in 6.
    EXPECT_THAT(r.abyCount, ElementsAre(2, 5, 0, 5));
    // The ini list replaces the built-in one as a whole: the third slot is 0, not the built-in 15.
    EXPECT_THAT(std::vector<uint8_t>(r.abySlot, r.abySlot + 3), ElementsAre(1, 2, 0));
    EXPECT_THAT(std::vector<uint8_t>(r.abySlot + 20, r.abySlot + 26), ElementsAre(1, 4, 12, 13, 68, 0));
    EXPECT_THAT(std::vector<uint8_t>(r.abySlot + 30, r.abySlot + 40),
                ElementsAreArray(std::vector<uint8_t>(10, 0)));
    EXPECT_THAT(std::vector<uint8_t>(r.abySlot + 40, r.abySlot + 46), ElementsAre(5, 1, 18, 15, 4, 0));
}

}  // namespace
