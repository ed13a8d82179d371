// CSXmData, the face of the satellite-radio module library, against the simulated SiriusXm.so: the
// 98 names with any one left out, the nine callbacks, the init record, link exit and the tag file,
// the tagging status, and the lock-code check.
#include "protocol/sxm/sxm_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "platform/tagging/sxm_tag_record.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/store/data_manager.h"
#include "tests/support/sxm_controls.h"
#include "tests/support/temp_device_root.h"

namespace {

// Ends in a slash, like the temporary folder handed to SetProgramFolder in the test without the
// library.
const std::string kBin = std::string(TK58_BIN_DIR) + "/";

// Each test builds its CSXmData as a local on top of this fixture, so the face is gone before
// TearDown runs and before m_store, which it only points to, is destroyed.
class SxmDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        // The tag store keeps a copy of its file in memory. Closing it here and in TearDown stops
        // tags of one test from showing up in the next, which has a device root of its own.
        platform::tagging::CloseSXMTaggingFile();
        m_store = std::make_unique<CDataManager>();  // once the program folder holds Memory.so
    }
    void TearDown() override {
        m_controls.Reset();
        platform::tagging::CloseSXMTaggingFile();
        platform::os::SetProgramFolder("");
    }
    // The store is lent, not handed over. No port is set, and the FrameOut test relies on that; a
    // test that needs another area changes the returned copy.
    CSXmData::Links Links() {
        CSXmData::Links links;
        links.store = m_store.get();
        return links;
    }

    // Members are built in this order and destroyed in reverse, so the temporary device root
    // outlives the controls and the store.
    test_support::TempDeviceRoot m_device{"sxm"};
    test_support::SxmControls m_controls{kBin};
    std::unique_ptr<CDataManager> m_store;
};

TEST_F(SxmDataTest, EveryNameResolvesAndALeftOutOneAloneAnswersMissing) {
    ASSERT_EQ(CSXmData::kCount, 98u);
    EXPECT_STREQ(CSXmData::kNames[0], "RegisterSXiCBFunc");
    EXPECT_STREQ(CSXmData::kNames[97], "SXiDataReset");
    {
        // The inner braces destroy this complete face before the loop below builds its first
        // incomplete one.
        CSXmData all(Links());
        ASSERT_TRUE(all.Loaded());
        for (size_t i = 0; i < CSXmData::kCount; ++i)
            EXPECT_TRUE(all.Has(static_cast<CSXmData::Index>(i))) << CSXmData::kNames[i];
    }
    // Names answered by a left-out forwarder: a getter's out-value stays, the answer is false or "0".
    const std::vector<CSXmData::Index> probes = {CSXmData::kSXiChanUpProc, CSXmData::kGetSXiCurrentChanID,
                                                 CSXmData::kGetSXiRadioID, CSXmData::kSXiTaggingStoreProc};
    // The four probes cover the kinds of forwarder: a plain command, a getter with an out-value, a
    // getter of text, and the tagging command.
    for (CSXmData::Index left : probes) {
        SCOPED_TRACE(CSXmData::kNames[left]);
        m_controls.Reset();
        // The second argument decides name by name what may be resolved: strcmp gives 0 for the
        // left-out name, so the predicate is false for that one and true for the other 97.
        CSXmData face(Links(), [&](const char* name) { return std::strcmp(name, CSXmData::kNames[left]) != 0; });
        for (size_t i = 0; i < CSXmData::kCount; ++i)
            EXPECT_EQ(face.Has(static_cast<CSXmData::Index>(i)), i != left) << CSXmData::kNames[i];
        // A value no answer is expected to give, so a getter that wrote 0 on failure would be
        // noticed.
        uint16_t channel = 77;
        switch (left) {
            case CSXmData::kSXiChanUpProc:
                EXPECT_FALSE(face.SxmChanUpProc(0));
                // False alone could also come from the library. The missing journal line shows
                // that the call never got there, and the next check shows that the neighbouring
                // command still works.
                EXPECT_FALSE(m_controls.HasLine("SXiChanUpProc 0 -> 1"));
                EXPECT_TRUE(face.SxmChanDnProc(0));
                break;
            case CSXmData::kGetSXiCurrentChanID:
                EXPECT_FALSE(face.GetSxiCurrChanID(&channel));
                EXPECT_EQ(channel, 77);
                EXPECT_TRUE(face.GetSxiMaxChanID(&channel));
                break;
            case CSXmData::kGetSXiRadioID:
                EXPECT_EQ(std::u16string(face.GetSxiRadioID()), u"0");
                // Text other than "0" from a second getter shows that the fallback belongs to the
                // missing name and not to the whole face.
                EXPECT_NE(std::u16string(face.GetSxiVersion()), u"0");
                break;
            default:
                EXPECT_FALSE(face.StoreTaggingProc());
                break;
        }
    }
}

