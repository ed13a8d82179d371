// CProtocol: construction values, the initial parental text, the accessors and the tables.
#include "protocol/mcu/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/protocol/mcu/protocol_fixture.h"

namespace {

// Joins seven bytes that lie in three separate fields: three of the password, the system number
// and the first three of szMpegText4. Reading stops at the first zero, so a six-character text
// such as "907856" needs the seventh byte to be 0, while seven non-zero bytes would all be taken.
std::string ParentalText(const SYSTEM_SETTINGS& s) {
    const uint8_t bytes[7] = {s.abyParentalPassword[0],
                              s.abyParentalPassword[1],
                              s.abyParentalPassword[2],
                              s.bySystemNumber,
                              static_cast<uint8_t>(s.szMpegText4[0]),
                              static_cast<uint8_t>(s.szMpegText4[1]),
                              static_cast<uint8_t>(s.szMpegText4[2])};
    std::string text;
    for (uint8_t b : bytes) {
        if (b == 0) break;
        text += static_cast<char>(b);
    }
    return text;
}

// Lets a test put its own system.ini in place before it builds a CProtocol, as the parental text
// is taken from that file during construction.
class ProtocolConstructionTest : public ProtocolTest {
protected:
    void WriteSystemIni(const std::string& text) {
        std::filesystem::create_directories(m_dir + "/FlashDisk/TK58");
        // Binary mode keeps the line ends and the non-ASCII bytes of a case as written. Opening
        // truncates the file, so each case replaces the one before, and the temporary stream is
        // closed at the end of the statement, before the caller builds its object.
        std::ofstream(m_dir + "/FlashDisk/TK58/system.ini", std::ios::binary) << text;
    }
};

TEST_F(ProtocolConstructionTest, StartsWithTheConstructionValues) {
    // A const object built here and only read, so the values seen are those the constructor left.
    const CProtocol p(m_root.get());
    const SYSTEM_SETTINGS& s = p.m_SysSettings;
    // The status words are compared whole, so an extra bit set at construction fails as well as a
    // missing one.
    EXPECT_EQ(s.dwSysStatus, kSysOsdState | kSysMonitorOn);
    EXPECT_EQ(s.dwMpuStatus, kMpuConstructed);
    EXPECT_EQ(s.dwDeviceStatus, 0u);
    for (uint8_t b : s.Audio.abyFaderBalance) EXPECT_EQ(b, 24);
    EXPECT_EQ(p.m_byVRMicLevel, 63);
    EXPECT_EQ(p.m_byCurrentView, 0);
    EXPECT_EQ(p.m_byMcuInitInfo2, 0);
    EXPECT_EQ(ParentalText(s), "907856");
    // Everything else is zero.
    SYSTEM_SETTINGS rest = s;
    // The fields checked above are cleared in a copy, which lets one comparison cover the
    // remainder of the block. Only the first three bytes of szMpegText4 are cleared, so the bytes
    // after them must be zero already. A new non-zero construction value has to be added both
    // above and here.
    rest.dwSysStatus = 0;
    rest.dwMpuStatus = 0;
    std::memset(rest.Audio.abyFaderBalance, 0, 4);
    std::memset(rest.abyParentalPassword, 0, 3);
    rest.bySystemNumber = 0;
    std::memset(rest.szMpegText4, 0, 3);
    SYSTEM_SETTINGS zero;
    // memcmp looks at each byte, padding included, so the reference block is filled by memset and
    // not member by member.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0);
}

// Section and key match in either case and blanks around the equals sign are dropped. A value that
// is refused gives the default "907856" as a whole: seven digits are not cut down to six, and a
// text with bytes above 0x7F is not taken in part.
TEST_F(ProtocolConstructionTest, InitialParentalTextIsASetting) {
    struct Case {
        const char* ini;
        const char* text;
    };
    const Case cases[] = {
        {"[Parental]\nInitialPassword=123456\n", "123456"},     {"[parental]\ninitialpassword = 42\n", "42"},
        {"[Parental]\nInitialPassword=1234567\n", "907856"},     // longer than the seven bytes hold
        {"[Parental]\nInitialPassword=12\xC3\xA9\n", "907856"},  // not single-byte text
        {"[Other]\nInitialPassword=111111\n", "907856"},
    };
    for (const Case& c : cases) {
        WriteSystemIni(c.ini);
        // A new object for each case, after the file is written: the setting is picked up in the
        // constructor.
        const CProtocol p(m_root.get());
        EXPECT_EQ(ParentalText(p.m_SysSettings), c.text) << c.ini;
    }
}

TEST(ProtocolTablesTest, MpegSources) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // All 256 source numbers are tried, and just 1, 3 and 4 count as MPEG.
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(CProtocol::IsMpegSource(static_cast<uint8_t>(s)), s == 1 || s == 3 || s == 4) << s;
    }
}

