/*
 * Calls the main window procedure directly with hand-made messages and checks the traces they
 * leave: status bits, queued MCU requests, touch globals and the quit message. No real window is
 * involved, as the handle passed is null. The procedure works on program globals, so the base
 * fixture prepares the program state and MainWindowTest adds the UI object before any message is
 * sent. DriverTouchTest goes further and opens the board device with an active touch region, which
 * the driver's pen messages need.
 */
#include <gtest/gtest.h>

#include "platform/board/board.h"
#include "platform/os/clock.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/window.h"
#include "tests/app/program_fixture.h"

namespace board = platform::board;
namespace win = platform::win;

namespace {

class MainWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        g_pUI = new UI;
    }
    // The device is closed before the base fixture takes the program down. A test that closes it
    // itself stores kInvalidDevice, so the same handle is not closed twice.
    void TearDown() override {
        if (g_hBoardDevice > 0) board::CloseHandle(g_hBoardDevice);
        ProgramTest::TearDown();
    }

    static win::LResult Send(uint32_t message, win::WParam wParam = 0, win::LParam lParam = 0) {
        return MainWndProc(nullptr, message, wParam, lParam);
    }
    uint32_t FrontKind() { return (MpuStatus() & kMpuFrontKindMask) >> kMpuFrontKindShift; }
    // The queue reports its capacity and its free space; the difference is what is waiting.
    uint32_t QueuedRequests() {
        CMyQueue& q = *pSystemData->m_pMcuTxQueue;
        return q.GetQueueSize() - q.GetQueueFreeSize();
    }
    // Command id and first data byte of the oldest queued MCU request (MCU_TX_SLOT: cmd, count, 5A A5
    // LEN CMD DATA).
    std::pair<uint8_t, uint8_t> TakeRequest() {
        uint8_t slot[kMcuSlotSize] = {};
        pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot);
        // Byte 0 is the command and byte 1 the count; the frame starts at byte 2 with 5A, A5, LEN
        // and CMD, so its first data byte is byte 6.
        return {slot[0], slot[6]};
    }
};

TEST_F(MainWindowTest, DestroyEndsTheLoopWithExitCodeZero) {
    EXPECT_EQ(Send(win::WM_DESTROY), 0);
    win::Message msg;
    // GetMessage returns 0 only for the quit message, whose wParam carries the exit code.
    ASSERT_EQ(win::GetMessage(&msg), 0);
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MainWindowTest, ThePodNoticeNeedsARegisteredId) {
    // Registration failed: message 0 is nobody's notice.
    g_uiPodInsertMessage = 0;
    // The unregistered id and the message are both 0 here, so a plain comparison of the two would
    // take this for a pod being inserted.
    Send(0, 1, 0);
    EXPECT_EQ(FrontKind(), kDeviceKindNone);

    g_uiPodInsertMessage = win::RegisterWindowMessage(u"iPodInsertMessage");
    ASSERT_NE(g_uiPodInsertMessage, 0u);
    Send(g_uiPodInsertMessage, 1, 0);
    EXPECT_EQ(FrontKind(), kDeviceKindiPod);
    EXPECT_EQ(MpuStatus() & (1u << 29), 0u) << "only marked while Bluetooth audio is the source";

    g_pUI->DefaultView = 24;
    // A wParam of 0 reports the removal. The bit is set by this notice too, not only by an
    // insertion.
    Send(g_uiPodInsertMessage, 0, 0);
    EXPECT_EQ(FrontKind(), kDeviceKindNone);
    EXPECT_NE(MpuStatus() & (1u << 29), 0u);
}

TEST_F(MainWindowTest, DeviceChangesReachTheProtocol) {
    DEVICE_BROADCAST_PORT card;
    card.hdr.dwSize = sizeof card;
    card.hdr.dwDeviceType = kDeviceTypePort;
    platform::os::StrCopy(card.szName, 32, u"DSK3");
    const auto lParam = reinterpret_cast<win::LParam>(&card);

    Send(win::WM_DEVICECHANGE, kDeviceArrival, lParam);
    EXPECT_NE(MpuStatus() & kMpuStorageCard, 0u);
    // The card is present at this point, so handling this event as a removal would clear the bit.
    Send(win::WM_DEVICECHANGE, 0x8001, lParam);  // neither arrival nor removal
    EXPECT_NE(MpuStatus() & kMpuStorageCard, 0u);
    Send(win::WM_DEVICECHANGE, kDeviceRemoveComplete, lParam);
    EXPECT_EQ(MpuStatus() & kMpuStorageCard, 0u);
    // This arrival is ignored; its lParam is no header and is never read.
    Send(win::WM_DEVICECHANGE, kDeviceArrival, kIgnoredArrival);
    EXPECT_EQ(MpuStatus() & kMpuStorageCard, 0u);
}

