// One script call through a script object's dispatcher (lookup and handler), with a table of the size
// of the largest views (51 methods).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "app/script/script_object.h"
#include "app/script/script_value_convert.h"

namespace {

// Written by SetValue and read by GetValue, so the handlers do a little observable work and a
// getter returns what the last setter stored.
uint32_t g_sink = 0;

// Takes no arguments and does not look at the argument pointer. Any other count returns 0 and
// leaves the result untouched.
BOOL GetValue(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_sink);
}

// The count is checked before argv[0] is read, so a call without arguments never touches the
// pointer. A refused call leaves g_sink as it was.
BOOL SetValue(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    g_sink = ScriptValueToByte(argv[0]);
    return ScriptAnswer(result, 1);
}

// Names of the shape a tuner screen uses: long shared prefixes, so comparisons run deep.
constexpr std::array<ScriptMethodRegistrar, 51> kMethods = {{
    {{u"OnRadioKey", &SetValue}},
    {{u"GetRadioSTState", &GetValue}},
    {{u"GetLocState", &GetValue}},
    {{u"GetCurrentBand", &GetValue}},
    {{u"GetRadioState", &GetValue}},
    {{u"GetCurrentFreq", &GetValue}},
    {{u"GetCurrentPreset", &GetValue}},
    {{u"GetFreqList", &SetValue}},
    {{u"GetRadioMuteState", &GetValue}},
    {{u"GetRadioSingalState", &GetValue}},
    {{u"GetRadioLocation", &GetValue}},
    {{u"GetRadioArea", &GetValue}},
    {{u"IsOIRTRadioArea", &GetValue}},
    {{u"IsUSARadioArea", &GetValue}},
    {{u"GetRadioStationStep", &GetValue}},
    {{u"GetCurrentAreaFMMax", &GetValue}},
    {{u"GetCurrentPS", &GetValue}},
    {{u"GetCurrentPTYType", &GetValue}},
    {{u"GetRadioPTYSeekStatus", &GetValue}},
    {{u"GetPSList", &SetValue}},
    {{u"GetRadioRDSState", &GetValue}},
    {{u"GetRadioType", &GetValue}},
    {{u"GetRadioChangeSourceFlag", &GetValue}},
    {{u"GetCurrAFState", &GetValue}},
    {{u"GetRdsSetting", &GetValue}},
    {{u"GetCTSetting", &GetValue}},
    {{u"GetPSSetting", &GetValue}},
    {{u"GetTAVol", &GetValue}},
    {{u"SetTAVol", &SetValue}},
    {{u"GetRadioRdsRT", &GetValue}},
    {{u"GetAFLevel", &GetValue}},
    {{u"SetAFLevel", &SetValue}},
    {{u"GetTAInfo", &GetValue}},
    {{u"GetEWSInfo", &GetValue}},
    {{u"GetEONInfo", &GetValue}},
    {{u"GetCurrTPState", &GetValue}},
    {{u"GetRadioRdsPtyTotalNum", &GetValue}},
    {{u"GetRadioRdsPtyIndexByNo", &SetValue}},
    {{u"GetRadioRbdsPtyTotalNum", &GetValue}},
    {{u"GetRadioRbdsPtyIndexByNo", &SetValue}},
    {{u"GetRdsIndicatorInfoStatus", &GetValue}},
    {{u"GetRadioRegValue", &SetValue}},
    {{u"RadioDBGinfoPage", &SetValue}},
    {{u"RadioDBGinfoSet", &SetValue}},
    {{u"RadioDBGinfoGet", &SetValue}},
    {{u"GetRadioPresetName", &SetValue}},
    {{u"GetRadioPresetCount", &GetValue}},
    {{u"SetRadioPresetName", &SetValue}},
    {{u"GetRadioScanState", &GetValue}},
    {{u"GetRadioSeekState", &GetValue}},
    {{u"GetRadioStereoState", &GetValue}},
}};

// Both benchmarks call through this one object.
ScriptObject g_object{u"RadioView", kMethods};

// Calls every name in turn, so that the lookup walks different paths.
void BM_ScriptCall(benchmark::State& state) {
    // Setters store this 7 in g_sink. The first table entry is a setter, so even the first getter
    // in the loop answers 7.
    ScriptValue arg = ScriptValue::Integer(7);
    ScriptValue result{0, 0};
    size_t i = 0;
    // Entry 0 has the SetValue handler, hence the argument count of 1. If another method moves to
    // the front, this count must follow its handler.
    ScriptObject::InvokeMethod(&g_object, kMethods[0].method.name, 1, &arg, &result);  // fills the table
    for (auto _ : state) {
        const ScriptMethod& m = kMethods[i].method;
        // The table holds no argument counts, so the handler decides, not the name: GetFreqList is
        // bound to SetValue and needs one argument. With the wrong count the handler would return
        // early and the timing would miss its work.
        const uint32_t argc = m.handler == &SetValue ? 1 : 0;
        benchmark::DoNotOptimize(ScriptObject::InvokeMethod(&g_object, m.name, argc, &arg, &result));
        benchmark::DoNotOptimize(result);
        // One iteration is one call, so the reported time is an average over the names once the
        // loop has been round the table many times.
        if (++i == kMethods.size()) i = 0;
    }
}
BENCHMARK(BM_ScriptCall);

// A name the object does not have: the lookup alone.
void BM_ScriptCallUnknownName(benchmark::State& state) {
    ScriptValue result{0, 0};
    for (auto _ : state) {
        // The name extends the existing GetRadioState by one letter, so a comparison with that
        // entry matches 13 characters before it fails. No handler runs, which is why a null
        // argument pointer with count 0 is enough.
        benchmark::DoNotOptimize(
            ScriptObject::InvokeMethod(&g_object, u"GetRadioStateX", 0, nullptr, &result));
    }
}
BENCHMARK(BM_ScriptCallUnknownName);

}  // namespace

BENCHMARK_MAIN();
