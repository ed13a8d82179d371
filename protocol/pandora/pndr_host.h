#pragma once
// What the Pandora client asks of the rest of the library: the MCU protocol's sources, audio path and
// detection, the Bluetooth audio profile, the iPod client that shares the player, the board's module
// and sale area, and the sleeper. The default instance goes through the library's root; tests put a
// fake in its place. The client never calls it while holding its own lock.
#include <cstdint>

class PndrHost {
public:
    virtual ~PndrHost() = default;
    virtual uint8_t FrontSource();
    virtual bool TelephoneAudio();
    virtual void SetAnalogAudio(bool on);
    virtual bool MpuDetectediPod();
    virtual void A2dpConnect(bool connect);
    virtual uint8_t Module();
    virtual uint8_t Area();
    // The iPod client: whether it is connecting (its flag 1), its control mode, the shared function
    // type and its volume.
    virtual bool IpodConnecting();
    virtual uint8_t IpodControlMode();
    virtual void SetIpodFunctionType(uint8_t type);
    virtual void RefreshIpodVolume();
    // Through the injectable clock.
    virtual void Sleep(uint32_t ms);

    static PndrHost& Library();
};
