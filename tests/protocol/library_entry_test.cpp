/*
 * Drives the library through its entry points over files written into a device folder. Attaching
 * creates the data store and a root that reads the settings at that moment, so each test writes
 * its files first. Dll_Init then opens the root's ports, and Dll_Exit removes the root but leaves
 * the store. The last tests follow board changes into their own log, which depends on the debug
 * setting and ends with the detach.
 */
#include "protocol/library_entry.h"

#include <gtest/gtest.h>

#include "platform/board/board.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/protocol/device_root_fixture.h"

namespace {

using LibraryEntryTest = DeviceRootTest;

TEST_F(LibraryEntryTest, AttachCreatesTheStoreAndThenARootFromTheCurrentFiles) {
    WriteSystemIni("Area=1\n");
    CSystemData* first = &Attach();
    EXPECT_NE(pDataManager, nullptr);
    EXPECT_EQ(GetSystemDataPointer(), first);
    EXPECT_EQ(GetDataManagerPointer(), pDataManager);
    EXPECT_EQ(first->m_byArea, 1);

    WriteSystemIni("Area=4\n");
    // After this call the pointer first is dangling, so the test goes on with second alone; the
    // new area shows that the file was read again.
    CSystemData& second = Attach();  // the first root is destroyed, a new one reads the files again
    EXPECT_EQ(GetSystemDataPointer(), &second);
    EXPECT_EQ(second.m_byArea, 4);
}

TEST_F(LibraryEntryTest, DllInitOpensTheAlwaysUsedPortsAndTheDabPortByArea) {
    MapPorts({"COM7:", "COM6:", "COM5:", "COM1:"});
    struct Case {
        const char* area;
        bool dabOpen;
    } cases[] = {{"0", false}, {"4", false}, {"260", false}, {"1", true}, {"2", true}};
    // Areas 1 and 2 open the DAB port. 260 must not, and its low byte is 4, the area of the row
    // before.
    for (const Case& c : cases) {
        WriteSystemIni(std::string("Area=") + c.area + "\n");
        CSystemData& sd = Attach();
        ASSERT_EQ(Dll_Init(480), 1);
        struct Port {
            CUart* port;
            uint8_t type;
        } always[] = {{sd.m_pMcuUart, kPortMcu}, {sd.m_pMpegUart, kPortMpeg}, {sd.m_pBTUart, kPortBluetooth}};
        for (const Port& p : always) {
            EXPECT_TRUE(p.port->IsOpen()) << c.area;
            EXPECT_EQ(p.port->GetPortType(), p.type) << c.area;
        }
        EXPECT_EQ(sd.m_pDABUart->IsOpen(), c.dabOpen) << c.area;
        EXPECT_EQ(sd.m_pDABUart->GetPortType(), c.dabOpen ? kPortDab : kPortClosed) << c.area;
        EXPECT_FALSE(sd.m_pPublicUart->IsOpen() || sd.m_pDvbtUart->IsOpen() || sd.m_pXmUart->IsOpen())
            << c.area;
        // Each round ends with the exit, so the next area starts from a new root with its ports
        // closed.
        EXPECT_EQ(Dll_Exit(), 1);
    }
}

TEST_F(LibraryEntryTest, DllInitWithoutRootAnswersZeroAndDllExitTwiceAnswersOne) {
    Attach();
    EXPECT_EQ(Dll_Exit(), 1);
    EXPECT_EQ(pSystemData, nullptr);
    EXPECT_EQ(GetSystemDataPointer(), nullptr);
    EXPECT_EQ(Dll_Exit(), 1);
    EXPECT_EQ(Dll_Init(480), 0);
    EXPECT_NE(GetDataManagerPointer(), nullptr);  // the store outlives the root
}

TEST_F(LibraryEntryTest, BoardChangesReachTheBoardLogUntilDetach) {
    WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogEnable=1\n");
    // Writing an empty file makes the SDMMC folder exist for the system's log.
    WriteDeviceFile("SDMMC/.keep", "");
    CSystemData& sd = Attach();
    const std::string expected = "Board: SetGPIOOutput(0x20003, 1)\r\nBoard: SetGPIOOutput(0x10019, 0)\r\n";
    EXPECT_TRUE(sd.SerialPortSw(7));
    CSystemData::WriteLog("ProgramInit().\n");
    EXPECT_EQ(ReadDeviceFile("Board.log"), expected);
    // The system's log holds the system's own lines only.
    EXPECT_EQ(ReadDeviceFile("SDMMC/AppLog.txt"), "ProgramInit().\n");
    // The board call still succeeds after the detach, but the log must stay as it was.
    ProtocolLibraryDetach();
    EXPECT_TRUE(platform::board::SetBackLight(3));
    EXPECT_EQ(ReadDeviceFile("Board.log"), expected);
}

TEST_F(LibraryEntryTest, BoardLogStaysEmptyWhileLoggingIsOff) {
    WriteDeviceFile("FlashDisk/TK58/debug.ini", "[Debug]\nLogEnable=0\n");
    CSystemData& sd = Attach();
    EXPECT_TRUE(sd.SerialPortSw(7));
    EXPECT_FALSE(DeviceFileExists("Board.log"));
}

}  // namespace
