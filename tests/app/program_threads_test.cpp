#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/fake_clock.h"
#include "platform/os/worker_thread.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/mcu/protocol_drv.h"
#include "tests/app/program_fixture.h"

namespace {

class ProgramThreadsTest : public ProgramTest {
protected:
    // The ports open on fake devices: what the protocol thread writes to the MCU can be read back.
    void SetUp() override {
        m_devices = std::make_unique<platform::serial::FakeSerialDeviceFactory>();
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        m_devices.reset();
    }

    // Group 0 of the audio answer through the library's handler, as the tick hands it on (under the
    // protocol's lock), once the start-up data is complete.
    void ReceiveVolumeAnswer(uint8_t volume = 0) {
        uint8_t frame[kMcuSlotSize] = {137, 0, 0, volume};
        platform::os::LockGuard lock(Protocol().m_csLock);
        SysStatus() |= kSysStartupDone;
        Protocol().RxMcuAudioCfm(frame);
    }

    std::unique_ptr<platform::serial::FakeSerialDeviceFactory> m_devices;
};

TEST_F(ProgramThreadsTest, VolumeWatcherTakesTheAnswerOnlyAfterStartup) {
    struct Case {
        uint32_t status;
        bool withUI;
        bool taken;
        uint32_t statusAfter;
    } const cases[] = {
        {kSysVolumeAnswer, true, false, kSysVolumeAnswer},
        {kSysStartupDone, true, false, kSysStartupDone},
        {kSysStartupDone | kSysVolumeAnswer, false, false, kSysStartupDone | kSysVolumeAnswer},
        {kSysStartupDone | kSysVolumeAnswer | kSysMonitorOn, true, true, kSysStartupDone | kSysMonitorOn},
    };
    for (const Case& c : cases) {
        g_pUI = c.withUI ? new UI : nullptr;
        SysStatus() = c.status;
        EXPECT_EQ(VolumeWatchStep(), c.taken) << std::hex << c.status;
        EXPECT_EQ(SysStatus(), c.statusAfter) << std::hex << c.status;
        delete g_pUI;
        g_pUI = nullptr;
    }
}

TEST_F(ProgramThreadsTest, AnAnswerArrivingAfterALookIsTakenByTheNext) {
    g_pUI = new UI;
    SysStatus() = kSysStartupDone | kSysVolumeAnswer;
    EXPECT_TRUE(VolumeWatchStep());
    EXPECT_FALSE(VolumeWatchStep());
    Protocol().Lock(true);
    SysStatus() |= kSysVolumeAnswer;
    Protocol().Lock(false);
    EXPECT_TRUE(VolumeWatchStep());
    EXPECT_EQ(SysStatus(), kSysStartupDone);
}

TEST_F(ProgramThreadsTest, VolumeWatcherRunsUntilStopped) {
    g_pUI = new UI;
    platform::os::WorkerThread watcher;
    ASSERT_TRUE(watcher.Start(VolumeWatchThread));
    ReceiveVolumeAnswer();
    for (int i = 0; i < 2000; ++i) {
        Protocol().Lock(true);
        const bool pending = (SysStatus() & kSysVolumeAnswer) != 0;
        Protocol().Lock(false);
        if (!pending) break;
        platform::os::Sleep(2);
    }
    Protocol().Lock(true);
    EXPECT_EQ(SysStatus() & kSysVolumeAnswer, 0u);
    Protocol().Lock(false);
    watcher.Stop();
    EXPECT_FALSE(watcher.Running());
}

TEST_F(ProgramThreadsTest, ProtocolThreadTicksTheSchedulerOncePerPeriodUntilStopped) {
    // On the clock: one tick per period, so an unanswered request goes out at once, again after 11
    // periods and then every 51, and the reports waiting meanwhile are handled one per period.
    platform::os::ScopedFakeClock clock;
    pSystemData->InitData();  // opens the ports
    std::shared_ptr<platform::serial::FakeSerialDevice> mcu;
    for (size_t i = 0; i < m_devices->Count(); ++i)
        if (m_devices->Device(i)->IsOpen() && m_devices->Device(i)->PortName() == "COM7:")
            mcu = m_devices->Device(i);
    ASSERT_NE(mcu, nullptr);
    SetStartupDone();
    ASSERT_TRUE(Protocol().TxMcuKeyReq(1, 0));
    for (uint8_t n : {1, 2, 3}) {
        uint8_t slot[kMcuSlotSize] = {1, 3, 165, n};  // the steering-wheel report 165 with D0 = n
        ASSERT_TRUE(pSystemData->m_pMcuRxQueue->QueueIn(slot));
    }

    platform::os::WorkerThread task;
    ASSERT_TRUE(task.Start(ProtocolTaskThread, platform::os::WorkerThread::Priority::Highest));
    std::vector<uint32_t> sentAt;
    std::vector<uint8_t> swcAfter;
    uint32_t wake = 0;
    for (uint64_t period = 1; period <= 120; ++period) {
        wake = clock->AwaitSleeps(period);  // the tick of this period is done; the thread sleeps
        if (!mcu->TakeWritten().empty()) sentAt.push_back(clock->TickCount());
        if (period <= 4) {
            platform::os::LockGuard lock(Protocol().m_csLock);
            swcAfter.push_back(Protocol().m_SysSettings.bySwcEvent);
        }
        clock->Advance(wake - clock->TickCount());  // to the end of the thread's own sleep
    }
    task.RequestStop();
    clock->Advance(kWorkerPeriodMs);
    task.Stop();
    EXPECT_FALSE(task.Running());
    EXPECT_EQ(sentAt, (std::vector<uint32_t>{0, 110, 620, 1130}));
    EXPECT_EQ(swcAfter, (std::vector<uint8_t>{1, 2, 3, 3}));
    EXPECT_TRUE(pSystemData->m_pMcuTxQueue->IsQueueEmpty());
    EXPECT_TRUE(pSystemData->m_pProtocolDrv->IsWaiting());
    EXPECT_EQ(pSystemData->m_pProtocolDrv->CurrentCommand(), 12);
}

}  // namespace