TEST_F(MainWindowTest, KeyMessagesQueueKeyRequests) {
    SetStartupDone();
    Send(kMsgMcuKey, 0x1A5, 7);
    // One request is expected each time, since TakeRequest has removed the one before.
    ASSERT_EQ(QueuedRequests(), 1u);
    EXPECT_EQ(TakeRequest(), std::make_pair(uint8_t{12}, uint8_t{0xA5})) << "key request with the low byte";

    Send(kMsgPanelKey, 3, 0);
    ASSERT_EQ(QueuedRequests(), 1u);
    EXPECT_EQ(TakeRequest(), std::make_pair(uint8_t{12}, uint8_t{176}));

    g_pUI->ViewID = 74;  // the upgrade view owns the link
    Send(kMsgPanelKey, 3, 0);
    EXPECT_EQ(QueuedRequests(), 0u);
}

TEST_F(MainWindowTest, MouseMessagesTrackThePenAndResetTheKeySource) {
    g_byKeySource = 3;
    // The position is packed into lParam with x in the low and y in the high 16 bits, here 10 and
    // 20.
    Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON, 10 | 20 << 16);
    EXPECT_EQ(g_bMousePenDown, 1);
    EXPECT_EQ(g_byKeySource, 0);
    g_byKeySource = 1;
    Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, 11 | 20 << 16);
    EXPECT_EQ(g_byKeySource, 0);
    Send(win::WM_LBUTTONUP, 0, 11 | 20 << 16);
    EXPECT_EQ(g_bMousePenDown, 0);
}

// The driver positions used below lie inside the region and the cursor at 5, 6 lies outside it, so
// the recorded point tells which of the two was asked.
class DriverTouchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        g_hBoardDevice = board::CreateFile(u"CBN1:");
        ASSERT_NE(g_hBoardDevice, board::kInvalidDevice);
        g_rcTouchRegion = {100, 100, 300, 200};
        g_bTouchRegionActive = 1;
        win::SetCursorPos(5, 6);
    }
};

TEST_F(DriverTouchTest, InsideTheRegionThePositionComesFromTheDriver) {
    board::SetDriverTouchPosition(150, 120);
    g_byKeySource = 2;
    Send(kMsgDriverPenDown);
    EXPECT_EQ(g_byKeySource, 0);
    EXPECT_EQ(g_bDriverPenDown, 1);
    EXPECT_EQ(g_ptLastTouch.x, 150u);
    EXPECT_EQ(g_ptLastTouch.y, 120u);
    // Moves the driver's position away, so a pen-up that asked again would record 0 instead of
    // 150.
    board::SetDriverTouchPosition(0, 0);  // the pen-up reuses the pen-down's position
    Send(kMsgDriverPenUp);
    EXPECT_EQ(g_bDriverPenDown, 0);
    EXPECT_EQ(g_ptLastTouch.x, 150u);
}

TEST_F(DriverTouchTest, APenUpWithoutAPenDownIsNotPassedOn) {
    Send(kMsgDriverPenUp);
    EXPECT_EQ(g_bDriverPenDown, 0);
}

TEST_F(DriverTouchTest, WithoutARegionTheTouchWaitsForTheCursorAndIsDropped) {
    platform::os::ScopedFakeClock clock(1000);
    // Makes a sleep move the fake clock forward, so the wait shows in the tick count: 1000 becomes
    // 1005.
    clock->SetSleepAdvances(true);
    g_bTouchRegionActive = 0;
    Send(kMsgDriverPenDown);
    EXPECT_EQ(platform::os::TickCount(), 1005u) << "waits 5 ms before it asks for the cursor";
    EXPECT_EQ(g_ptLastTouch.x, 5u);
    EXPECT_EQ(g_ptLastTouch.y, 6u);
    EXPECT_EQ(g_bDriverPenDown, 0) << "neither a region nor the media library's own video";
}

TEST_F(DriverTouchTest, AnUnopenedDeviceIsNotAsked) {
    // The driver has a position ready, so a read despite the closed device would show up as 150
    // instead of 0.
    board::SetDriverTouchPosition(150, 120);
    board::CloseHandle(g_hBoardDevice);
    g_hBoardDevice = board::kInvalidDevice;
    Send(kMsgDriverPenDown);
    EXPECT_EQ(g_bDriverPenDown, 1);
    EXPECT_EQ(g_ptLastTouch.x, 0u) << "nothing was read from the driver";
}

}  // namespace