class ProtocolAccessorTest : public ProtocolTest {};

// The telephone bit decides first and gives type 4 whatever the options say. Otherwise either
// status flag gives type 3, unless the low two bits of dwVolumeOptions are 2, which gives 0.
// Volume 3 follows the options alone: it reads 0 when those two bits are 2, even for type 4.
// Options 6 behave like 2, since 6 & 3 is 2.
TEST_F(ProtocolAccessorTest, VolumeByChannelType) {
    struct Case {
        uint32_t mpu;
        uint32_t volumeOptions;
        int type;         // GetMultiVolumeType
        uint8_t volume3;  // GetMultiVolume(3)
    };
    const Case cases[] = {
        {0, 0, 0, 33},
        {kMpuTelAudio, 0, 4, 33},
        {kMpuTelAudio | kMpuStatusFlag0, 2, 4, 0},
        {kMpuStatusFlag0, 0, 3, 33},
        {kMpuStatusFlag1, 1, 3, 33},
        {kMpuStatusFlag1, 2, 0, 0},
        {kMpuStatusFlag0, 6, 0, 0},  // bits 0 to 1 are what count
        {0, 2, 0, 0},
        {0, 3, 0, 33},
    };
    // Three different levels, so that a result tells which field it came from: types 0, 4 and 5
    // read byVolume, 2 reads byVolume2, 3 reads byVolume3, and 1 and 6 give 0.
    S().Audio.byVolume = 11;
    S().Audio.byVolume2 = 22;
    S().Audio.byVolume3 = 33;
    for (const Case& c : cases) {
        S().dwMpuStatus = c.mpu;
        S().dwVolumeOptions = c.volumeOptions;
        EXPECT_EQ(P().GetMultiVolumeType(), c.type) << c.mpu << " " << c.volumeOptions;
        EXPECT_EQ(P().GetMultiVolume(3), c.volume3);
        EXPECT_EQ(P().GetMultiVolume(0), 11);
        EXPECT_EQ(P().GetMultiVolume(4), 11);
        EXPECT_EQ(P().GetMultiVolume(5), 11);
        EXPECT_EQ(P().GetMultiVolume(2), 22);
        EXPECT_EQ(P().GetMultiVolume(1), 0);
        EXPECT_EQ(P().GetMultiVolume(6), 0);
    }
}

// The mode is the two-bit number at bits 11 and 12 of dwGeneralFlags. Mode 1 keeps the day level
// and mode 2 the night level; modes 0 and 3 follow the illumination bit.
TEST_F(ProtocolAccessorTest, DimmerLevelByModeAndIllumination) {
    struct Case {
        uint32_t mode;
        bool night;
        uint8_t want;
    };
    const Case cases[] = {
        {0, false, 10}, {0, true, 4}, {1, false, 10}, {1, true, 10},
        {2, false, 4},  {2, true, 4}, {3, false, 10}, {3, true, 4},
    };
    for (const Case& c : cases) {
        // Both levels are set anew for each case because SetDimmerValue below overwrites one of
        // them.
        S().byDimmerDay = 10;
        S().byDimmerNight = 4;
        S().dwGeneralFlags = c.mode << 11;
        S().dwDeviceStatus = c.night ? kDevIllumination : 0;
        EXPECT_EQ(P().GetDimmerValue(), c.want) << c.mode << " " << c.night;
        EXPECT_TRUE(P().SetDimmerValue(99));
        // The setter must choose the same field as the getter and leave the other alone. With mode
        // 2 and no illumination the getter gives 4, so the night level becomes 99 and the day
        // level stays 10.
        EXPECT_EQ(c.want == 10 ? S().byDimmerDay : S().byDimmerNight, 99);
        EXPECT_EQ(c.want == 10 ? S().byDimmerNight : S().byDimmerDay, c.want == 10 ? 4 : 10);
    }
}

