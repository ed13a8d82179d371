// The exports of HDRadio.so: each entry point of the table forwards to the one simulated tuner and
// writes its call into the journal that the test controls read. Texts are copied into a buffer of the
// calling thread for each text entry point, so a text stays as it was until that thread's next call.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/hdradio/hd_radio_api.h"
#include "platform/hdradio/hd_radio_module.h"
#include "platform/modules/call_journal.h"
#include "platform/os/utf16.h"

// L and X lines go through the same macro here: the lock that tells them apart belongs to the
// face, and no function below takes it.
TK58_METHOD_TABLE_EXPORTS(TK58_HD_ENTRY_POINTS)
TK58_MODULE_EXPORTS(TK58_HD_TEST_CONTROLS)

namespace {

using platform::hdradio::HdRadioModule;
using Value = HdRadioModule::Value;
using TextItem = HdRadioModule::Text;
using ViewState = HdRadioModule::ViewState;

// The tuner lives as long as the library: its destructor joins the tuner's thread before dlclose
// returns.
HdRadioModule g_module;

// The view polls many entry points every 100 ms: a long run keeps only the latest part.
platform::modules::CallJournal g_journal(1 << 20);

// The parse hold of the test controls.
struct ParseHold {
    // Guards both flags; the condition variable is used with it.
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the test control; a receiving call waits for as long as it is true.
    bool on = false;
    // True only while a receiving call is inside its wait, so a test can tell that the call has
    // arrived.
    bool held = false;
};
ParseHold g_hold;

std::string Text(uint32_t value) {
    return std::to_string(value);
}
std::string Text(int value) {
    return std::to_string(value);
}
// A byte is written as a number, not as a character: 65 gives "65", not "A".
std::string Text(uint8_t value) {
    return std::to_string(value);
}

// Puts a space before each value, so the result joins straight onto the entry point's name: 2 and
// 1 give " 2 1". No arguments give an empty string.
template <typename... Args>
std::string Arguments(const Args&... args) {
    return ((" " + Text(args)) + ... + std::string());
}

void Record(const char* name, const std::string& line) {
    g_journal.Add(name + line);
}

// The result is an argument, so the tuner has already been asked when the line is written. Entry
// points without a result do the reverse and record before they act. Flag 2 answering 1 is
// recorded as "GetHDRadioFlag 2 -> 1".
template <typename R>
R Answer(const char* name, const std::string& arguments, R result) {
    Record(name, arguments + " -> " + Text(result));
    return result;
}

// A text answer: the thread's buffer for that entry point, null when the tuner has none.
constexpr size_t kTextMax = 96;
// Takes the buffer by reference to an array of kTextMax units, so one of another length does not
// compile. The journal notes only whether there was a text, not its content. A null answer leaves
// the buffer alone, so a pointer handed out earlier still reads the old text.
const char16_t* Hand(const char* name, char16_t (&buffer)[kTextMax],
                     const std::optional<std::u16string>& text) {
    Record(name, text ? " -> text" : " -> null");
    if (!text) return nullptr;
    platform::os::StrCopy(buffer, kTextMax, std::u16string_view(*text));
    return buffer;
}
// Plain arrays: a thread-local with a destructor would keep the library loaded past dlclose.
thread_local char16_t t_station[kTextMax];
// Separate from the station's buffer, so a caller can fetch several texts in a row and use them
// together.
thread_local char16_t t_artist[kTextMax];
thread_local char16_t t_title[kTextMax];
thread_local char16_t t_album[kTextMax];

// For getters that the table declares as uint8_t. The cast keeps the low eight bits of an integer:
// 256 would become 0.
uint8_t Byte(const char* name, Value value) {
    return Answer(name, std::string(), static_cast<uint8_t>(g_module.Get(value)));
}
// The same path for getters that the table declares as int, without the cut to eight bits.
int Int(const char* name, Value value) {
    return Answer(name, std::string(), static_cast<int>(g_module.Get(value)));
}
// Shared by the setters that differ only in which state they change. The value is passed on as
// given, with no range check here.
void SetState(const char* name, ViewState which, uint8_t value) {
    Record(name, Arguments(value));
    g_module.SetViewState(which, value);
}

}  // namespace