TEST_F(SxmDataTest, WithoutTheLibraryEveryForwarderAnswersFalseZeroOrTheTextZero) {
    // Only the satellite library is out of reach now: SetUp made m_store while the folder was
    // still kBin.
    platform::os::SetProgramFolder(m_device.RootPath() + "/");  // no SiriusXm.so here
    CSXmData face(Links());
    EXPECT_FALSE(face.Loaded());
    // Preset to 9 so that the check below can tell an untouched out-value from one cleared to 0.
    uint8_t band = 9;
    EXPECT_FALSE(face.SxmBandProc());
    EXPECT_FALSE(face.GetSxiCurrBand(&band));
    EXPECT_EQ(band, 9);
    EXPECT_FALSE(face.GetSxiFlag(1));
    EXPECT_EQ(face.GetSxiScanStatus(), 0);
    EXPECT_EQ(std::u16string(face.GetSxiCurrChanInfo(0)), u"0");
    EXPECT_EQ(face.VerifyLockPwd(0), 0);
}

TEST_F(SxmDataTest, TheInitRecordByteForByte) {
    const auto r = CSXmData::InitRecord();
    // A change of the record's length stops the build; a change of any byte, the zeros included,
    // fails the comparison below.
    static_assert(sizeof(r) == 20);
    const std::array<uint8_t, 20> want = {1, 0, 0, 0, 0x7F, 0x01, 0, 0, 3, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r, want);
}

// The four areas lie back to back in block 7: 9228 + 10240 = 19468, + 20480 = 39948, + 102400 =
// 142348, and the last takes 20480. Together that is 153600 bytes, the stretch this test reads
// before and after each save.
TEST_F(SxmDataTest, AreaSavesAndLoadsLandAtTheirOffsetsWithinTheirSizes) {
    CSXmData face(Links());
    struct Case {
        uint8_t area;
        uint32_t offset;
        uint32_t length;
        int answer;
    };
    // Each area is tried at its exact size and at one byte more, which would spill into the next
    // area or past the last. A fifth area and a length of 0 are refused as well.
    const Case cases[] = {
        {0, 9228, 100, 1},     {1, 19468, 100, 1},     {2, 39948, 100, 1},     {3, 142348, 100, 1},
        {0, 9228, 10240, 1},   {0, 9228, 10241, 0},    {0, 9228, 20000, 0},    {1, 19468, 20481, 0},
        {2, 39948, 102400, 1}, {2, 39948, 102401, 0},  {3, 142348, 20480, 1},  {3, 142348, 20481, 0},
        {4, 0, 100, 0},        {1, 19468, 0, 0},
    };
    // Every case fills with a new byte value, 2 up to 15, so a save that wrote nothing cannot pass
    // on what an earlier case left behind.
    uint8_t marker = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + "/" + std::to_string(c.length));
        // At least one byte is allocated, so the case of length 0 still passes a real pointer and
        // is refused for its length, not for a null buffer.
        std::vector<uint8_t> bytes(std::max<uint32_t>(c.length, 1), ++marker);
        // What lies in block 7 around the area must be untouched by a refused save.
        std::vector<uint8_t> before(153600);
        m_store->LoadData(7, 9228, 153600, before.data());
        EXPECT_EQ(CSXmData::SaveArea(c.area, c.length, bytes.data()), c.answer);
        std::vector<uint8_t> after(153600);
        m_store->LoadData(7, 9228, 153600, after.data());
        if (c.answer) {
            // Turns the offset in the block into an index in the snapshot: area 1 starts at 19468
            // - 9228 = 10240.
            const size_t at = c.offset - 9228;
            EXPECT_EQ(std::vector<uint8_t>(after.begin() + at, after.begin() + at + c.length), bytes);
            // With the next check this covers everything outside the saved bytes, including the
            // unused rest of the same area.
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + at, before.begin()));
            EXPECT_TRUE(std::equal(after.begin() + at + c.length, after.end(), before.begin() + at + c.length));
            std::vector<uint8_t> back(c.length);
            EXPECT_EQ(CSXmData::LoadArea(c.area, c.length, back.data()), 1);
            EXPECT_EQ(back, bytes);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(CSXmData::LoadArea(c.area, c.length, bytes.data()), 0);
        }
    }
    // Area and length are valid here, so the null buffer alone causes the refusal.
    EXPECT_EQ(CSXmData::SaveArea(0, 10, nullptr), 0);
    EXPECT_EQ(CSXmData::LoadArea(0, 10, nullptr), 0);
}

