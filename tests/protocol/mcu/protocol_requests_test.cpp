// The request builders: the MCU_TX_SLOT each queues, the refusals, and the reported state changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/board/board.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "protocol/radio/radio_data.h"
#include "tests/protocol/mcu/protocol_fixture.h"

namespace {

// The slot bytes a request of cmd with these data bytes must occupy.
Bytes Request(uint8_t cmd, const Bytes& data) {
    // The six bytes ahead of the data are the id, the byte count, 5A, A5, LEN and the id again as
    // CMD. The count covers everything behind itself, so it is data + 4. LEN covers CMD, data and
    // the checksum, so it is data + 2, although the checksum itself is not in the slot. With five
    // data bytes: count 9, LEN 7, 11 slot bytes. TakeRequest() returns 2 + count bytes, so both
    // sides have the same length.
    Bytes slot(6 + data.size());
    slot[0] = cmd;
    slot[1] = static_cast<uint8_t>(data.size() + 4);
    slot[2] = 0x5A;
    slot[3] = 0xA5;
    slot[4] = static_cast<uint8_t>(data.size() + 2);
    slot[5] = cmd;
    std::copy(data.begin(), data.end(), slot.begin() + 6);
    return slot;
}

// One builder call and the single request it must queue. build is a std::function so that a case
// can also capture test data, as the two with can and links do.
struct BuildCase {
    const char* name;
    std::function<BOOL(CProtocol&)> build;
    uint8_t cmd;
    Bytes data;
};

// The tests here call the builders directly and never run the tick, so what a builder queued stays
// in the transmit queue until the test takes it out.
class ProtocolRequestsTest : public ProtocolTest {
protected:
    // Each case must return 1 and queue exactly one request. The check for an empty queue also
    // keeps a surplus request from being taken for the next case's.
    void ExpectCases(const std::vector<BuildCase>& cases) {
        for (const BuildCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.build(P()), 1);
            EXPECT_EQ(TakeRequest(), Request(c.cmd, c.data));
            EXPECT_TRUE(NoRequest());
        }
    }
    // Builds a device status report, takes it off the queue and cuts off the six bytes ahead of
    // the data, which leaves the four status bytes to compare.
    Bytes Report() {
        EXPECT_EQ(P().TxMpuDeviceStatusRep(), 1);
        Bytes slot = TakeRequest();
        return Bytes(slot.begin() + 6, slot.end());
    }
};

