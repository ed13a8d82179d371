/*
 * Passes the colour model's requests on to the data store and the MCU protocol, looking both up at
 * every call. A missing store, root or protocol therefore gives 0 rather than a crash, and a later
 * call can succeed once they exist.
 */
#include "protocol/light/light_link.h"

#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

namespace {
constexpr uint8_t kAreaWithoutKeyLight = 4;
constexpr uint8_t kModuleWithoutKeyLight = 2;
}  // namespace

CSystemData* LightLink::Root() const {
    return m_pRoot ? m_pRoot : pSystemData;
}

BOOL LightLink::LoadRecord(LightRecordBytes& bytes) {
    CDataManager* store = GetDataManagerPointer();
    return store ? store->LoadData(kLightRecordBlock, kLightRecordOffset, kLightRecordSize, bytes.data()) : 0;
}

BOOL LightLink::SaveRecord(const LightRecordBytes& bytes) {
    CDataManager* store = GetDataManagerPointer();
    return store ? store->SaveData(kLightRecordBlock, kLightRecordOffset, kLightRecordSize, bytes.data()) : 0;
}

BOOL LightLink::SendKeyLight(uint32_t value) {
    const CSystemData* root = Root();
    CProtocol* protocol = root ? root->m_pProtocol : nullptr;
    return protocol ? protocol->TxMcuKeyReq(kKeyLightRequest, value) : 0;
}

bool LightLink::KeysLit() {
    const CSystemData* root = Root();
    // False only when area 4 and module 2 meet; either alone still counts as lit, and so does a
    // missing root.
    return !root || root->m_byArea != kAreaWithoutKeyLight || root->m_byModule != kModuleWithoutKeyLight;
}
