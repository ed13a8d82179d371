/*
 * Forwards the Pandora client's requests to the protocol root, the Bluetooth and iPod clients, the
 * board settings and the clock. The target is looked up on each call and no pointer is kept, so an
 * object that appears later is used from then on. When a target is absent, a query answers 0 or
 * false and a command does nothing, so a caller cannot tell an absent target from a real 0.
 */
#include "protocol/pandora/pndr_host.h"

#include "platform/os/clock.h"
#include "protocol/bt/bt_data.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {
// Null when either the system data or its iPod client is absent; the callers test this one result.
CiPodData* Ipod() {
    return pSystemData ? pSystemData->m_piPodData : nullptr;
}
}  // namespace

uint8_t PndrHost::FrontSource() {
    CProtocol* p = RootProtocol();
    return p ? p->GetFrontSource() : 0;
}

bool PndrHost::TelephoneAudio() {
    CProtocol* p = RootProtocol();
    return p && p->IsCurrentTelAudioChannel();
}

void PndrHost::SetAnalogAudio(bool on) {
    if (CProtocol* p = RootProtocol()) p->SetiPodUseAnologAudio(on);
}

bool PndrHost::MpuDetectediPod() {
    CProtocol* p = RootProtocol();
    return p && p->IsMpuDetectediPod();
}

void PndrHost::A2dpConnect(bool connect) {
    if (pSystemData && pSystemData->m_pBTData) pSystemData->m_pBTData->SendA2DPConnect(connect);
}

uint8_t PndrHost::Module() {
    return pSystemData ? pSystemData->m_byModule : 0;
}

uint8_t PndrHost::Area() {
    return pSystemData ? pSystemData->m_byArea : 0;
}

bool PndrHost::IpodConnecting() {
    CiPodData* ipod = Ipod();
    return ipod && ipod->GetiPodFlag(kiPodFlagConnecting);
}

uint8_t PndrHost::IpodControlMode() {
    CiPodData* ipod = Ipod();
    return ipod ? ipod->GetCurrentControlMode() : 0;
}

void PndrHost::SetIpodFunctionType(uint8_t type) {
    if (CiPodData* ipod = Ipod()) ipod->SetFunctionType(type);
}

void PndrHost::RefreshIpodVolume() {
    if (CiPodData* ipod = Ipod()) ipod->RefreshiPodVolumeControl();
}

void PndrHost::Sleep(uint32_t ms) {
    platform::os::Sleep(ms);
}

PndrHost& PndrHost::Library() {
    // Built on the first call and shared by all callers; the language makes that first
    // construction thread-safe.
    static PndrHost host;
    return host;
}
