// The camera screen over whatever is shown: when it opens and with what, and where its exit goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/ui_status.h"
#include "tests/app/ui/ui_fixture.h"

namespace {

// Writes device and system status words straight into the settings, calls the UI manager's camera
// entry or exit, and reads the outcome from two places: the journal that Take() drains and the
// camera bits in the system status. The table cases open an ordinary screen first and empty the
// journal, so only lines caused by the call under test are compared. Set() and Sys() hold the
// protocol's lock while they touch the status words.
constexpr uint32_t kPicture = ui_status::kDevCameraPicture;

class UICameraTest : public ui_test::UITest {
protected:
    // Both words are replaced whole, not merged, so bits left by an earlier case or call do not
    // leak into the next one.
    void Set(uint32_t device, uint32_t sys) {
        platform::os::LockGuard g(m_root->m_pProtocol->m_csLock);
        Settings().dwDeviceStatus = device;
        Settings().dwSysStatus = sys;
    }
    uint32_t Sys() {
        platform::os::LockGuard g(m_root->m_pProtocol->m_csLock);
        return Settings().dwSysStatus;
    }
    static bool Has(const ui_test::Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool Opened(const ui_test::Lines& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

TEST_F(UICameraTest, IntoCamera) {
    struct Case {
        const char* what;
        uint32_t device;
        uint32_t sys;
        // The last number adds up the reasons for opening: 1 for the gear, 256 for a picture,
        // 65536 for the manual camera. Gear with a picture gives 257.
        const char* opened;  // the camera screen's open line, or null for none
        uint32_t sysAfter;   // camera bits afterwards
    } cases[] = {
        {"gear with a picture", kDevReverseGear | kPicture, 0, "layout OpenDUIView 17 257", kSysCameraPicture},
        {"a picture alone", kPicture, 0, "layout OpenDUIView 17 256", kSysCameraPicture},
        {"gear, no picture yet", kDevReverseGear, 0, "layout OpenDUIView 17 1", kSysCameraShown},
        {"manual, no picture", 0, kSysCameraManual, "layout OpenDUIView 17 65536",
         kSysCameraManual | kSysCameraShown},
        {"nothing", 0, 0, nullptr, 0},
        {"already open: no second screen", kDevReverseGear | kPicture, kSysCameraPicture, nullptr,
         kSysCameraPicture},
    };
    for (const Case& c : cases) {
        Open(kViewHome);
        Set(c.device, c.sys);
        Ui().xIntoCamera();
        const ui_test::Lines lines = Take();
        if (c.opened) {
            EXPECT_TRUE(Has(lines, c.opened)) << c.what;
        } else {
            // The argument is left off the prefix, so opening screen 17 for whatever reason fails
            // the case.
            EXPECT_FALSE(Opened(lines, "layout OpenDUIView 17")) << c.what;
        }
        EXPECT_EQ(Sys() & (kSysCameraPicture | kSysCameraShown | kSysCameraManual), c.sysAfter) << c.what;
    }
}

TEST_F(UICameraTest, AlreadyOpenTellsTheLayoutTheGearAndManualState) {
    Set(kPicture, kSysCameraPicture | kSysCameraManual);
    Ui().xIntoCamera();
    // The gear and manual codes match those of the open line, but the 256 for a picture is not in
    // this message although the picture bit is set.
    EXPECT_TRUE(Has(Take(), "msg @camera 7800 0 65536 0"));
    // The gear takes over from the manual camera.
    Set(kDevReverseGear | kPicture, kSysCameraPicture | kSysCameraManual);
    Ui().xIntoCamera();
    EXPECT_TRUE(Has(Take(), "msg @camera 7800 0 1 0"));
    EXPECT_FALSE(Sys() & kSysCameraManual);
}

TEST_F(UICameraTest, ExitClearsTheCameraAndReturns) {
    struct Case {
        const char* what;
        uint8_t returnView;
        uint32_t sys;
        BOOL result;
        const char* opened;  // a line the exit brings, or null
    } cases[] = {
        {"a manual camera still waiting", kViewHome, kSysCameraManual | kSysCameraShown, 0, nullptr},
        {"no screen to return to", 0, kSysCameraPicture, 1, nullptr},
        {"back from the system screen", kViewMpu, kSysCameraPicture, 1, nullptr},
    };
    for (const Case& c : cases) {
        Open(kViewSetup);
        Take();
        Set(0, c.sys);
        // Written after Open(), so the case and not the switch before it decides where the exit
        // leads.
        Ui().ReturnViewID = c.returnView;
        EXPECT_EQ(Ui().CameraExit(), c.result) << c.what;
        const ui_test::Lines lines = Take();
        // The manual bit has to go too, even in the first case, where the exit answers 0.
        EXPECT_EQ(Sys() & (kSysCameraPicture | kSysCameraShown | kSysCameraManual), 0u) << c.what;
        EXPECT_TRUE(Has(lines, "report 3")) << c.what;  // the device state went to the MCU
        if (c.opened) {
            EXPECT_TRUE(Opened(lines, c.opened)) << c.what << ": " << ::testing::PrintToString(lines);
        }
    }
}

}  // namespace
