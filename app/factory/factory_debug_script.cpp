// The script objects "FactoryTFT", "FactoryDVD", "FactoryKey" and "FactoryView": the MCU's debug
// pages and the page shown.
#include <cstdint>
#include <iterator>

#include "app/factory/factory_view.h"
#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"

namespace {

// Both this and the other functions here return 0 on a wrong argument count and leave result
// unwritten. The argument's value is not looked at, so each index gets the same empty text.
BOOL EmptyText(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswerText(result, u"");
}

// Shared by the three debug objects. DebugSwitch takes no type because there is one active flag
// for all of them, so they give the same answer for the same index.
BOOL GetSwitch(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    return ScriptAnswer(result, FactoryView::DebugSwitch(ScriptValueToInt(argv[0])));
}

// A registrar entry takes a plain function pointer with no extra data, so the debug type is fixed
// at compile time: one instance per object.
template <uint8_t kType>
BOOL SetSwitch(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    FactoryView::SetDebugSwitch(kType, ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1]));
    return ScriptAnswer(result, 1);
}

BOOL SetCurrentPage(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    // A negative number becomes a huge page number, -1 for example 4294967295. It matches no debug
    // page, so the old page's output ends and no new page's data is shown.
    FactoryView::SetCurrentPage(static_cast<uint32_t>(ScriptValueToInt(argv[0])));
    return ScriptAnswer(result, 0);
}

constexpr ScriptMethodRegistrar kFactoryTftMethods[] = {
    {u"GetTFTText", &EmptyText},
    {u"GetTFTSeleted", &GetSwitch},
    {u"SetTFTSeleted", &SetSwitch<kDebugTypeTft>},
};
constexpr ScriptMethodRegistrar kFactoryDvdMethods[] = {
    {u"GetDVDText", &EmptyText},
    {u"GetDVDSeleted", &GetSwitch},
    {u"SetDVDSeleted", &SetSwitch<kDebugTypeDvd>},
};
constexpr ScriptMethodRegistrar kFactoryKeyMethods[] = {
    {u"GetKeyText", &EmptyText},
    {u"GetKeySeleted", &GetSwitch},
    {u"SetKeySeleted", &SetSwitch<kDebugTypeKeys>},
};
constexpr ScriptMethodRegistrar kFactoryViewMethods[] = {
    {u"SetCurrentPage", &SetCurrentPage},
};
// 3 + 3 + 3 + 1 entries; a method added to a table must be counted here too.
static_assert(std::size(kFactoryTftMethods) + std::size(kFactoryDvdMethods) + std::size(kFactoryKeyMethods) +
                  std::size(kFactoryViewMethods) ==
              10);

EnrolledScriptObject g_factoryTftScript{u"FactoryTFT", kFactoryTftMethods};
EnrolledScriptObject g_factoryDvdScript{u"FactoryDVD", kFactoryDvdMethods};
EnrolledScriptObject g_factoryKeyScript{u"FactoryKey", kFactoryKeyMethods};
EnrolledScriptObject g_factoryViewScript{u"FactoryView", kFactoryViewMethods};

}  // namespace