TEST_F(SxmDataTest, TagStoreAndDeleteCallbacksKeepTheTagStoreRight) {
    CSXmData face(Links());
    // Builds a tag that can be told apart by its channel: channel 1 gets sid 101 and the title
    // "Song B". The stored record's frequency is then sid << 16 | channel, here (101 << 16) | 1.
    auto tag = [](uint16_t channel) {
        platform::tagging::SxmTag t;
        t.channel = channel;
        t.sid = static_cast<uint16_t>(channel + 100);
        t.name = u"Ch";
        t.title = u"Song " + std::u16string(1, static_cast<char16_t>(u'A' + channel));
        return platform::tagging::EncodeSxmTag(t);
    };
    for (uint16_t c = 0; c < 3; ++c) EXPECT_EQ(CSXmData::StoreTag(tag(c).data()), 0);
    EXPECT_EQ(face.GetCurrentTags(), 3);
    struct Case {
        int index;
        uint16_t left;
        uint32_t firstFrequency;  // of the first tag left, 0 when none
    };
    // The cases run in order on one store. 65537 cut to 16 bits would be 1 and would delete a tag,
    // so the full int must be range-checked. Index 0 removes the first tag and moves channel 1 to
    // the front, and -1 empties the store.
    const Case cases[] = {
        {65536 + 1, 3, (100u << 16) | 0},  // out of range: nothing, not tag 1
        {3, 3, (100u << 16) | 0},
        {-2, 3, (100u << 16) | 0},
        {0, 2, (101u << 16) | 1},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The answer is 0 for a refused index too, so only the count and the first record tell
        // what happened.
        EXPECT_EQ(CSXmData::DeleteTag(c.index), 0);
        EXPECT_EQ(face.GetCurrentTags(), c.left);
        const auto records = platform::tagging::SxmTagStore().Records();
        if (c.firstFrequency) {
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records[0].frequency, c.firstFrequency);
            EXPECT_EQ(records[0].source, platform::tagging::kTagSourceSxm);
        }
    }
    // The store keeps at most 100.
    for (uint16_t c = 0; c < 101; ++c) CSXmData::StoreTag(tag(c % 20).data());
    // The 101 tags repeat 20 different ones, so a count of 100 also shows that equal tags are kept
    // side by side and not merged.
    EXPECT_EQ(face.GetCurrentTags(), 100);
}

TEST_F(SxmDataTest, HostVersionAndScreenVisible) {
    CSXmData face(Links());
    char buffer[36];
    // Filled with a visible byte so that both a missing terminator and a write past it would show.
    // The version has 9 characters, its zero is at index 9, and index 10 must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CSXmData::HostVersion(buffer), 1);
    EXPECT_STREQ(buffer, "1.07.1.35");
    EXPECT_EQ(buffer[10], 'x');  // nothing past its zero
    EXPECT_EQ(CSXmData::HostVersion(nullptr), 0);
    // ScreenVisible is static, yet it follows what SetViewOpened sets on the face that exists at
    // the moment; before any call it is 0.
    EXPECT_EQ(CSXmData::ScreenVisible(), 0);
    face.SetViewOpened(true);
    EXPECT_EQ(CSXmData::ScreenVisible(), 1);
    face.SetViewOpened(false);
    EXPECT_EQ(CSXmData::ScreenVisible(), 0);
}

TEST_F(SxmDataTest, PowerUpOnlyInAreaZeroAndFrameOutRefusesWithoutAPortOrOverlong) {
    struct Case {
        uint8_t area;
        int answer;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{4, 0}}) {
        CSXmData::Links links = Links();
        links.area = c.area;
        // A new face per case, gone at the end of the round, since the static PowerUp answers from
        // the area of the face in existence.
        CSXmData face(std::move(links));
        EXPECT_EQ(CSXmData::PowerUp(), c.answer) << int(c.area);
    }
    CSXmData face(Links());
    // Larger than the overlong length tried, so 65536, one more than 16 bits can hold, still lies
    // within the buffer.
    std::vector<uint8_t> big(70000, 'a');
    EXPECT_EQ(CSXmData::FrameOut(big.data(), 65536), 0);
    EXPECT_EQ(CSXmData::FrameOut(big.data(), 4), 0);  // no port
    EXPECT_EQ(CSXmData::FrameOut(nullptr, 4), 0);
}