TEST_F(ProtocolRequestsTest, FixedRequestsCarryTheirDataBytes) {
    // The key request in the list is refused until the start-up bit is set.
    StartupDone();
    // Every byte differs, so the expected data shows the byte order: a link value travels high
    // byte first (0x0102 as 1, 2), unlike the key value, which travels low byte first.
    const uint16_t links[6] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C};
    const uint8_t can[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ExpectCases({
        {"init", [](CProtocol& p) { return p.TxMcuInitReq(); }, 0, {0}},
        {"monitor", [](CProtocol& p) { return p.TxMcuMonitorReq(); }, 1, {0}},
        {"device", [](CProtocol& p) { return p.TxMcuDeviceReq(); }, 2, {}},
        {"source start", [](CProtocol& p) { return p.TxMcuSourceStartRep(7); }, 5, {7}},
        {"source front 5 rear 0", [](CProtocol& p) { return p.TxMcuSourceReq(5, 0); }, 6, {5, 0}},
        {"audio group", [](CProtocol& p) { return p.TxMcuAudioReq(2); }, 9, {2}},
        {"key value low byte first",
         [](CProtocol& p) { return p.TxMcuKeyReq(164, 0x01020304); },
         12,
         {0xA4, 0x04, 0x03, 0x02, 0x01}},
        {"radio info", [](CProtocol& p) { return p.TxRadioInfoReq(3); }, 15, {3}},
        {"cdc info", [](CProtocol& p) { return p.TxCDCInfoReq(); }, 17, {}},
        {"upgrade start", [](CProtocol& p) { return p.TxMcuUPGStartReq(); }, 20, {}},
        {"upgrade checksum high byte first",
         [](CProtocol& p) { return p.TxMcuUPGCheckSumReq(0x1234); },
         22,
         {0x12, 0x34}},
        {"version", [](CProtocol& p) { return p.TxMcuVersionReq(); }, 23, {}},
        {"all settings", [](CProtocol& p) { return p.TxMcuGetSettingsReq(); }, 25, {}},
        {"debug type 0", [](CProtocol& p) { return p.TxMcuDebugReq(0, 5, 6); }, 27, {0, 5, 0, 0}},
        {"debug type 1", [](CProtocol& p) { return p.TxMcuDebugReq(1, 5, 6); }, 27, {1, 0, 5, 6}},
        {"debug type 2", [](CProtocol& p) { return p.TxMcuDebugReq(2, 5, 6); }, 27, {2, 5, 6, 0}},
        {"debug other type", [](CProtocol& p) { return p.TxMcuDebugReq(9, 5, 6); }, 27, {9, 0, 0, 0}},
        {"steering-wheel table", [](CProtocol& p) { return p.TxMcuSwcReq(); }, 34, {}},
        {"steering-wheel mode", [](CProtocol& p) { return p.TxMcuSwcSetMode(1, 4); }, 36, {1, 4}},
        {"can bt info",
         [&](CProtocol& p) { return p.TxMcuCanBTInfo(can); },
         41,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"service link",
         [&](CProtocol& p) { return p.TxMcuServiceLinkReq(4, links); },
         44,
         {4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"service link without values",
         [](CProtocol& p) { return p.TxMcuServiceLinkReq(4, nullptr); },
         44,
         {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"hd radio band", [](CProtocol& p) { return p.TxHdRadioBandInfo(2); }, 48, {2}},
    });
    // Calls that return 0 must leave the queue untouched. A null pointer is refused for the BT
    // info, while the service link request above accepts one and sends twelve zeros.
    EXPECT_EQ(P().TxMcuLcdInfoRep(), 0);
    EXPECT_EQ(P().TxMcuCanBTInfo(nullptr), 0);
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolRequestsTest, KeyRequestWaitsForTheStartUpData) {
    // The refused request is not held back for later; the caller has to make it again once the
    // start-up data is in.
    EXPECT_EQ(P().TxMcuKeyReq(164, 0x01020304), 0);
    EXPECT_TRUE(NoRequest());
    StartupDone();
    EXPECT_EQ(P().TxMcuKeyReq(164, 0x01020304), 1);
    const Bytes slot = TakeRequest();
    // Written out in full instead of through Request(), so the slot layout is also checked without
    // that helper: id 12, count 5 + 4 = 9, LEN 5 + 2 = 7, CMD 0x0C, key 0xA4 (164), then the value
    // low byte first.
    EXPECT_EQ(slot, (Bytes{12, 9, 0x5A, 0xA5, 0x07, 0x0C, 0xA4, 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(ProtocolRequestsTest, UpgradeKeysSetAndClearTheUpgradeBits) {
    StartupDone();
    // before and after hold only the two upgrade bits of dwMpuStatus.
    struct Case {
        uint8_t code;
        uint32_t value;
        uint32_t before;
        uint32_t after;
    };
    const uint32_t both = kMpuUpgradeRequested | kMpuUpgradeOnly;
    // Code 162 sets the request bit when the low byte of the value is 0 and clears it when that
    // byte is 1; 0x100 has low byte 0 and therefore sets it. Code 163 with value 0 clears both
    // bits. Code 164 stands for a key that must leave them alone.
    const Case cases[] = {
        {162, 0, 0, kMpuUpgradeRequested},
        {162, 0x100, 0, kMpuUpgradeRequested},  // only the low byte counts
        {162, 1, kMpuUpgradeRequested, 0},
        {163, 0, both, 0},
        {164, 0, both, both},
    };
    for (const Case& c : cases) {
        // Only the two bits under test are forced to the starting state, so a case does not depend
        // on the one before it and the other status bits survive.
        S().dwMpuStatus = (S().dwMpuStatus & ~both) | c.before;
        EXPECT_EQ(P().TxMcuKeyReq(c.code, c.value), 1);
        EXPECT_EQ(S().dwMpuStatus & both, c.after) << int(c.code) << " " << c.value;
        EXPECT_EQ(TakeRequest()[0], 12);  // queued in every case
    }
}

TEST_F(ProtocolRequestsTest, UpgradeDataFitsOneFrame) {
    Bytes image(64);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    // 258 is 0x0102 and leads the data high byte first, as 01 02. With the 64 image bytes that
    // makes 66 data bytes, hence LEN 68.
    EXPECT_EQ(P().TxMcuUPGDataReq(258, image.data(), 64), 1);
    Bytes data(2 + image.size());
    data[0] = 0x01;
    data[1] = 0x02;
    std::copy(image.begin(), image.end(), data.begin() + 2);
    const Bytes slot = TakeRequest();
    EXPECT_EQ(slot, Request(21, data));
    EXPECT_EQ(slot[4], 68);  // LEN

    // The byte count LEN + 2 must fit a byte: 249 image bytes are the most.
    const Bytes big(250, 0xEE);
    EXPECT_EQ(P().TxMcuUPGDataReq(1, big.data(), 250), 0);
    EXPECT_TRUE(NoRequest());
    EXPECT_EQ(P().TxMcuUPGDataReq(1, big.data(), 249), 1);
    // 249 image bytes, the two leading bytes and the four bytes 5A A5 LEN CMD add up to 255. One
    // image byte more would need 256, which a byte would wrap to 0.
    EXPECT_EQ(TakeRequest()[1], 255);
    // The size would fit here; the null image alone is the reason for the refusal.
    EXPECT_EQ(P().TxMcuUPGDataReq(1, nullptr, 4), 0);
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolRequestsTest, SettingGroupsAreSentFromTheBlock) {
    StartupDone();
    S().byScreenOffDelay = 2;
    S().dwGeneralFlags = 1u << 3;
    EXPECT_EQ(P().TxMcuSetSettingReq(3, 0), 1);
    EXPECT_EQ(TakeRequest(), Request(24, {3, 0x90, 0, 0, 0, 0, 0, 0}));
    // The group's byte is put together from settings, not copied: with 0xE in dwVolumeOptions it
    // goes out as 0x13.
    S().dwVolumeOptions = 0xE;
    EXPECT_EQ(P().TxMcuSetSettingReq(9, 0), 1);
    EXPECT_EQ(TakeRequest(), Request(24, {9, 0x13}));
    // Only groups 0 to 9 exist.
    EXPECT_EQ(P().TxMcuSetSettingReq(10, 0), 0);
    EXPECT_EQ(P().TxMcuSetSettingReq(255, 0), 0);
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolRequestsTest, SettingGroupRequestWaitsForTheStartUpData) {
    // The fixture leaves the start-up bit clear. Without this check the refusals below could fail
    // for a reason that has nothing to do with the builder.
    ASSERT_EQ(S().dwSysStatus & kSysStartupDone, 0u);
    for (uint8_t group = 0; group < kSettingGroupCount; ++group) {
        EXPECT_EQ(P().TxMcuSetSettingReq(group, 0), 0) << "group " << int(group);
    }
    // This setter sends group 7 by itself, so it has to respect the same wait as a direct request.
    P().SetVideoWideScreen(true);
    EXPECT_TRUE(NoRequest());
    StartupDone();
    EXPECT_EQ(P().TxMcuSetSettingReq(8, 0), 1);
    EXPECT_EQ(TakeRequest()[0], 24);
}

// The fields are numbered 1 to 12 in the order they travel, behind the audio group number 0, so
// two swapped fields would show up at once. byFadItem0 goes between the balance values and
// abyFadItems, and a 99 in the data would mean that the maximum volume had slipped in.
TEST_F(ProtocolRequestsTest, FaderGroupInItsOrder) {
    AUDIO_SETTINGS& a = S().Audio;
    a.byMute = 1;
    a.byVolume = 2;
    a.byMaxVolume = 99;  // answered by the MCU, never sent
    for (uint8_t i = 0; i < 4; ++i) {
        a.abyFaderBalance[i] = static_cast<uint8_t>(3 + i);
        a.abyFadItems[i] = static_cast<uint8_t>(8 + i);
    }
    a.byFadItem0 = 7;
    a.byVolume3 = 12;
    EXPECT_EQ(P().TxMcuSetFadReq(), 1);
    EXPECT_EQ(TakeRequest(), Request(8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(ProtocolRequestsTest, EqRequestStoresTheModeAndSendsTheTypesLayout) {
    // positions lists the offsets in the source's record whose bytes are sent, in sending order.
    // Type 0 takes 24 bytes: offsets 3, 7 and 11, then the same three again every 13 bytes up to
    // 94, 98 and 102. Type 1 takes 12 bytes and type 2 takes 18.
    struct Case {
        uint8_t chip;
        std::vector<uint8_t> positions;
    };
    const Case cases[] = {
        {0, {3, 7, 11, 16, 20, 24, 29, 33, 37, 42, 46, 50, 55, 59, 63, 68, 72, 76, 81, 85, 89, 94, 98, 102}},
        {1, {2, 15, 28, 43, 44, 45, 47, 48, 49, 51, 52, 53}},
        {2, {2, 15, 28, 107, 108, 109, 111, 112, 113, 115, 116, 117, 119, 120, 121, 123, 124, 125}},
    };
    EQ_SOURCE_RECORD& rec = S().Audio.aEqRecord[24];
    // Each record byte holds its own offset, so a byte in the request tells where it was read, and
    // the position list can serve as the expected data.
    for (size_t i = 0; i < sizeof rec.abyData; ++i) rec.abyData[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        S().Audio.byAspChipType = c.chip;
        EXPECT_EQ(P().TxMcuSetEQReq(24, static_cast<uint8_t>(0x40 + c.chip)), 1);
        // The mode is stored in byte 0 of the record. No layout reads that offset, so the record
        // need not be filled again for the next chip type.
        EXPECT_EQ(rec.abyData[0], 0x40 + c.chip);
        // The data begins with audio group 1, the source and the mode. Source 24 is the last one
        // that is accepted.
        Bytes data = {1, 24, static_cast<uint8_t>(0x40 + c.chip)};
        for (uint8_t at : c.positions) data.push_back(at);
        EXPECT_EQ(TakeRequest(), Request(8, data)) << "type " << int(c.chip);
    }
}

TEST_F(ProtocolRequestsTest, EqRequestsRefuseSourcesAndTypesThatDoNotExist) {
    S().Audio.byAspChipType = 1;
    // A copy of the whole block, to prove that a refused request changes no setting either. A
    // store made before the range check would show in the comparison, and for source 25 it would
    // land behind the last record.
    const SYSTEM_SETTINGS before = S();
    EXPECT_EQ(P().TxMcuSetEQReq(25, 1), 0);
    EXPECT_EQ(P().TxMcuSetEQReq(255, 1), 0);
    EXPECT_EQ(P().TxMcuSetEqBandGain(25, 1), 0);
    S().Audio.byAspChipType = 3;
    EXPECT_EQ(P().TxMcuSetEQReq(2, 1), 0);
    // The test itself changed the chip type, so it has to be put back before the blocks are
    // compared.
    S().Audio.byAspChipType = 1;
    EXPECT_EQ(std::memcmp(&before, &S(), sizeof before), 0);
    EXPECT_TRUE(NoRequest());
}

TEST_F(ProtocolRequestsTest, GainRequestStoresOneGainAndSendsAll) {
    // Each source's gain is its own number, which makes a missing or misplaced gain visible in the
    // request.
    for (uint8_t s = 0; s < kEqSourceCount; ++s) S().Audio.aEqRecord[s].abyData[1] = s;
    EXPECT_EQ(P().TxMcuSetEqBandGain(5, 0x77), 1);
    EXPECT_EQ(S().Audio.aEqRecord[5].abyData[1], 0x77);
    Bytes data = {2};
    for (uint8_t s = 1; s < kEqSourceCount; ++s) data.push_back(s == 5 ? 0x77 : s);
    EXPECT_EQ(TakeRequest(), Request(8, data));
    EXPECT_EQ(P().TxMcuSetEqBandGain(0, 9), 1);  // source 0 is stored, and only 1 to 24 travel
    EXPECT_EQ(S().Audio.aEqRecord[0].abyData[1], 9);
    // Six bytes ahead of the data, the group number 2 and 24 gains: 31 bytes.
    EXPECT_EQ(TakeRequest().size(), 6u + 25u);
}

TEST_F(ProtocolRequestsTest, FilterAndSpeakerGroups) {
    for (uint8_t i = 0; i < 10; ++i) S().Audio.abyFilter[i] = static_cast<uint8_t>(0x10 + i);
    for (uint8_t i = 0; i < 9; ++i) S().Audio.abySpeaker[i] = static_cast<uint8_t>(0x20 + i);
    // Chip type 0 has no filter request and is refused; type 1 sends the first three filter bytes,
    // type 2 all ten.
    S().Audio.byAspChipType = 0;
    EXPECT_EQ(P().TxMcuSetFilterSetting(), 0);
    EXPECT_TRUE(NoRequest());
    S().Audio.byAspChipType = 1;
    EXPECT_EQ(P().TxMcuSetFilterSetting(), 1);
    EXPECT_EQ(TakeRequest(), Request(8, {3, 0x10, 0x11, 0x12}));
    S().Audio.byAspChipType = 2;
    EXPECT_EQ(P().TxMcuSetFilterSetting(), 1);
    EXPECT_EQ(TakeRequest(), Request(8, {3, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}));
    EXPECT_EQ(P().TxMcuSetSpkSetting(), 1);
    // The speaker bytes do not travel in block order: bytes 3 to 8 go first, then 0 to 2.
    EXPECT_EQ(TakeRequest(), Request(8, {4, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x20, 0x21, 0x22}));
}

TEST_F(ProtocolRequestsTest, SteeringWheelTableGoesBackWhole) {
    Bytes table;
    for (uint8_t i = 0; i < 33; ++i) {
        S().SwcKeyTable.abyData[i] = static_cast<uint8_t>(100 + i);
        table.push_back(static_cast<uint8_t>(100 + i));
    }
    EXPECT_EQ(P().TxMcuSetSwc(), 1);
    EXPECT_EQ(TakeRequest(), Request(35, table));
}

TEST_F(ProtocolRequestsTest, RadioDebugRequestCarriesTheAdjustableTunerValues) {
    ASSERT_NE(m_root->m_pRadioData, nullptr);
    for (uint8_t i = 0; i < 5; ++i)
        m_root->m_pRadioData->m_DebugInfo.abyItem7[i] = static_cast<uint8_t>(70 + i);
    // abyItem7[0], here 70, is not sent. The data is the argument 3, items 1 to 4 and four zeros.
    EXPECT_EQ(P().TxMcuRadioDBGReq(3), 1);
    EXPECT_EQ(TakeRequest(), Request(43, {3, 71, 72, 73, 74, 0, 0, 0, 0}));
}

TEST_F(ProtocolRequestsTest, DeviceStatusReport) {
    // The flags are added to those the fresh root already has; the two later cases assign the
    // whole word.
    S().dwMpuStatus |= kMpuStorageCard | (kDeviceKindUsb << kMpuFrontKindShift);
    EXPECT_EQ(Report(), (Bytes{0x21, 0, 0, 1}));
    EXPECT_EQ(S().dwSysStatus & kSysReportPending, 0u);
    // Volume type 3 sets D2 bit 6; MPU flag 0 marks the report as pending.
    S().dwMpuStatus = kMpuConstructed | kMpuStatusFlag0;
    EXPECT_EQ(Report(), (Bytes{0x01, 0x02, 0x40, 0}));
    EXPECT_NE(S().dwSysStatus & kSysReportPending, 0u);
    // The next case expects this bit to be set again. Left standing, it would satisfy that check
    // even if the report did not set it.
    S().dwSysStatus &= ~kSysReportPending;
    // The telephone channel gives volume type 4: no bit 6.
    S().dwMpuStatus = kMpuConstructed | kMpuTelAudio;
    EXPECT_EQ(Report(), (Bytes{0x01, 0x01, 0, 0}));
    EXPECT_NE(S().dwSysStatus & kSysReportPending, 0u);
}

// mask names the status bits a change may touch and value what they must be afterwards; a mask of
// 0 means that nothing may change. reports is the number of status reports the change queues, and
// counts only if reported is true.
struct StateCase {
    const char* name;
    std::function<void(CProtocol&)> change;
    uint32_t mask;
    uint32_t value;
    bool reported;
    int reports = 1;
};

TEST_F(ProtocolRequestsTest, StateChangesAreReported) {
    // Builds a device notification. The type can be overridden to make one that has a port's name
    // but is not a port.
    auto port = [](const char16_t* name, uint32_t type = kDeviceTypePort) {
        DEVICE_BROADCAST_PORT p;
        p.hdr.dwSize = sizeof p;
        p.hdr.dwDeviceType = type;
        platform::os::StrCopy(p.szName, std::size(p.szName), name);
        return p;
    };
    const DEVICE_BROADCAST_PORT card = port(u"DSK3:");
    // The name has no colon here, while the card's has one; both must be recognised. DSK31: below
    // begins like the card's name but is another disk, so comparing only the first characters
    // would be wrong.
    const DEVICE_BROADCAST_PORT usb = port(u"DSK4");
    const DEVICE_BROADCAST_PORT com = port(u"COM1:");
    const DEVICE_BROADCAST_PORT card31 = port(u"DSK31:");
    const DEVICE_BROADCAST_PORT volume = port(u"DSK3:", 2);
    const uint32_t kind = kMpuFrontKindMask;
    // The cases run in this order on one settings block and build on each other: "flag 0 off"
    // clears what "flag 0 on" set, and "docked player in" finds the analogue audio bit still set
    // by an earlier case, which is how its clearing becomes visible.
    const StateCase cases[] = {
        {"flag 0 on", [](CProtocol& p) { p.SetMpuStatusFlag(0, true); }, kMpuStatusFlag0, kMpuStatusFlag0,
         true},
        {"flag 0 off", [](CProtocol& p) { p.SetMpuStatusFlag(0, false); }, kMpuStatusFlag0, 0, true},
        {"flag 1 on", [](CProtocol& p) { p.SetMpuStatusFlag(1, true); }, kMpuStatusFlag1, kMpuStatusFlag1,
         true},
        {"flag 2 is no flag", [](CProtocol& p) { p.SetMpuStatusFlag(2, true); }, 0, 0, false},
        {"analogue audio", [](CProtocol& p) { EXPECT_TRUE(p.SetiPodUseAnologAudio(true)); },
         kMpuiPodAnalogAudio, kMpuiPodAnalogAudio, true},
        {"card arrives", [&](CProtocol& p) { p.DeviceInsertOrRemove(&card.hdr, true); }, kMpuStorageCard,
         kMpuStorageCard, true},
        {"card leaves", [&](CProtocol& p) { p.DeviceInsertOrRemove(&card.hdr, false); }, kMpuStorageCard, 0,
         true},
        {"usb arrives", [&](CProtocol& p) { p.DeviceInsertOrRemove(&usb.hdr, true); }, kind,
         kDeviceKindUsb << kMpuFrontKindShift, true},
        {"usb leaves", [&](CProtocol& p) { p.DeviceInsertOrRemove(&usb.hdr, false); }, kind, 0, true},
        {"another port", [&](CProtocol& p) { p.DeviceInsertOrRemove(&com.hdr, true); }, 0, 0, false},
        {"another disk", [&](CProtocol& p) { p.DeviceInsertOrRemove(&card31.hdr, true); }, 0, 0, false},
        {"not a port", [&](CProtocol& p) { p.DeviceInsertOrRemove(&volume.hdr, true); }, 0, 0, false},
        {"no notification", [](CProtocol& p) { p.DeviceInsertOrRemove(nullptr, true); }, 0, 0, false},
        // The player's connection (or disconnection) also turns its analogue audio off, one more report.
        {"docked player in", [](CProtocol& p) { p.iPodInsertOrRemove(true); }, kind | kMpuiPodAnalogAudio,
         kDeviceKindiPod << kMpuFrontKindShift, true, 2},
        {"docked player out", [](CProtocol& p) { p.iPodInsertOrRemove(false); }, kind | kMpuiPodAnalogAudio,
         0, true, 2},
        {"keypad menu is not reported", [](CProtocol& p) { p.SetKeyPadMenu(true); }, kMpuKeyPadMenu,
         kMpuKeyPadMenu, false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = S().dwMpuStatus;
        c.change(P());
        // Bits outside the mask must come through unchanged, for instance the card bit while the
        // USB kind is written.
        EXPECT_EQ(S().dwMpuStatus & ~c.mask, before & ~c.mask);
        EXPECT_EQ(S().dwMpuStatus & c.mask, c.value);
        for (int i = 0; c.reported && i < c.reports; ++i) {
            const Bytes slot = TakeRequest();
            // Stops here when a report is missing, since an empty result has no byte 0 to read.
            // The check behind the loop catches surplus reports.
            ASSERT_FALSE(slot.empty());
            EXPECT_EQ(slot[0], 3);
        }
        EXPECT_TRUE(NoRequest());
    }
}

TEST_F(ProtocolRequestsTest, WideScreenIsSentWithGroupSeven) {
    // The setter goes through the setting request, which queues nothing before start-up is done.
    StartupDone();
    P().SetVideoWideScreen(true);
    EXPECT_TRUE(P().GetVideoWideScreen());
    EXPECT_EQ(TakeRequest(), Request(24, {7, 0x04, 0, 0}));
    P().SetVideoWideScreen(false);
    EXPECT_EQ(TakeRequest(), Request(24, {7, 0, 0, 0}));
}

TEST_F(ProtocolRequestsTest, iPodMuteIsAKey) {
    StartupDone();
    P().SetiPodAudioMute(true);
    // Key code 178 with the new state as its 32-bit value, low byte first: on is 1, 0, 0, 0.
    EXPECT_EQ(TakeRequest(), Request(12, {178, 1, 0, 0, 0}));
    P().SetiPodAudioMute(false);
    EXPECT_EQ(TakeRequest(), Request(12, {178, 0, 0, 0, 0}));
}

TEST_F(ProtocolRequestsTest, InsertedDevicesAreFoundByTheirLegacyNames) {
    // Plain directories stand in for the devices. Detection goes by whether the path mapped to a
    // legacy name exists, so an empty directory is enough.
    const std::string card = m_dir + "/card";
    const std::string usb = m_dir + "/usb";
    std::filesystem::create_directory(card);
    std::filesystem::create_directory(usb);
    platform::os::SetPortPath("DSK3:", card);
    platform::os::SetPortPath("DSK4:", usb);
    P().DetectInsertedDevice();
    EXPECT_NE(S().dwMpuStatus & kMpuStorageCard, 0u);
    EXPECT_EQ((S().dwMpuStatus >> kMpuFrontKindShift) & 7u, kDeviceKindUsb);
    // A docked player wins over the stick.
    platform::os::SetPortPath("IPD1:", card);
    P().DetectInsertedDevice();
    EXPECT_EQ((S().dwMpuStatus >> kMpuFrontKindShift) & 7u, kDeviceKindiPod);
    // A mapped path that is gone is no device; the card bit is cleared first.
    std::filesystem::remove(card);
    P().DetectInsertedDevice();
    EXPECT_EQ(S().dwMpuStatus & kMpuStorageCard, 0u);
    // Detection only updates the status bits, unlike DeviceInsertOrRemove(), which queues a report
    // for each change. Reports do not wait for the start-up data, so the missing start-up bit is
    // not the reason.
    EXPECT_TRUE(NoRequest());  // nothing is reported
}

TEST_F(ProtocolRequestsTest, NavigationMicrophone) {
    // Switching on selects input mode 2 and switching off mode 1; the level comes from
    // m_byVRMicLevel, 63 at first.
    EXPECT_EQ(P().SetNavigationVRMic(true), 1);
    auto wave = platform::board::DeviceWaveIn();
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->mode, 2u);
    EXPECT_EQ(wave->level, 63u);
    // Each switch writes the level along with the mode, so the 20 has to reach the board with the
    // next call, even though that call switches the microphone off.
    P().m_byVRMicLevel = 20;
    EXPECT_EQ(P().SetNavigationVRMic(false), 1);
    EXPECT_EQ(platform::board::DeviceWaveIn()->mode, 1u);
    EXPECT_EQ(platform::board::DeviceWaveIn()->level, 20u);
    // The reset must restore both the stored level and the one on the board. If it changed the
    // field alone, the board would stay at 20 until the next switch.
    EXPECT_EQ(P().ResetNavigationVRMic(), 1);
    EXPECT_EQ(P().m_byVRMicLevel, 63);
    EXPECT_EQ(platform::board::DeviceWaveIn()->level, 63u);
}

}  // namespace
