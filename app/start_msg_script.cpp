// The script object "StartMsg": the layout calls its one method when the driver has acknowledged the
// start-up message.
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"

namespace {

// MCU key: the start-up message was acknowledged.
constexpr uint8_t kMcuKeyStartMsgOK = 163;

// "StartMsgOK": tells the MCU; always 1.
BOOL StartMsgOKMethod(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CSystemData* root = GetSystemDataPointer();
    if (root && root->m_pProtocol) root->m_pProtocol->TxMcuKeyReq(kMcuKeyStartMsgOK, 0);
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kStartMsgMethods[] = {
    {{u"StartMsgOK", &StartMsgOKMethod}},
};

}  // namespace

EnrolledScriptObject g_startMsgScriptObject{u"StartMsg", kStartMsgMethods};
