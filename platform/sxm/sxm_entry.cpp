// The exports of SiriusXm.so: each entry point of the table forwards to the one simulated module;
// those that change state write their call into the journal that the test controls read. Texts are
// copied into a buffer of the calling thread for each text entry point, so a text stays as it was
// until that thread's next call.
#include <mutex>
#include <string>

#include "platform/modules/call_journal.h"
#include "platform/os/utf16.h"
#include "platform/sxm/sxm_api.h"
#include "platform/sxm/sxm_module.h"

TK58_METHOD_TABLE_EXPORTS(TK58_SXM_ENTRY_POINTS)
TK58_MODULE_EXPORTS(TK58_SXM_TEST_CONTROLS)

namespace {

using platform::sxm::SxmModule;
using Value = SxmModule::Value;

// The module lives as long as the library: its destructor joins the module's thread before dlclose
// returns.
SxmModule g_module;

// Record adds to this journal, SxmJournal hands it out and SxmReset empties it.
platform::modules::CallJournal g_journal(1 << 20);

// The three Text overloads cover the argument types that Arguments and Record pass. A new
// parameter type needs a look here, since an implicit conversion may pick one of these without a
// word.
std::string Text(int value) {
    return std::to_string(value);
}
// True becomes 1 and false 0, both for arguments and for the result after the arrow.
std::string Text(bool value) {
    return value ? "1" : "0";
}
// The value is written as a decimal number, so a uint8_t of 65 reads as 65 and not as the letter
// A.
std::string Text(uint8_t value) {
    return std::to_string(value);
}

// The fold puts one space before each argument and ends in an empty string, so a call with kind 2
// and number 5 gives " 2 5". The leading space separates the first argument from the name that
// Record writes before it.
template <typename... Args>
std::string Arguments(const Args&... args) {
    return ((" " + Text(args)) + ... + std::string());
}

// The module call is an argument of Record, so it has finished, callbacks included, before its
// line is added. A line reads like "SXiChanUpProc 0 -> 1". The result passes through unchanged,
// which lets an export journal and return in one statement.
bool Record(const char* name, const std::string& arguments, bool result) {
    g_journal.Add(std::string(name) + arguments + " -> " + Text(result));
    return result;
}

// On a null pointer or an absent value the target is left as it was and the answer is false. The
// cast narrows the module's int to the width of the export's pointer, so the value must fit that
// type.
template <typename T>
bool Out(T* out, const std::optional<int>& value) {
    if (!out || !value) return false;
    *out = static_cast<T>(*value);
    return true;
}
// The three overloads let the pointer type of the export choose the width, while the module
// answers every Value as an int.
bool OutValue(uint8_t* out, Value v) {
    return Out(out, g_module.Get(v));
}
bool OutValue(uint16_t* out, Value v) {
    return Out(out, g_module.Get(v));
}
bool OutValue(int* out, Value v) {
    return Out(out, g_module.Get(v));
}

// Counted in char16_t units, not bytes. Hand takes its buffer by reference to an array of exactly
// this size, so a buffer of another length does not compile.
constexpr size_t kTextMax = 96;
// Plain arrays: a thread-local with a destructor would keep the library loaded past dlclose.
thread_local char16_t t_radioId[kTextMax];
thread_local char16_t t_version[kTextMax];
thread_local char16_t t_info[kTextMax];
thread_local char16_t t_listName[kTextMax];
thread_local char16_t t_alertName[kTextMax];

// The text is usually a temporary that dies at the end of the caller's statement, so it must be
// copied before the pointer goes out. An absent text gives a null pointer and leaves the buffer
// alone; an empty text gives a valid pointer instead.
const char16_t* Hand(char16_t (&buffer)[kTextMax], const std::optional<std::u16string>& text) {
    if (!text) return nullptr;
    platform::os::StrCopy(buffer, kTextMax, std::u16string_view(*text));
    return buffer;
}

}  // namespace

