// The exports of DABRadio.so: each entry point of the table forwards to the one simulated module and
// writes its call into the journal that the test controls read. Texts are copied into a buffer of the
// calling thread for each text entry point, so a text stays as it was until that thread's next call.
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/dab/dab_api.h"
#include "platform/dab/dab_module.h"
#include "platform/modules/call_journal.h"
#include "platform/os/utf16.h"

TK58_METHOD_TABLE_EXPORTS(TK58_DAB_ENTRY_POINTS)
TK58_MODULE_EXPORTS(TK58_DAB_TEST_CONTROLS)

namespace {

using platform::dab::DabModule;

// The module lives as long as the library: its destructor joins the module's thread before dlclose
// returns.
DabModule g_module;

// Shared by all calling threads; each entry is added as one finished string.
platform::modules::CallJournal g_journal;

// The overloads cover the argument and result types used by the entry points. A uint8_t is written
// as a number, never as a character.
std::string Text(uint32_t value) {
    return std::to_string(value);
}
std::string Text(int value) {
    return std::to_string(value);
}
std::string Text(bool value) {
    return value ? "1" : "0";
}
std::string Text(uint8_t value) {
    return std::to_string(value);
}
std::string Text(uint16_t value) {
    return std::to_string(value);
}
// Object pointers of any type land here and not in the bool overload, because the language ranks
// pointer-to-bool lower. Only null or not is written, as an address can differ from run to run.
std::string Text(const void* p) {
    return p ? "ptr" : "null";
}

template <typename... Args>
std::string Arguments(const Args&... args) {
    // Puts a space before each argument: 1 and 20 give " 1 20". The empty string at the end of the
    // fold is the result when there are no arguments.
    return ((" " + Text(args)) + ... + std::string());
}

template <typename R>
R Record(const char* name, const std::string& arguments, R result) {
    // The result is a finished value by now, so the line is added after the module call has
    // returned, behind any line journalled during it. Example: "SetDABFlag 2 1 -> 1".
    g_journal.Add(name + arguments + " -> " + Text(result));
    return result;
}

// For calls without a result to convert; the text getters use it too and append their own " ->
// text" or " -> 0".
void RecordVoid(const char* name, const std::string& arguments) {
    g_journal.Add(name + arguments);
}

// A text answer: the thread's buffer for that entry point, "0" when the module has no text.
constexpr size_t kTextMax = 128;
const char16_t* Hand(char16_t (&buffer)[kTextMax], bool ok, const std::u16string& text) {
    // The caller's string dies when the entry point returns, so the host is handed this copy. A
    // failed call also overwrites the buffer, with "0", and the pointer is never null.
    platform::os::StrCopy(buffer, kTextMax, ok ? std::u16string_view(text) : std::u16string_view(u"0"));
    return buffer;
}
// Plain arrays: a thread-local with a destructor would keep the library loaded past dlclose.
thread_local char16_t t_chanInfo[kTextMax];
thread_local char16_t t_listName[kTextMax];
thread_local char16_t t_ptyName[kTextMax];

}  // namespace

using platform::dab::DabModule;
using Value = DabModule::Value;

// Contains the return, so it has to be the last statement of an entry point. The name is only
// turned into a string: rename an export and its macro argument together, or the journal keeps the
// old name. The call is expanded once and so runs once.
#define DAB_CALL(name, call, ...) return Record(#name, Arguments(__VA_ARGS__), call)
// For entry points without arguments; the line is then just name and result, as in "DABBandProc ->
// 1".
#define DAB_CALL0(name, call) return Record(#name, std::string(), call)

