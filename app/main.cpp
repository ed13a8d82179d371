// TK58: the head unit's front end. main checks the command line strictly (the platform layers have
// already applied it when they were loaded) and runs WinMain, the program's entry.
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/program.h"
#include "app/program_options.h"
#include "platform/board/board.h"
#include "platform/os/program_folder.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/win/font_resource.h"
#include "platform/win/named_mutex.h"
#include "platform/win/termination_signals.h"
#include "platform/win/window.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/system_data.h"

namespace win = platform::win;

namespace {

constexpr char kFontFile[] = "arial-uni2.1.ttf";
constexpr char16_t kRunOrderMutex[] = u"__GLYN__RUN__ORDER";
constexpr char16_t kAlreadyRunning[] = u"System is already running !";
constexpr char16_t kiPodInsertMessage[] = u"iPodInsertMessage";
constexpr char16_t kBoardDevice[] = u"CBN1:";
// The area and customer model whose units run without the input method editor.
constexpr uint8_t kNoImeModule = 2;
constexpr uint8_t kNoImeArea = 4;
// DRIVE_FUN_STRUCT function word: the touch keys.
constexpr uint16_t kDriveTouchKeys = 1u << 0;

}  // namespace

int WinMain(void* instance, void* /*prevInstance*/, const char16_t* /*commandLine*/, int /*show*/) {
    const std::string folder = platform::os::ProgramFolder();
    if (folder.empty()) return 0;
    if (!win::AddFontResource(folder + kFontFile)) return 0;
    // Whatever way WinMain ends, fontconfig's state goes with it.
    struct FontRelease {
        ~FontRelease() { win::ReleaseFontResources(); }
    } fontRelease;

    win::NamedMutex runOrder;
    if (runOrder.Create(kRunOrderMutex) == win::NamedMutex::Result::AlreadyExists) {
        win::MessageBox(nullptr, kAlreadyRunning, u"", win::MB_OK);
        return 0;
    }
    // One program per device root: named pictures an earlier run left behind are gone.
    platform::uiengine::NamedSharedMemory::RemoveStaleBlocks();

    RegisterMainWindowClass(instance, kMainWindowClass);
    g_hMainWnd = win::CreateWindow(kMainWindowClass, kMainWindowClass, win::WS_VISIBLE);
    if (!g_hMainWnd) return 0;
    // Ctrl-C and SIGTERM close the main window, so they end the program the normal way.
    win::InstallTerminationSignals();

    if (pSystemData && pSystemData->m_byModule == kNoImeModule && pSystemData->m_byArea == kNoImeArea) {
        // The input method editor is disabled for this thread here; this platform has none.
    }

    platform::board::DRIVE_FUN_STRUCT functions;
    functions.SetMode(0);
    functions.SetFunctions(kDriveTouchKeys);
    platform::board::InitDiveInterface(&functions);
    platform::board::InitTouchKey(g_hMainWnd, 0);

    g_uiPodInsertMessage = win::RegisterWindowMessage(kiPodInsertMessage);

    if (!ProgramInit(g_hMainWnd)) {
        win::RemoveTerminationSignals();
        return 0;
    }

    if (pSystemData && pSystemData->m_piPodData) {
        pSystemData->m_piPodData->iPodMessageRegistor(g_hMainWnd, kMsgiPodFirst, kDockingMessageCount);
    }
    if (pSystemData && pSystemData->m_pPndrData) {
        pSystemData->m_pPndrData->PndrMessageRegistor(g_hMainWnd, kMsgPndrFirst, kDockingMessageCount);
    }

    g_hBoardDevice = 0;
    g_hBoardDevice = platform::board::CreateFile(kBoardDevice);

    win::Message msg;
    while (win::GetMessage(&msg) > 0) {
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }

    ProgramExit();
    win::RemoveTerminationSignals();
    runOrder.Release();
    return static_cast<int>(msg.wParam);
}

int main(int argc, char** argv) {
    if (const std::string error = CheckProgramOptions(argc, argv); !error.empty()) {
        std::fprintf(stderr, "TK58: %s\n%s\n", error.c_str(), ProgramUsage());
        return 2;
    }
    return WinMain(nullptr, nullptr, u"", win::SW_SHOW);
}
