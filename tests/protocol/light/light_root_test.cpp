// The colour model inside the library's root object: its record in the real settings store, the keys
// lit through the MCU protocol once the start-up exchange is done, and the library's reset.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/os/program_folder.h"
#include "protocol/library_entry.h"
#include "protocol/light/light_data.h"
#include "protocol/light/light_link.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "tests/protocol/light/fake_light_link.h"
#include "tests/support/temp_device_root.h"

namespace {

// Runs the colour model inside the real root object, with a temporary device folder as its store
// and the MCU transmit queue as its output. Each test attaches the library, acts on the model and
// reads the requests back from the queue. Colours stay in the model until the start-up bit is set,
// so tests that expect a request set that bit first. Reading the queue empties it, which separates
// one step from the next.
class LightRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(TK58_BIN_DIR);
        // The folder and the device root must be in place before attaching, because the model
        // already loads and saves its record then.
        m_device.emplace("light");
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pLightData, nullptr);
    }
    void TearDown() override {
        // The library goes first, while its device root still exists.
        Dll_Exit();
        m_device.reset();
        platform::os::SetProgramFolder("");
    }
    CLightData& Light() { return *pSystemData->m_pLightData; }
    void StartupDone() {
        // The status word is changed under the protocol's own lock.
        platform::os::LockGuard guard(pSystemData->m_pProtocol->m_csLock);
        pSystemData->m_pProtocol->m_SysSettings.dwSysStatus |= kSysStartupDone;
    }
    // The values of the key-light requests queued for the MCU since the last call.
    std::vector<uint32_t> KeyLights() {
        std::vector<uint32_t> values;
        uint8_t slot[kMcuSlotSize];
        uint32_t length = 0;
        // Takes out all waiting slots, including those of other commands, which are dropped.
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot, &length)) {
            const uint8_t* d = slot + kTxSlotFrame + 4;  // 5A A5 LEN CMD, then the data
            // The first data byte selects the key-light request; the next four hold the value,
            // lowest byte first.
            if (slot[kTxSlotCmd] == 12 && d[0] == kKeyLightRequest)
                values.push_back(uint32_t(d[1]) | uint32_t(d[2]) << 8 | uint32_t(d[3]) << 16 |
                                 uint32_t(d[4]) << 24);
        }
        return values;
    }
    std::optional<test_support::TempDeviceRoot> m_device;
};

TEST_F(LightRootTest, FirstStartWritesTheBlockAndLightsWhiteAfterStartup) {
    LightRecordBytes stored{};
    ASSERT_TRUE(
        pDataManager->LoadData(kLightRecordBlock, kLightRecordOffset, kLightRecordSize, stored.data()));
    EXPECT_EQ(DecodeLightRecord(stored), kLightDefaultRecord);
    EXPECT_EQ(Light().GetLightFunctionAreaIndex(), kLightModeFixed);

    EXPECT_TRUE(KeyLights().empty()) << "nothing goes out before the start-up exchange";
    // False means that the white is still waiting; it goes out once the bit is set below.
    EXPECT_FALSE(Light().SendPendingLight());
    StartupDone();
    EXPECT_TRUE(Light().SendPendingLight());
    EXPECT_EQ(KeyLights(), std::vector<uint32_t>{KeyLightValue(255, 255, 255, true)});
}

TEST_F(LightRootTest, ChoiceSurvivesARestartOnTheSameRoot) {
    StartupDone();
    Light().DefaultKeyClickProc(5);
    EXPECT_EQ(KeyLights(), std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[5], true)});
    // Attaches again on the same device root. No key is clicked before the check, so the 5 can
    // come just from the store.
    ProtocolLibraryAttach();
    ASSERT_NE(pSystemData->m_pLightData, nullptr);
    EXPECT_EQ(Light().GetLightDefaultColorAreaIndex(), 5);
    StartupDone();
    Light().SendPendingLight();
    EXPECT_EQ(KeyLights(), std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[5], true)});
}

TEST_F(LightRootTest, LibraryResetOfModeZeroResetsTheIllumination) {
    StartupDone();
    Light().CustomKeyClickProc(1);
    // Empties the queue of the click's own request, so the last check sees what the reset sent.
    KeyLights();
    pSystemData->SystemDataReset(1);
    EXPECT_EQ(Light().GetLightCustomColorAreaIndex(), 1) << "only mode 0 resets it";
    pSystemData->SystemDataReset(0);
    EXPECT_EQ(Light().GetLightFunctionAreaIndex(), kLightModeScan);
    EXPECT_EQ(KeyLights(), std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[0], true)});
}

TEST_F(LightRootTest, AreaFourModuleTwoHasNoKeyLighting) {
    const struct {
        uint8_t area, module;
        bool lit;
    } cases[] = {{4, 2, false}, {4, 1, true}, {3, 2, true}, {0, 0, true}};
    // The pairs 4/1 and 3/2 show that neither number alone switches the lighting off.
    for (const auto& c : cases) {
        pSystemData->m_byArea = c.area;
        pSystemData->m_byModule = c.module;
        EXPECT_EQ(LightLink(pSystemData).KeysLit(), c.lit) << int(c.area) << "/" << int(c.module);
    }
}

}  // namespace
