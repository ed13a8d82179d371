// The script object "SpeakerSetting": the speaker screen's 2 script methods.
#include <cstdint>
#include <iterator>

#include "app/eq/speaker_setting.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "protocol/system_data.h"

namespace {

BOOL LoadSpeakerCurrentSetting(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    SpeakerSetting::LoadSpeakerCurrentSetting(*protocol);
    return ScriptAnswer(result, 1);
}

// The mode is read whole, so that a number beyond a byte is refused instead of wrapping onto a mode.
BOOL SetSpeakerSettingMode(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CProtocol* protocol = RootProtocol();
    if (!protocol) return 0;
    SpeakerSetting::SetSpeakerSettingMode(*protocol, ScriptValueToUInt(argv[0]));
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kSpeakerSettingMethods[] = {
    {u"LoadSpeakerCurrentSetting", &LoadSpeakerCurrentSetting},
    {u"SetSpeakerSettingMode", &SetSpeakerSettingMode},
};
static_assert(std::size(kSpeakerSettingMethods) == 2);

EnrolledScriptObject g_speakerSettingScript{u"SpeakerSetting", kSpeakerSettingMethods};

}  // namespace
