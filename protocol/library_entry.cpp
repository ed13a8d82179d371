#include "protocol/library_entry.h"

#include <new>

#include "platform/board/board.h"
#include "platform/board/board_log.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

CSystemData* pSystemData = nullptr;
CDataManager* pDataManager = nullptr;

namespace {

// The board layer's trace goes to its own log, while logging is enabled: the system's log holds only
// the system's lines.
void BoardLog(const char* text) {
    const CSystemData* root = pSystemData;
    if (root && root->m_logEnable != 0 && text) platform::board::AppendBoardLog(text);
}

}  // namespace

void ProtocolLibraryAttach() {
    delete pSystemData;
    pSystemData = nullptr;
    delete pDataManager;
    pDataManager = nullptr;

    platform::board::SetLogSink(&BoardLog);
    pDataManager = new (std::nothrow) CDataManager();
    if (pDataManager) pSystemData = new (std::nothrow) CSystemData();
}

void ProtocolLibraryDetach() {
    // The sink lives in this library's code, which is about to go away.
    platform::board::SetLogSink(nullptr);
}

int Dll_Init(int /*screenHeight*/) {
    if (!pSystemData) return 0;
    pSystemData->InitData();
    return 1;
}

int Dll_Exit() {
    if (pSystemData) {
        delete pSystemData;
        pSystemData = nullptr;
    }
    return 1;
}

CSystemData* GetSystemDataPointer() {
    return pSystemData;
}
CDataManager* GetDataManagerPointer() {
    return pDataManager;
}

namespace {
// Load and unload of the library.
__attribute__((constructor)) void OnLoad() {
    ProtocolLibraryAttach();
}
__attribute__((destructor)) void OnUnload() {
    ProtocolLibraryDetach();
}
}  // namespace
