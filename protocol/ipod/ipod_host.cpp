#include "protocol/ipod/ipod_host.h"

#include "protocol/bt/bt_data.h"
#include "protocol/hd/hd_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

uint8_t IpodHost::FrontSource() {
    CProtocol* p = RootProtocol();
    return p ? p->GetFrontSource() : 0;
}

uint8_t IpodHost::RearSource() {
    CProtocol* p = RootProtocol();
    return p ? p->GetRearSource() : 0;
}

bool IpodHost::TelephoneAudio() {
    CProtocol* p = RootProtocol();
    return p && p->IsCurrentTelAudioChannel();
}

uint8_t IpodHost::MultiVolume() {
    CProtocol* p = RootProtocol();
    return p ? p->GetMultiVolume(0) : 0xFF;
}

void IpodHost::SetAudioMute(bool on) {
    if (CProtocol* p = RootProtocol()) p->SetiPodAudioMute(on);
}

void IpodHost::SetAnalogAudio(bool on) {
    if (CProtocol* p = RootProtocol()) p->SetiPodUseAnologAudio(on);
}

bool IpodHost::MpuDetectediPod() {
    CProtocol* p = RootProtocol();
    return p && p->IsMpuDetectediPod();
}

bool IpodHost::RearPlayerExists() {
    CProtocol* p = RootProtocol();
    return p && p->IsReariPodExist();
}

bool IpodHost::WaitingPowerOff() {
    CProtocol* p = RootProtocol();
    return p && p->IsUnitWaitPowerOff();
}

void IpodHost::A2dpConnect(bool connect) {
    if (pSystemData && pSystemData->m_pBTData) pSystemData->m_pBTData->SendA2DPConnect(connect);
}

bool IpodHost::Load(uint32_t block, uint32_t offset, uint32_t length, void* buffer) {
    return pDataManager && pDataManager->LoadData(block, offset, length, buffer) != 0;
}

bool IpodHost::Save(uint32_t block, uint32_t offset, uint32_t length, const void* buffer) {
    return pDataManager && pDataManager->SaveData(block, offset, length, buffer) != 0;
}

uint8_t IpodHost::Module() {
    return pSystemData ? pSystemData->m_byModule : 0;
}

uint8_t IpodHost::Area() {
    return pSystemData ? pSystemData->m_byArea : 0;
}

bool IpodHost::PandoraConnecting() {
    // [pending CPndrData] return the Pandora client's flag 1 (m_pPndrData->GetPndrFlag(1))
    return false;
}

void IpodHost::PandoraReady(platform::win::WParam, platform::win::LParam) {
    // [pending CPndrData] pSystemData->m_pPndrData->ReceivediPodReady(wParam, lParam) when it exists
}

void IpodHost::SetTaggingStatus(uint8_t source, uint8_t status, uint32_t) {
    CSystemData* root = pSystemData;
    if (!root) return;
    if (source == 0 && root->m_pHDData) root->m_pHDData->SetHdTaggingStatus(status);
    // [pending CSXmData] the satellite-radio tagging status of source 1, when m_pSXmData exists
}

void IpodHost::SetHdTransferredCount(uint8_t count) {
    CSystemData* root = pSystemData;
    if (root && root->m_pHDData) root->m_pHDData->SetHDRadioTaggingTransferedNumber(count);
}

IpodHost& IpodHost::Library() {
    static IpodHost host;
    return host;
}
