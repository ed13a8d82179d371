#pragma once
// SpeakerSetting: the speaker screen's two methods, without a view of its own. It chooses the speaker
// (filter) mode of processor type 2 and asks the MCU to send its current speaker settings again; the
// values themselves are edited through the EQ view.
#include <cstdint>

#include "platform/os/types.h"

class CProtocol;

// The modes of key request 175, and the value that asks for the current settings instead.
inline constexpr uint8_t kSpeakerModeCount = 3;
inline constexpr uint32_t kSpeakerLoadCurrent = 3;

class SpeakerSetting {
public:
    // Key 175 with 3, then the source-start report 0.
    static void LoadSpeakerCurrentSetting(CProtocol& protocol);
    // With processor type 2 and a mode 0 to 2: the filter type becomes the mode and key 175 carries
    // it; in every case the source-start report 0 follows.
    static void SetSpeakerSettingMode(CProtocol& protocol, uint32_t mode);
};