TEST_F(SxmDataTest, LinkExitClosesTheTagFileOnlyForPowerOff) {
    CSXmData face(Links());
    for (uint8_t kind : {0, 2, 1}) {
        SCOPED_TRACE(int(kind));
        // A tag file written behind the store's back is seen only once the store let go of its copy.
        platform::tagging::SxmTagStore().Clear();
        // Makes the shared store load the empty file, so it holds a copy that the second TagStore
        // below can make stale.
        EXPECT_EQ(face.GetCurrentTags(), 0);
        platform::tagging::TagStore other(platform::tagging::kSxmTagFile);
        platform::tagging::TagRecord r;
        r.title = u"x";
        other.Add(r);
        EXPECT_TRUE(face.SxmLinkExit(kind));
        EXPECT_TRUE(m_controls.HasLine("SXi_LnkExit " + std::to_string(kind) + " -> 1"));
        // Kind 1 drops the stale copy, and the next read finds the one tag in the file. After
        // kinds 0 and 2 the old copy still answers 0.
        EXPECT_EQ(face.GetCurrentTags(), kind == 1 ? 1 : 0);
        EXPECT_TRUE(face.GetSxiFlag(1));
    }
}

TEST_F(SxmDataTest, TaggingStatusIsStoredThenFlagTwentyIsRaised) {
    CSXmData face(Links());
    struct Case {
        uint8_t status;
        long value;
        bool answer;
        uint8_t wantStatus;
        int32_t wantValue;
    };
    // Each case starts from what the one before left. Status 2 is refused, so 3 stays, but the
    // value still falls from 12 to 0. Only status 3 keeps its value; 4, 5 and 0 are accepted with
    // the value set to 0.
    const Case cases[] = {{3, 12, true, 3, 12}, {2, 12, false, 3, 0}, {4, 9, true, 4, 0},
                          {5, 9, true, 5, 0},   {0, 9, true, 0, 0},   {6, 1, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        // Lowered before every call, so the flag seen afterwards can only come from this call; a
        // refused status must leave it down.
        face.SetSxiFlag(20, false);
        EXPECT_EQ(face.SetSxmTaggingStatus(c.status, c.value), c.answer);
        EXPECT_EQ(face.GetTaggingStatus(), c.wantStatus);
        EXPECT_EQ(face.GetTaggingValue(), c.wantValue);
        EXPECT_EQ(face.GetSxiFlag(20), c.answer);
    }
}

TEST_F(SxmDataTest, ResetDataMapsModesToKinds) {
    CSXmData face(Links());
    for (uint8_t mode : {0, 1, 2, 3}) face.ResetData(mode);
    EXPECT_TRUE(m_controls.HasLine("SXiDataReset 3 -> 1"));
    EXPECT_TRUE(m_controls.HasLine("SXiDataReset 4 -> 1"));
    EXPECT_TRUE(m_controls.HasLine("SXiDataReset 5 -> 1"));
    // Mode 3 was sent too, so a plain mode + 3 would have produced this line.
    EXPECT_EQ(m_controls.Journal().find("SXiDataReset 6"), std::string::npos);
}

TEST_F(SxmDataTest, TheLockCodeIsCheckedThroughTheLimiter) {
    platform::os::FakeClock clock;
    // Set before the face exists and taken back after the inner braces have destroyed it, so the
    // face never sees a clock that is gone.
    platform::os::SetClock(&clock);
    {
        CSXmData face(Links());
        ASSERT_TRUE(face.SetLockPwd(4321));
        EXPECT_EQ(face.VerifyLockPwd(4321), 1);
        EXPECT_EQ(face.VerifyLockPwd(1111), 0);
        // With the wrong code just above, these four make five failures in a row, which is what
        // starts the wait.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(face.VerifyLockPwd(1000 + i), 0);
        // Five failures in a row: the right code fails unchecked until the wait is over.
        EXPECT_EQ(face.VerifyLockPwd(4321), 0);
        clock.Advance(30'000);
        EXPECT_EQ(face.VerifyLockPwd(4321), 1);
        // A code of five digits is refused and leaves the old one in force, as the next check
        // shows.
        EXPECT_FALSE(face.SetLockPwd(10000));
        EXPECT_EQ(face.VerifyLockPwd(4321), 1);
    }
    platform::os::SetClock(nullptr);
}

}  // namespace