extern "C" {

bool RegisterDABCBFunc(DabFrameOutFn frameOut, DabLoadFn load, DabSaveFn save, DabServiceLinkFn serviceLink) {
    // One null callback stops the chain before Register, so the module is not touched and the
    // answer is false. The braces fill DabCallbacks by position, so the order must match its
    // fields.
    const bool ok =
        frameOut && load && save && serviceLink && g_module.Register({frameOut, load, save, serviceLink});
    // Function pointers do not convert to const void* by themselves; without the casts they would
    // pick the bool overload and be written as "1".
    return Record("RegisterDABCBFunc",
                  Arguments(reinterpret_cast<const void*>(frameOut), reinterpret_cast<const void*>(load),
                            reinterpret_cast<const void*>(save), reinterpret_cast<const void*>(serviceLink)),
                  ok);
}
void ParseDABData(const uint8_t* bytes, uint32_t count) {
    // Journalled before the parse, unlike the calls that have a result, so this line stands ahead
    // of any that parsing leads to. Only the count is written, not the bytes.
    RecordVoid("ParseDABData", Arguments(count));
    g_module.Parse(bytes, count);
}
bool InitDABDllSetting(const uint8_t* record) {
    std::string args = " null";
    // A record that is not null must have at least four readable bytes; they are written in
    // decimal. A null one still goes to Init, which decides the answer.
    if (record) args = Arguments(record[0], record[1], record[2], record[3]);
    return Record("InitDABDllSetting", args, g_module.Init(record));
}
bool SetDABFlag(uint8_t flag, bool on) {
    DAB_CALL(SetDABFlag, g_module.SetFlag(flag, on), flag, on);
}
bool GetDABFlag(uint8_t flag) {
    DAB_CALL(GetDABFlag, g_module.GetFlag(flag), flag);
}
bool DAB_Service(bool on) {
    DAB_CALL(DAB_Service, g_module.Service(on), on);
}
bool DABPowerOffPro(bool off) {
    DAB_CALL(DABPowerOffPro, g_module.PowerDown(off), off);
}
bool DABTaskExit() {
    DAB_CALL0(DABTaskExit, g_module.TaskExit());
}
bool ResetDABData(uint8_t mode) {
    DAB_CALL(ResetDABData, g_module.ResetData(mode), mode);
}
bool DABBandProc() {
    DAB_CALL0(DABBandProc, g_module.Band());
}
bool DABSearchModeProc() {
    DAB_CALL0(DABSearchModeProc, g_module.SearchMode());
}
bool DABChanUpProc(uint8_t mode) {
    // Up and down share one module method and differ in the sign; the direction is not among the
    // journalled arguments, so the entry point's name tells it.
    DAB_CALL(DABChanUpProc, g_module.Step(mode, 1), mode);
}
bool DABChanDownProc(uint8_t mode) {
    DAB_CALL(DABChanDownProc, g_module.Step(mode, -1), mode);
}
bool DABSeekUpProc(uint8_t mode) {
    DAB_CALL(DABSeekUpProc, g_module.Seek(mode, 1), mode);
}
bool DABSeekDownProc(uint8_t mode) {
    DAB_CALL(DABSeekDownProc, g_module.Seek(mode, -1), mode);
}
bool DABScanProc(uint8_t mode, bool on) {
    DAB_CALL(DABScanProc, g_module.Scan(mode, on), mode, on);
}
bool DABServiceScanProc() {
    DAB_CALL0(DABServiceScanProc, g_module.ServiceScan());
}
bool DABServiceDirectEntryProc(uint8_t a, uint8_t b) {
    // The first number goes in as the ensemble, the second as the service.
    DAB_CALL(DABServiceDirectEntryProc, g_module.DirectEntry(a, b), a, b);
}
bool DABPresetMemeryProc(uint8_t band, uint8_t preset) {
    DAB_CALL(DABPresetMemeryProc, g_module.PresetStore(band, preset), band, preset);
}
bool DABPresetLoadProc(uint8_t band, uint8_t preset) {
    DAB_CALL(DABPresetLoadProc, g_module.PresetLoad(band, preset), band, preset);
}
// The preset is a signed int here, unlike in store and load, so a negative number reaches both the
// module and the journal unchanged.
bool DABPresetDeleteProc(uint8_t band, int preset) {
    DAB_CALL(DABPresetDeleteProc, g_module.PresetDelete(band, preset), band, preset);
}
bool DABAutoStoreProc() {
    DAB_CALL0(DABAutoStoreProc, g_module.AutoStore());
}
bool SetDABServiceLinkSetting() {
    // No new value comes in from the host, only the settings bit to toggle is passed on; the
    // matching getter tells the resulting state.
    DAB_CALL0(SetDABServiceLinkSetting, g_module.Toggle(platform::dab::kDabSettingLink));
}
// Takes effect before it returns: the TA getter reads the new value at once.
bool SetDABTASetting() {
    DAB_CALL0(SetDABTASetting, g_module.Toggle(platform::dab::kDabSettingTa));
}
bool SetDABLBandSetting() {
    DAB_CALL0(SetDABLBandSetting, g_module.Toggle(platform::dab::kDabSettingLBand));
}
bool SetDABPTYSetting() {
    DAB_CALL0(SetDABPTYSetting, g_module.Toggle(platform::dab::kDabSettingPty));
}
bool DABPTYSeekProc(uint8_t pty) {
    DAB_CALL(DABPTYSeekProc, g_module.PtySeek(pty), pty);
}
bool DABPTYSeekStop() {
    DAB_CALL0(DABPTYSeekStop, g_module.PtySeekStop());
}
bool GetDABCurrentBand(uint8_t* out) {
    // As with the other getters that write through a pointer, the journal shows "ptr" or "null"
    // and the result, not the value stored. Example: "GetDABCurrentBand ptr -> 1".
    DAB_CALL(GetDABCurrentBand, g_module.Get(Value::Band, out), out);
}
bool GetDABCurrentPreset(uint8_t* out) {
    DAB_CALL(GetDABCurrentPreset, g_module.Get(Value::Preset, out), out);
}
bool GetDABCurrentSearchMode(uint8_t* out) {
    DAB_CALL(GetDABCurrentSearchMode, g_module.Get(Value::SearchMode, out), out);
}
bool GetDABServiceLinkSetting(uint8_t* out) {
    DAB_CALL(GetDABServiceLinkSetting, g_module.Get(Value::Link, out), out);
}
bool GetDABTASetting(uint8_t* out) {
    DAB_CALL(GetDABTASetting, g_module.Get(Value::Ta, out), out);
}
bool GetDABLBandSetting(uint8_t* out) {
    DAB_CALL(GetDABLBandSetting, g_module.Get(Value::LBand, out), out);
}
const char16_t* GetDABCurrChanInfo(uint8_t item) {
    std::u16string text;
    const bool ok = g_module.ChannelInfo(item, text);
    // Tells whether there was a text, not what it said.
    RecordVoid("GetDABCurrChanInfo", Arguments(item) + (ok ? " -> text" : " -> 0"));
    return Hand(t_chanInfo, ok, text);
}
bool GetTAInfoStatus(uint8_t* out) {
    DAB_CALL(GetTAInfoStatus, g_module.Get(Value::TaStatus, out), out);
}
bool GetDABPowerOnStatus() {
    DAB_CALL0(GetDABPowerOnStatus, g_module.PowerOn());
}
bool GetDABExistOnPresetList(uint8_t band, uint8_t preset) {
    DAB_CALL(GetDABExistOnPresetList, g_module.ExistOnPreset(band, preset), band, preset);
}
bool SetDABDeleteReadyOnPreset(uint8_t band, uint8_t preset) {
    DAB_CALL(SetDABDeleteReadyOnPreset, g_module.SetDeleteReady(band, preset), band, preset);
}
// Takes no band, though the setter does, so the choice of band is left to the module.
bool GetDABDeleteReadyOnPreset(uint8_t preset) {
    DAB_CALL(GetDABDeleteReadyOnPreset, g_module.GetDeleteReady(preset), preset);
}
uint8_t GetDABLinkSNRValue(uint8_t which) {
    // The result is a byte and not a bool, so the journal shows the value itself after the arrow.
    DAB_CALL(GetDABLinkSNRValue, g_module.GetSnr(which), which);
}
bool SetDABLinkSNRValue(uint8_t which, uint8_t value) {
    DAB_CALL(SetDABLinkSNRValue, g_module.SetSnr(which, value), which, value);
}
bool GetDABTotalOfListInfo(uint8_t list, uint8_t b, int* out) {
    DAB_CALL(GetDABTotalOfListInfo, g_module.ListTotal(list, b, out), list, b, out);
}
bool GetDABNoOfListInfo(uint8_t list, uint16_t index, uint16_t* out) {
    DAB_CALL(GetDABNoOfListInfo, g_module.ListNumber(list, index, out), list, index, out);
}
const char16_t* GetDABNameOfListInfo(uint8_t list, uint16_t index) {
    std::u16string text;
    const bool ok = g_module.ListName(list, index, text);
    RecordVoid("GetDABNameOfListInfo", Arguments(list, index) + (ok ? " -> text" : " -> 0"));
    // One buffer serves all lists and indexes, so a host walking a list must use or copy each name
    // before it asks for the next on the same thread.
    return Hand(t_listName, ok, text);
}
const char16_t* GetDABCurrPTYName() {
    std::u16string text;
    const bool ok = g_module.PtyName(text);
    RecordVoid("GetDABCurrPTYName", ok ? " -> text" : " -> 0");
    return Hand(t_ptyName, ok, text);
}
bool GetDABAudioMode(uint8_t* out) {
    DAB_CALL(GetDABAudioMode, g_module.Get(Value::AudioMode, out), out);
}
bool GetDABScanPercent(uint8_t* out) {
    DAB_CALL(GetDABScanPercent, g_module.Get(Value::ScanPercent, out), out);
}
bool GetDABScanStatus(uint8_t which) {
    DAB_CALL(GetDABScanStatus, g_module.ScanStatus(which), which);
}
bool GetDABAdvisoryMsgType(uint8_t* out) {
    DAB_CALL(GetDABAdvisoryMsgType, g_module.Get(Value::Advisory, out), out);
}
// The whole record goes into the journal, so that tests see every byte the library was handed.
bool ServiceLinkReport(const uint8_t* report) {
    std::string bytes = " null";
    if (report) {
        bytes.clear();
        // Room for a space, two hex digits and the closing zero; a byte never needs more digits.
        // 10 becomes " 0A".
        char hex[4];
        for (uint32_t i = 0; i < kDabLinkReportSize; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", report[i]);
            bytes += hex;
        }
    }
    return Record("ServiceLinkReport", bytes, g_module.LinkReport(report));
}

const char* DabRadioJournal() {
    // Reading the journal adds no line to it.
    return g_journal.Answer();
}

void DabRadioReset() {
    // The module is reset first, so that lines journalled on this thread while it resets are
    // cleared as well. The registered callbacks survive.
    g_module.Reset();
    g_journal.Clear();
}

}  // extern "C"
