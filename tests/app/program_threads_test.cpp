#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/worker_thread.h"
#include "protocol/mcu/protocol_drv.h"
#include "tests/app/program_fixture.h"

namespace {

class ProgramThreadsTest : public ProgramTest {};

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
    Protocol().Lock(true);
    SysStatus() |= kSysStartupDone | kSysVolumeAnswer;
    Protocol().Lock(false);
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

TEST_F(ProgramThreadsTest, ProtocolThreadTicksTheSchedulerUntilStopped) {
    ASSERT_TRUE(Protocol().TxMcuInitReq());
    platform::os::WorkerThread task;
    ASSERT_TRUE(task.Start(ProtocolTaskThread, platform::os::WorkerThread::Priority::Highest));
    CProtocolDrv& drv = *pSystemData->m_pProtocolDrv;
    CMyQueue& tx = *pSystemData->m_pMcuTxQueue;
    for (int i = 0; i < 2000 && !tx.IsQueueEmpty(); ++i) platform::os::Sleep(2);
    task.Stop();
    EXPECT_FALSE(task.Running());
    // The init request went out and now waits for its answer.
    EXPECT_TRUE(tx.IsQueueEmpty());
    EXPECT_TRUE(drv.IsWaiting());
    EXPECT_EQ(drv.CurrentCommand(), 0);
}

}  // namespace
