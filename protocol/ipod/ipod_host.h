#pragma once
// What the iPod client asks of the rest of the library: the MCU protocol's sources, audio path and
// detection, the Bluetooth audio profile, the settings store, the board's module and sale area and
// the Pandora client. The default instance goes through the library's root; tests put a fake in its
// place. The client never calls it while holding its own lock.
#include <cstdint>

#include "platform/win/win_types.h"

class IpodHost {
public:
    virtual ~IpodHost() = default;
    virtual uint8_t FrontSource();
    virtual uint8_t RearSource();
    virtual bool TelephoneAudio();
    virtual uint8_t MultiVolume();
    virtual void SetAudioMute(bool on);
    virtual void SetAnalogAudio(bool on);
    virtual bool MpuDetectediPod();
    virtual bool RearPlayerExists();
    virtual bool WaitingPowerOff();
    virtual void A2dpConnect(bool connect);
    virtual bool Load(uint32_t block, uint32_t offset, uint32_t length, void* buffer);
    virtual bool Save(uint32_t block, uint32_t offset, uint32_t length, const void* buffer);
    virtual uint8_t Module();
    virtual uint8_t Area();
    // Whether the Pandora client is connecting (its flag 1).
    virtual bool PandoraConnecting();
    // The player's ready message, handed on to the Pandora client.
    virtual void PandoraReady(platform::win::WParam wParam, platform::win::LParam lParam);
    // Tagging results of the radio views.
    virtual void SetTaggingStatus(uint8_t source, uint8_t status, uint32_t value);
    virtual void SetHdTransferredCount(uint8_t count);

    // The instance that goes through the root.
    static IpodHost& Library();
};
