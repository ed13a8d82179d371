/*
 * Sends the speaker screen's key requests and follows each call with a source-start report; a mode
 * change also updates the stored filter type under the protocol lock.
 */
#include "app/eq/speaker_setting.h"

#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"

namespace {

constexpr uint8_t kKeySpeakerMode = 175;
constexpr uint8_t kChipType2 = 2;

}  // namespace

void SpeakerSetting::LoadSpeakerCurrentSetting(CProtocol& protocol) {
    protocol.TxMcuKeyReq(kKeySpeakerMode, kSpeakerLoadCurrent);
    protocol.TxMcuSourceStartRep(0);
}

void SpeakerSetting::SetSpeakerSettingMode(CProtocol& protocol, uint32_t mode) {
    {
        platform::os::LockGuard guard(protocol.m_csLock);
        // The limit also keeps out 3, which under the same key asks for the current settings.
        if (protocol.GetAspChipType() == kChipType2 && mode < kSpeakerModeCount) {
            protocol.m_SysSettings.Audio.abyFilter[0] = static_cast<uint8_t>(mode);
            protocol.TxMcuKeyReq(kKeySpeakerMode, mode);
        }
    }
    protocol.TxMcuSourceStartRep(0);
}