extern "C" {

// All three arguments reach the journal, but the tuner gets only code and value; extra has no
// effect beyond its record.
void HDRadioUserKeyProc(uint8_t code, uint32_t value, uint32_t extra) {
    Record("HDRadioUserKeyProc", Arguments(code, value, extra));
    g_module.Key(code, value);
}
uint8_t GetHDRadioCurrentBandType() {
    return Byte("GetHDRadioCurrentBandType", Value::Band);
}
uint8_t GetHDRadioCurrentPreset() {
    return Byte("GetHDRadioCurrentPreset", Value::Preset);
}
int GetHDRadioLocalState() {
    return Int("GetHDRadioLocalState", Value::Local);
}
uint32_t GetHDRadioCurrentFrequency() {
    return Answer("GetHDRadioCurrentFrequency", std::string(), g_module.Frequency());
}
// The order is preset, then band, both in the call and in the journal line.
uint32_t GetHDRadioFreqList(uint8_t preset, uint8_t band) {
    return Answer("GetHDRadioFreqList", Arguments(preset, band), g_module.PresetFrequency(preset, band));
}
void HDRadioReceiveData(const uint8_t* bytes, uint32_t count) {
    {
        // The lock covers only the hold check and ends with this block. Were it kept during Parse,
        // the test controls would block until the parsing was done.
        std::unique_lock lock(g_hold.mutex);
        if (g_hold.on) {
            // Set under the mutex, which the wait below then gives up; a test that reads 1
            // therefore knows that this call is waiting.
            g_hold.held = true;
            g_hold.changed.notify_all();
            // The condition is checked again after each wake-up, so a spurious one, or a hold
            // turned on again in the meantime, keeps the call here.
            g_hold.changed.wait(lock, [] { return !g_hold.on; });
            g_hold.held = false;
        }
    }
    // Written after the hold, so a held call is not in the journal until it is let go. Only the
    // byte count is recorded.
    Record("HDRadioReceiveData", Arguments(count));
    g_module.Parse(bytes, count);
}
void HDRadioDllInit(HdFrameOutFn frameOut, HdLoadFn load, HdSaveFn save, uint32_t a, uint32_t b, uint32_t c,
                    uint32_t d) {
    // Pointers are noted as "ptr" or "null", since their addresses can change from run to run. The
    // first piece is made a std::string so that the plus signs join text.
    Record("HDRadioDllInit", std::string(frameOut ? " ptr" : " null") + (load ? " ptr" : " null") +
                                 (save ? " ptr" : " null") + Arguments(a, b, c, d));
    // The call is recorded first because the library may use the callbacks from inside its init.
    // The four numbers a to d go to the journal only.
    g_module.Init({frameOut, load, save});
}
int GetHDRadioFlag(uint8_t flag) {
    return Answer("GetHDRadioFlag", Arguments(flag), g_module.GetFlag(flag));
}
void SetHDRadioFlag(uint8_t flag, uint8_t value) {
    Record("SetHDRadioFlag", Arguments(flag, value));
    g_module.SetFlag(flag, value);
}
uint8_t GetHDRadioBlendingMode() {
    return Byte("GetHDRadioBlendingMode", Value::Blending);
}
uint8_t GetHDRadioPTYSeekCurrentNumber() {
    return Byte("GetHDRadioPTYSeekCurrentNumber", Value::SelectedPty);
}
uint8_t GetHDRadioPTYProgramType() {
    return Byte("GetHDRadioPTYProgramType", Value::Pty);
}
uint8_t GetHDRadioCureentAudioType() {
    return Byte("GetHDRadioCureentAudioType", Value::AudioType);
}
uint8_t GethdCurrentSignalStrength() {
    return Byte("GethdCurrentSignalStrength", Value::Signal);
}
uint8_t GetHDRadioPSBreakFlag() {
    return Byte("GetHDRadioPSBreakFlag", Value::PresetScanBreak);
}
uint8_t GetHDRadioPTYBreakFlag() {
    return Byte("GetHDRadioPTYBreakFlag", Value::PtySeekBreak);
}
uint8_t GetHDRadioAutoSeekBreakFlag() {
    return Byte("GetHDRadioAutoSeekBreakFlag", Value::AutoStoreBreak);
}
uint8_t GetHDRadioSelectedProgram() {
    return Byte("GetHDRadioSelectedProgram", Value::Programme);
}
const char16_t* GetHDRadioStationNameBuffer() {
    return Hand("GetHDRadioStationNameBuffer", t_station, g_module.GetText(TextItem::Station));
}
const char16_t* GetHDRadioArtistString() {
    return Hand("GetHDRadioArtistString", t_artist, g_module.GetText(TextItem::Artist));
}
const char16_t* GetHDRadioTitleString() {
    return Hand("GetHDRadioTitleString", t_title, g_module.GetText(TextItem::Title));
}
const char16_t* GetHDRadioAlbumString() {
    return Hand("GetHDRadioAlbumString", t_album, g_module.GetText(TextItem::Album));
}
void SetHDRadioPresetScanState(uint8_t state) {
    SetState("SetHDRadioPresetScanState", ViewState::PresetScan, state);
}
void SetHDRadioPTYSeekState(uint8_t state) {
    SetState("SetHDRadioPTYSeekState", ViewState::PtySeek, state);
}
void SetHDRadioAutoStoreSeekState(uint8_t state) {
    SetState("SetHDRadioAutoStoreSeekState", ViewState::AutoStore, state);
}
void SetHDRadioSeekScanStatus(uint8_t state) {
    SetState("SetHDRadioSeekScanStatus", ViewState::Seek, state);
}
int GetHDRadioTagLightFlag() {
    return Int("GetHDRadioTagLightFlag", Value::TagLight);
}
int GetHDRadioTagBusyFlag() {
    return Int("GetHDRadioTagBusyFlag", Value::TagBusy);
}
uint8_t GetHDRadiobTaggingHilightInfoState() {
    return Byte("GetHDRadiobTaggingHilightInfoState", Value::Highlight);
}
uint8_t GetHDRadioHdAcquiredFlag() {
    return Byte("GetHDRadioHdAcquiredFlag", Value::Acquired);
}
// Reads the same tuner value as GethdCurrentSignalStrength; only the name in the journal tells the
// two apart.
uint8_t GetHDRadioSignalStrengthLevel() {
    return Byte("GetHDRadioSignalStrengthLevel", Value::Signal);
}
uint8_t GetHDRadioTaggingDeleteStatus() {
    return Byte("GetHDRadioTaggingDeleteStatus", Value::DeleteStatus);
}
uint8_t GetHDRadioSeekScanStatus() {
    return Byte("GetHDRadioSeekScanStatus", Value::Seeking);
}
uint8_t GetHDRadioPTYSeekScanStatus() {
    return Byte("GetHDRadioPTYSeekScanStatus", Value::PtySeeking);
}
void SetHDRadioIpodTransferedNumberStatus(uint8_t number) {
    Record("SetHDRadioIpodTransferedNumberStatus", Arguments(number));
    g_module.SetTransferCount(number);
}
uint8_t GetHDRadioIpodTransferedNumberStatus() {
    return Byte("GetHDRadioIpodTransferedNumberStatus", Value::TransferCount);
}
void SetHDRadioIpodIsFullMessage() {
    Record("SetHDRadioIpodIsFullMessage", std::string());
    // One tuner call serves both refusals: true stands for a full player, false, in the next
    // function, for an unsupported one.
    g_module.PlayerRefused(true);
}
void SetHDRadioIpodIsUnsupportedMessage() {
    Record("SetHDRadioIpodIsUnsupportedMessage", std::string());
    g_module.PlayerRefused(false);
}
// The mode is recorded but not handed to the tuner, so each mode has the same effect.
int SavetoDefaultValue(int mode) {
    return Answer("SavetoDefaultValue", Arguments(mode), g_module.SaveToDefault());
}
// Does the same work as SavetoDefaultValue; the journal keeps the two apart by name.
int SavetoDefaultValueByHardwareReset(int mode) {
    return Answer("SavetoDefaultValueByHardwareReset", Arguments(mode), g_module.SaveToDefault());
}
void SetInitDoneValue(uint8_t value) {
    SetState("SetInitDoneValue", ViewState::InitDone, value);
}
void SetHDRadioBuildInValue(uint8_t value) {
    SetState("SetHDRadioBuildInValue", ViewState::BuildIn, value);
}

// Reading the journal adds no line to it, so a test can look repeatedly without changing what it
// checks.
const char* HdRadioJournal() {
    return g_journal.Answer();
}

void HdRadioReset() {
    // The hold is lifted first, so that a receiving call still waiting can go on. The journal is
    // cleared last, which also removes lines recorded while the tuner was being reset.
    HdRadioHoldParse(0);
    g_module.Reset();
    g_journal.Clear();
}

void HdRadioHoldParse(int on) {
    std::lock_guard lock(g_hold.mutex);
    // Any nonzero value turns the hold on. A receiving call that has already passed its check is
    // not stopped; the next one is.
    g_hold.on = on != 0;
    g_hold.changed.notify_all();
}

int HdRadioParseHeld() {
    std::lock_guard lock(g_hold.mutex);
    return g_hold.held ? 1 : 0;
}

}  // extern "C"