// Pairs a change made directly in the settings block with the accessor that should notice it, so a
// wrong mask in the accessor shows up.
struct FlagCase {
    const char* name;
    std::function<void(SYSTEM_SETTINGS&)> set;
    std::function<bool(CProtocol&)> get;
};

TEST_F(ProtocolAccessorTest, FlagGettersReadTheirBits) {
    const FlagCase cases[] = {
        {"mpu flag 0", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= kMpuStatusFlag0; },
         [](CProtocol& p) { return p.GetMpuStatusFlag(0); }},
        {"mpu flag 1", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= kMpuStatusFlag1; },
         [](CProtocol& p) { return p.GetMpuStatusFlag(1); }},
        {"pandora setting", [](SYSTEM_SETTINGS& s) { s.dwGeneralFlags |= 1u << 2; },
         [](CProtocol& p) { return p.IsPandoraSettingOn(); }},
        {"external microphone", [](SYSTEM_SETTINGS& s) { s.wBTSettings |= 1u << 3; },
         [](CProtocol& p) { return p.IsUseExternalMicrophone(); }},
        {"wide screen", [](SYSTEM_SETTINGS& s) { s.dwVideoOptions |= 1; },
         [](CProtocol& p) { return p.GetVideoWideScreen(); }},
        {"keypad menu", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= kMpuKeyPadMenu; },
         [](CProtocol& p) { return p.GetKeyPadMenu(); }},
        {"analogue audio", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= kMpuiPodAnalogAudio; },
         [](CProtocol& p) { return p.IsiPodUseAnologAudio(); }},
        {"telephone channel", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= kMpuTelAudio; },
         [](CProtocol& p) { return p.IsCurrentTelAudioChannel(); }},
        {"parking", [](SYSTEM_SETTINGS& s) { s.dwDeviceStatus |= kDevParkingBrake; },
         [](CProtocol& p) { return p.GetParkingStatus(); }},
        {"ignition", [](SYSTEM_SETTINGS& s) { s.dwDeviceStatus |= kDevAccOn; },
         [](CProtocol& p) { return p.IsUnitAccOn(); }},
        {"amplifier warning", [](SYSTEM_SETTINGS& s) { s.dwDeviceStatus |= kDevAmpWarning; },
         [](CProtocol& p) { return p.IsAmpWarning(); }},
        {"camera picture", [](SYSTEM_SETTINGS& s) { s.dwSysStatus |= kSysCameraPicture; },
         [](CProtocol& p) { return p.IsCurrCameraMode(); }},
        {"camera shown", [](SYSTEM_SETTINGS& s) { s.dwSysStatus |= kSysCameraShown; },
         [](CProtocol& p) { return p.IsCurrCameraMode(); }},
        {"camera by hand", [](SYSTEM_SETTINGS& s) { s.dwSysStatus |= kSysCameraShown | kSysCameraManual; },
         [](CProtocol& p) { return p.IsManualCameraMode() && !p.IsForceCameraMode(); }},
        {"camera by the gear", [](SYSTEM_SETTINGS& s) { s.dwSysStatus |= kSysCameraPicture; },
         [](CProtocol& p) { return p.IsForceCameraMode() && !p.IsManualCameraMode(); }},
        {"waiting for power off", [](SYSTEM_SETTINGS& s) { s.dwSysStatus |= kSysWaitPowerOff; },
         [](CProtocol& p) { return p.IsUnitWaitPowerOff(); }},
        {"front docked player",
         [](SYSTEM_SETTINGS& s) { s.dwDeviceStatus |= kDevFrontUsb | 5u << kDevFrontKindShift; },
         [](CProtocol& p) { return p.IsFrontiPodExist(); }},
        {"rear docked player", [](SYSTEM_SETTINGS& s) { s.dwDeviceStatus |= 2u << kDevRearKindShift; },
         [](CProtocol& p) { return p.IsReariPodExist(); }},
        {"player detected here", [](SYSTEM_SETTINGS& s) { s.dwMpuStatus |= 5u << kMpuFrontKindShift; },
         [](CProtocol& p) { return p.IsMpuDetectediPod(); }},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is saved and put back around each case; otherwise bits would pile up and a
        // later getter could be true because of an earlier row.
        const SYSTEM_SETTINGS saved = S();
        // Clear the construction bits so that only the case's own bit is set.
        S().dwSysStatus = 0;
        S().dwMpuStatus = 0;
        // The getter must be false before the bit is set, or the true result after it would prove
        // nothing.
        EXPECT_FALSE(c.get(P()));
        c.set(S());
        EXPECT_TRUE(c.get(P()));
        S() = saved;
    }
    // There are flags 0 and 1; another index answers false.
    EXPECT_FALSE(P().GetMpuStatusFlag(2));
}

