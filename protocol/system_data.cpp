// Placeholder until the root object lands.
#include "protocol/system_data.h"

CSystemData* pSystemData = nullptr;
CDataManager* pDataManager = nullptr;
CSystemData* GetSystemDataPointer() { return pSystemData; }
CDataManager* GetDataManagerPointer() { return pDataManager; }