extern "C" {

// The callbacks go into SxmCallbacks by position, so the order in the braces has to follow that
// struct. Register them before InitSXiDllSetting: without a load callback, Init stops at the
// defaults and the stored state is not read.
void RegisterSXiCBFunc(SxiScreenVisibleFn visible, SxiBaudFn baud, SxiPowerUpFn powerUp, SxiSaveFn save,
                       SxiLoadFn load, SxiFrameOutFn frameOut, SxiStoreTagFn storeTag, SxiDeleteTagFn deleteTag,
                       SxiVersionFn version) {
    g_module.Register({visible, baud, powerUp, save, load, frameOut, storeTag, deleteTag, version});
}
void ParseSXiData(const uint8_t* bytes, uint32_t count) {
    g_module.Parse(bytes, count);
}
void InitSXiDllSetting(const uint8_t* record) {
    g_module.Init(record);
}
// Flag changes leave no line in the journal. Numbers outside 1 to kSxiFlagCount are ignored.
void SetSiriusXmFlag(uint8_t flag, bool on) {
    g_module.SetFlag(flag, on);
}
bool GetSiriusXmFlag(uint8_t flag) {
    return g_module.GetFlag(flag);
}
bool SXi_LnkStart() {
    return Record("SXi_LnkStart", "", g_module.LinkStart());
}
// Before a successful return the save callbacks have run and the link-down flag is raised. A kind
// above 2 is refused, and the refusal is journaled too.
bool SXi_LnkExit(uint8_t kind) {
    return Record("SXi_LnkExit", Arguments(kind), g_module.LinkExit(kind));
}
// Only the journal notices a pause: no module state changes and the answer is always true.
bool SXi_LnkPause() {
    return Record("SXi_LnkPause", "", true);
}
bool SXiBandProc() {
    return Record("SXiBandProc", "", g_module.Band());
}
bool SXiSearchModeProc() {
    return Record("SXiSearchModeProc", "", g_module.SearchMode());
}
// Mode 0 walks the whole line-up, while other valid modes stay within the current category. From
// channel 160, the last one, mode 0 wraps to channel 1.
bool SXiChanUpProc(uint8_t mode) {
    return Record("SXiChanUpProc", Arguments(mode), g_module.Step(1, mode));
}
bool SXiChanDownProc(uint8_t mode) {
    return Record("SXiChanDownProc", Arguments(mode), g_module.Step(-1, mode));
}
// A second call while a scan runs ends it, so the same export starts and stops. GetSXiScanStatus
// tells which of the two happened.
bool SXiChanScanProc(uint8_t mode) {
    return Record("SXiChanScanProc", Arguments(mode), g_module.Scan(mode));
}
// The meaning of number depends on kind: a channel id, a preset of the current band, a position in
// the line-up or a service id.
bool SXiDirectSelectProc(uint8_t kind, int number) {
    return Record("SXiDirectSelectProc", Arguments(kind, number), g_module.DirectSelect(kind, number));
}
bool SXiPresetMemeryProc(uint8_t band, uint8_t preset) {
    return Record("SXiPresetMemeryProc", Arguments(band, preset), g_module.PresetStore(band, preset));
}
// Deleting presets takes three steps: clear the marks here, mark presets with
// SXiPresetDeleteReady, then remove them with SXiPresetDeleteProc.
bool InitSXiDeletePresetList() {
    return Record("InitSXiDeletePresetList", "", g_module.PresetDeleteInit());
}
bool GetSXiPresetDeleteStatus(uint8_t preset) {
    return g_module.PresetDeleteStatus(preset);
}
// The journal keeps the raw number while the module gets a bool, so an on of 2 is written as 2 and
// still sets the mark.
bool SXiPresetDeleteReady(uint8_t preset, uint8_t on) {
    return Record("SXiPresetDeleteReady", Arguments(preset, on), g_module.PresetDeleteMark(preset, on != 0));
}
bool SXiPresetDeleteProc(uint8_t band) {
    return Record("SXiPresetDeleteProc", Arguments(band), g_module.PresetDelete(band));
}
// The seek goes on in the module's thread after this returns and steps until SXiRapidSeekEnd or
// another event ends the job.
bool SXiRapidSeekDown(uint8_t mode) {
    return Record("SXiRapidSeekDown", Arguments(mode), g_module.RapidSeek(-1, mode));
}
bool SXiRapidSeekUp(uint8_t mode) {
    return Record("SXiRapidSeekUp", Arguments(mode), g_module.RapidSeek(1, mode));
}
bool SXiRapidSeekEnd() {
    return Record("SXiRapidSeekEnd", "", g_module.RapidSeekEnd());
}
bool SXiCategorySkipUp() {
    return Record("SXiCategorySkipUp", "", g_module.CategorySkip(1));
}
bool SXiCategorySkipDown() {
    return Record("SXiCategorySkipDown", "", g_module.CategorySkip(-1));
}
bool SXiChanUnLockToPlay() {
    return Record("SXiChanUnLockToPlay", "", g_module.UnlockToPlay());
}
bool SXiChanLockKeyPadExit() {
    return Record("SXiChanLockKeyPadExit", "", g_module.LockPadExit());
}
const char16_t* GetSXiRadioID() {
    return Hand(t_radioId, g_module.RadioId());
}
// The version is a fixed text, so it can be asked for before the link is up.
const char16_t* GetSXiRevVersion() {
    return Hand(t_version, std::u16string(u"SXi 1.0"));
}
bool GetSXiCurrentSignal(uint8_t* signal) {
    return OutValue(signal, Value::Signal);
}
bool GetSXiCurrentBand(uint8_t* band) {
    return OutValue(band, Value::Band);
}
// False when the current band has no preset selected, in which case the target keeps its old
// value.
bool GetSXiCurrentPreset(uint8_t* preset) {
    return OutValue(preset, Value::Preset);
}
bool GetSXiCurrentSearchMode(uint8_t* mode) {
    return OutValue(mode, Value::SearchMode);
}
bool GetSXiCurrentChanID(uint16_t* channel) {
    return OutValue(channel, Value::Channel);
}
bool GetSXiMaxChannelID(uint16_t* channel) {
    return OutValue(channel, Value::MaxChannel);
}
bool GetSXiCurrentChanSID(uint16_t* sid) {
    return OutValue(sid, Value::Sid);
}
bool GetSXiCurrentChanCatID(uint8_t* category) {
    return OutValue(category, Value::Category);
}
// All items share one buffer per thread: after asking for the artist and then the title, the first
// pointer shows the title. Copy a text before asking for the next item.
const char16_t* GetSXiCurrChanInfo(uint8_t item) {
    return Hand(t_info, g_module.ChannelInfo(item));
}
bool GetSXiExistOnPresetList(uint8_t band, uint8_t preset) {
    return g_module.ExistOnPreset(band, preset);
}
// Looks in the current band alone, so a channel stored in another band is not found.
bool GetSXiPresetByChanID(int channel, uint8_t* preset) {
    const auto p = g_module.PresetOfChannel(channel);
    if (!preset || !p) return false;
    *preset = *p;
    return true;
}
// This and the next export read the same preset and differ in the last argument: with channel 70
// stored, this one gives 70 and the next gives its service id, 170. An empty preset gives false.
bool GetSXiChanIDOfPresetInfo(uint8_t band, uint8_t preset, uint16_t* channel) {
    const auto c = g_module.PresetChannel(band, preset, false);
    if (!channel || !c) return false;
    *channel = *c;
    return true;
}
bool GetSXiSIDOfPresetInfo(uint8_t band, uint8_t preset, uint16_t* sid) {
    const auto c = g_module.PresetChannel(band, preset, true);
    if (!sid || !c) return false;
    *sid = *c;
    return true;
}
// The unnamed second argument has no effect. A known list without entries gives true and a total
// of 0, while an unknown list gives false.
bool GetSXiTotalOfListInfo(uint8_t list, uint8_t, int* total) {
    return Out(total, g_module.ListTotal(list));
}
// What the number is depends on the list: a channel id, a category id or, for song alerts, the
// kind of the alert.
bool GetSXiNoOfListInfo(uint8_t list, uint16_t index, uint16_t* number) {
    const auto n = g_module.ListNumber(list, index);
    if (!number || !n) return false;
    *number = *n;
    return true;
}
const char16_t* GetSXiNameOfListInfo(uint8_t list, uint16_t index) {
    return Hand(t_listName, g_module.ListName(list, index));
}
// The middle argument is ignored. The answer is a position within the chosen list, not a channel
// id, and song alerts have none.
bool GetSXiPlayIndexOfChnList(uint8_t list, int, int* index) {
    return Out(index, g_module.PlayIndex(list));
}
bool GetSXiPlayIndexOfCatList(int* index) {
    return Out(index, g_module.PlayIndex(platform::sxm::kSxmListCategories));
}
bool GetSXiCatTypeOfCatList(uint8_t index, uint8_t* type) {
    const auto t = g_module.CategoryType(index);
    if (!type || !t) return false;
    *type = *t;
    return true;
}
bool SetSXiLockPassword(int code) {
    // The code itself stays out of the journal.
    return Record("SetSXiLockPassword", "", g_module.SetLockCode(code));
}
// False when no code is set. The code is a plain number, so 0427 comes back as 427 and a caller
// showing four digits has to pad it.
bool GetSXiLockPassword(int* code) {
    return Out(code, g_module.LockCode());
}
bool SXiSetMatureChanLockAttr(bool on) {
    return Record("SXiSetMatureChanLockAttr", Arguments(on), g_module.SetMatureLock(on));
}
bool SXiSetChannelLockAttr(int channel, bool on) {
    return Record("SXiSetChannelLockAttr", Arguments(channel, on), g_module.SetChannelLock(channel, on));
}
// Kind 0 asks for the lock set on this channel itself, kind 1 whether the mature lock covers it.
// Other kinds give false.
bool SXiGetChannelLockAttr(uint8_t kind, int channel) {
    return g_module.ChannelLocked(kind, channel);
}
uint8_t GetSXiScanStatus() {
    return g_module.ScanStatus();
}
bool GetSXiAdvChanMsgType(uint8_t* type) {
    return OutValue(type, Value::AdvChannel);
}
bool GetSXiAdvisoryMsgType(uint8_t* type) {
    return OutValue(type, Value::Advisory);
}
// The macro journals each export under its own name, and the number picks the case in
// SxmModule::Replay, so the two lists have to change together.
#define TK58_SXM_REPLAY_(name, what) \
    bool name() { return Record(#name, "", g_module.Replay(what)); }
// Codes 0 and 2 share a case in Replay, as do 1 and 8. Each pair acts alike and differs only in
// the name written to the journal.
TK58_SXM_REPLAY_(SXiReplayProc, 0)
TK58_SXM_REPLAY_(SXiIRLiveProc, 1)
TK58_SXM_REPLAY_(SXiIRPlayProc, 2)
TK58_SXM_REPLAY_(SXiIRPauseProc, 3)
TK58_SXM_REPLAY_(SXiIRPreviousProc, 4)
TK58_SXM_REPLAY_(SXiIRNextProc, 5)
TK58_SXM_REPLAY_(SXiIRFastForwardProc, 6)
TK58_SXM_REPLAY_(SXiIRFastBackwardProc, 7)
TK58_SXM_REPLAY_(SXiIRJumpTimeOffsetEnd, 8)
#undef TK58_SXM_REPLAY_
bool SXiGetIRPlayState(uint8_t* state) {
    return OutValue(state, Value::ReplayState);
}
bool SXiGetIRRecordBuffer(uint8_t* percent) {
    return OutValue(percent, Value::ReplayFill);
}
// A position of 100 is the live edge and lower values lie further back in the buffer.
bool SXiGetIRPlayBackPosition(uint8_t* percent) {
    return OutValue(percent, Value::ReplayPosition);
}
bool SXiGetIRCurrTrkPlayTime(int* seconds) {
    return OutValue(seconds, Value::ReplayTrackTime);
}
bool SXiGetIRCurrTrkTotalTime(int* seconds) {
    return OutValue(seconds, Value::ReplayTrackTotal);
}
// Derived from the position at 36 seconds per percent, so a position of 90 gives 360.
bool SXiGetIRToLiveTime(int* seconds) {
    return OutValue(seconds, Value::ReplayToLive);
}
bool SXiGetIRTipMsg(uint8_t* tip) {
    return OutValue(tip, Value::ReplayTip);
}
bool SXiMemoSongArtistID(uint8_t kind, uint8_t* result) {
    const auto r = g_module.MemoSongArtist(kind);
    // The module stores before the pointer is looked at, so a null result pointer loses the detail
    // but neither undoes the call nor changes the returned bool.
    if (result && r) *result = *r;
    return Record("SXiMemoSongArtistID", Arguments(kind), r.has_value());
}
bool SXiEditSongArtistID(uint8_t kind, int index, bool on) {
    return Record("SXiEditSongArtistID", Arguments(kind, index, on), g_module.EditSongArtist(kind, index, on));
}
bool SXiGetSongArtistAlertState(uint8_t kind, int index) {
    return g_module.SongArtistState(kind, index);
}
bool SXiDeleteSongArtistID(uint8_t kind, int index) {
    return Record("SXiDeleteSongArtistID", Arguments(kind, index), g_module.DeleteSongArtist(kind, index));
}
bool SXiTaggingStoreProc() {
    return Record("SXiTaggingStoreProc", "", g_module.StoreTag());
}
bool SXiTaggingDeleteProc(int index) {
    return Record("SXiTaggingDeleteProc", Arguments(index), g_module.DeleteTag(index));
}
bool SXiMonGameAlert(int league, int team, bool on) {
    return Record("SXiMonGameAlert", Arguments(league, team, on), g_module.GameAlert(league, team, on));
}
bool SXiGetGameAlertState(int league, int team) {
    return g_module.GameAlertState(league, team);
}
bool SXiMonTrafficWeather(int city, bool on) {
    return Record("SXiMonTrafficWeather", Arguments(city, on), g_module.TwAlert(city, on));
}
bool SXiGetTrafficWeatherAleatState(int city) {
    return g_module.TwAlertState(city);
}
bool SXiGetTrafficWeatherAleatJump() {
    return g_module.TwAlertPending();
}
// False while no jump channel is set, which the module keeps as a negative number.
bool SXiGetTrafficWeatherAleatJumpIdx(int* index) {
    return OutValue(index, Value::TwJumpChannel);
}
bool SXiTrafficWeatherJumpProc() {
    return Record("SXiTrafficWeatherJumpProc", "", g_module.TwJump());
}
uint8_t SXiGetTWPendingMode() {
    return g_module.TwPendingMode();
}
bool SXiGetMaxOfAlertSeek(uint8_t kind, int* max) {
    return Out(max, g_module.AlertSeekMax(kind));
}
bool SXiGetTotalOfAlertSeek(uint8_t kind, int* total) {
    return Out(total, g_module.AlertSeekTotal(kind));
}
uint8_t SXiGetMetaDataInd(uint8_t item) {
    return g_module.MetaDataInd(item);
}
bool SXiGetAlertJumpID(uint8_t kind, int* channel, int* alert) {
    return g_module.AlertJumpId(kind, channel, alert);
}
const char16_t* SXiGetAlertJumpName(uint8_t kind, int index) {
    return Hand(t_alertName, g_module.AlertJumpName(kind, index));
}
bool SXiAlertJump(uint8_t kind, bool accept, int channel, int alert) {
    return Record("SXiAlertJump", Arguments(kind, accept, channel, alert),
                  g_module.AlertJump(kind, accept, channel, alert));
}
bool SXiGetMyMusicAlertType(int index, uint8_t* type) {
    const auto t = g_module.MusicAlertType(index);
    if (!type || !t) return false;
    *type = *t;
    return true;
}
bool SubscripUpdatedEnterProc() {
    return Record("SubscripUpdatedEnterProc", "", g_module.SubscriptionEnter());
}
bool LockedKeyPadKeepLive() {
    return g_module.KeepAliveLockPad();
}
bool SXiGetOpTipMsg(uint8_t* tip) {
    return OutValue(tip, Value::OpTip);
}
bool SXiDiagnosticModeProc(bool on) {
    return Record("SXiDiagnosticModeProc", Arguments(on), g_module.Diagnostics(on));
}
bool SXiClearNVMProc() {
    return Record("SXiClearNVMProc", "", g_module.ClearNvm());
}
bool SXiDataReset(uint8_t kind) {
    return Record("SXiDataReset", Arguments(kind), g_module.DataReset(kind));
}

const char* SxmJournal() {
    return g_journal.Answer();
}
// The module goes first: its Reset joins the thread, and only then is the journal emptied, so the
// next test begins with a module at rest. Callbacks stay registered.
void SxmReset() {
    g_module.Reset();
    g_journal.Clear();
}

}  // extern "C"