// The counterpart of the docked player rows above, which accept kinds 2 and 5. Kind 2 in front is
// not enough without the USB bit, the USB bit is not enough with kind 1, and kind 1 is refused at
// the rear too. The detection in dwMpuStatus likewise refuses kDeviceKindUsb.
TEST_F(ProtocolAccessorTest, DockedPlayerNeedsItsKindAndForFrontTheUsbBit) {
    S().dwDeviceStatus = 2u << kDevFrontKindShift;
    EXPECT_FALSE(P().IsFrontiPodExist());
    S().dwDeviceStatus = kDevFrontUsb | 1u << kDevFrontKindShift;
    EXPECT_FALSE(P().IsFrontiPodExist());
    S().dwDeviceStatus = 1u << kDevRearKindShift;
    EXPECT_FALSE(P().IsReariPodExist());
    S().dwMpuStatus = kDeviceKindUsb << kMpuFrontKindShift;
    EXPECT_FALSE(P().IsMpuDetectediPod());
}

TEST_F(ProtocolAccessorTest, SourcesAndView) {
    // Each field gets its own number, so an accessor that reads a neighbouring field fails.
    S().byFrontSource = 4;
    S().byRearSource = 6;
    S().Audio.byEqSource = 9;
    S().Audio.byAspChipType = 2;
    EXPECT_EQ(P().GetFrontSource(), 4);
    EXPECT_EQ(P().GetRearSource(), 6);
    EXPECT_EQ(P().GetAudioSource(), 9);
    EXPECT_EQ(P().GetAspChipType(), 2);
    P().SetCurrentView(71);
    EXPECT_EQ(P().GetCurrentView(), 71);
}

TEST_F(ProtocolAccessorTest, LockIsRecursiveAndSharedWithTheAccessors) {
    // Two calls take the lock twice, so it stays held until Lock(false) has been called twice as
    // well.
    P().Lock(true);
    P().Lock(true);
    EXPECT_EQ(P().GetFrontSource(), 0);  // same thread: no deadlock
    P().Lock(false);
    // Set by the other thread only after its accessor returns, so it tells whether that thread got
    // past the lock. It is atomic because both threads use it without holding the lock.
    std::atomic<bool> done{false};
    std::thread other([&] {
        P().GetFrontSource();
        done = true;
    });
    // Gives the other thread time to reach the lock. If it starts late, done is still false and
    // the check below holds all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());  // held by this thread
    // The second release has to come before join, since the other thread cannot finish while this
    // one holds the lock.
    P().Lock(false);
    other.join();
    EXPECT_TRUE(done.load());
}

}  // namespace
