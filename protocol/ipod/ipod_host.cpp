/*
 * Passes the iPod client's questions and commands on to the protocol, Bluetooth, radio, Pandora
 * and store objects, looked up through the library's globals on each call. Nothing is cached, so a
 * root that is destroyed and created again is picked up by the next call. Where a link in the
 * chain is null, a question gets a neutral answer and a command is dropped.
 */
#include "protocol/ipod/ipod_host.h"

#include "protocol/bt/bt_data.h"
#include "protocol/hd/hd_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/store/data_manager.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"

uint8_t IpodHost::FrontSource() {
    CProtocol* p = RootProtocol();
    return p ? p->GetFrontSource() : 0;
}

// Without a protocol the answer is 0, which CiPodData::OnReady takes as no rear seat.
uint8_t IpodHost::RearSource() {
    CProtocol* p = RootProtocol();
    return p ? p->GetRearSource() : 0;
}

bool IpodHost::TelephoneAudio() {
    CProtocol* p = RootProtocol();
    return p && p->IsCurrentTelAudioChannel();
}

// 0xFF lies outside the levels 0 to 40 of iPodVolumeTable, so a missing protocol can't pass for
// level 0. Check for it before using the result as an index.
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

// False stands both for a missing store and for a load that returned 0.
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
    return pSystemData && pSystemData->m_pPndrData &&
           pSystemData->m_pPndrData->GetPndrStatusFlag(kPndrFlagConnecting);
}

void IpodHost::PandoraReady(platform::win::WParam wParam, platform::win::LParam lParam) {
    if (pSystemData && pSystemData->m_pPndrData) pSystemData->m_pPndrData->ReceivediPodReady(wParam, lParam);
}

// Source 0 goes to the HD data, which gets no value, and source 1 to the SXM data with the value;
// other sources are ignored.
void IpodHost::SetTaggingStatus(uint8_t source, uint8_t status, uint32_t value) {
    CSystemData* root = pSystemData;
    if (!root) return;
    if (source == 0 && root->m_pHDData) root->m_pHDData->SetHdTaggingStatus(status);
    if (source == 1 && root->m_pSXmData) root->m_pSXmData->SetSxmTaggingStatus(status, static_cast<long>(value));
}

void IpodHost::SetHdTransferredCount(uint8_t count) {
    CSystemData* root = pSystemData;
    if (root && root->m_pHDData) root->m_pHDData->SetHDRadioTaggingTransferedNumber(count);
}

IpodHost& IpodHost::Library() {
    static IpodHost host;
    return host;
}
