// Start-up, settings, flags, power, timing and devices of the simulated module.
#include "platform/bluetooth/bt_module.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <iterator>

#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"

namespace platform::bluetooth {

namespace {

// Block 6 as this module keeps it: "BT6", version 1, the paired count, setting bits, microphone gain,
// then five devices (address, name in UTF-8, both zero-padded), their icons and their PINs.
constexpr uint8_t kBlockMagic[4] = {'B', 'T', '6', 1};
// Both sizes include a closing zero: up to 17 bytes of address and 77 of name are stored, 96 bytes
// a device.
constexpr size_t kAddressBytes = 18;
constexpr size_t kNameBytes = 78;
constexpr size_t kDeviceBytes = kAddressBytes + kNameBytes;
constexpr size_t kDevicesAt = 8;
// With five devices the icons start at 8 + 5 * 96 = 488, the PINs at 493, and the layout ends at
// 513. Moving any part makes blocks already saved read wrongly unless the version in kBlockMagic
// changes too.
constexpr size_t kIconsAt = kDevicesAt + BtModule::kMaxPaired * kDeviceBytes;
constexpr size_t kPinsAt = kIconsAt + BtModule::kMaxPaired;
constexpr size_t kBlockUsed = kPinsAt + BtModule::kMaxPaired * 4;
static_assert(kBlockUsed <= kBtBlockSize);

// Settings record offsets.
constexpr size_t kRecordPassCode = 48;
constexpr size_t kRecordLogPath = 54;
// Counted in UTF-16 units with the closing zero: 54 + 261 * 2 = 576, just where the reset record
// begins.
constexpr size_t kRecordLogChars = 261;
constexpr size_t kRecordReset = 576;
// Relative to the reset record, not to the settings record that contains it.
constexpr size_t kResetPin = 5;

// An update's reports in order, one a step: the boot loader, the flasher, then the image written.
struct UpdateReport {
    uint32_t kind;
    uint32_t value;
};
// For kind 1 the value packs two numbers: 1 | 3u << 16 is 0x30001, with 1 in the low half and 3 in
// the high half. The order matters, because TimingThread walks the table by index and
// kUpdateImageStep below points into it.
constexpr UpdateReport kUpdateReports[] = {
    {3, 1},  {1, 1 | 3u << 16}, {3, 2},  {1, 2 | 3u << 16}, {3, 3}, {1, 3 | 3u << 16},           {3, 4},
    {2, 25}, {2, 50},           {2, 75}, {2, 100},          {3, 5}, {3, BtModule::kUpgradeDone},
};
// Reports up to (not including) this one are told before an image that cannot be flashed fails.
constexpr size_t kUpdateImageStep = 7;
constexpr const char16_t* kUpdateFiles[] = {u"\\Storage Card\\bootloader.bin", u"\\Storage Card\\flasher.bin",
                                            u"\\Storage Card\\BT.bin"};

// Whether a card file is there and holds something.
bool FileHoldsBytes(const char16_t* path) {
    // Device paths have to be mapped to a host path first; one that cannot be mapped counts as a
    // missing file.
    const auto host = os::ResolveDevicePath(std::u16string_view(path));
    if (!host) return false;
    FILE* f = std::fopen(host->c_str(), "rb");
    if (!f) return false;
    const bool some = std::fgetc(f) != EOF;
    std::fclose(f);
    return some;
}

// Writes at most size - 1 bytes and no terminator, so the target must already be zeroed. Save
// meets this by starting from a zero-filled block.
void PutText(uint8_t* at, size_t size, const std::string& text) {
    for (size_t i = 0; i + 1 < size && i < text.size(); ++i) at[i] = static_cast<uint8_t>(text[i]);
}
// Stops at the first zero or after size bytes, so a field filled to its end needs no terminator.
std::string GetText(const uint8_t* at, size_t size) {
    std::string s;
    for (size_t i = 0; i < size && at[i]; ++i) s += static_cast<char>(at[i]);
    return s;
}
// Stops at the first byte that is not an ASCII digit, so a shorter zero-terminated text is not
// read past its zero.
bool FourDigits(const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// Masks all but the last two characters of each field: numbers and names stay off the log.
std::string Masked(const std::string& line) {
    // Masking works on UTF-16 text, so that a multi-byte UTF-8 character is not cut in half:
    // "12345" becomes "***45". Fields of one or two units stay as they are, and so does the word.
    const BtLine parsed = ParseBtLine(line);
    std::vector<std::string> fields;
    for (const std::string& f : parsed.fields) {
        std::u16string text = os::FromUtf8(f);
        for (size_t i = 0; i + 2 < text.size(); ++i) text[i] = u'*';
        fields.push_back(os::ToUtf8(text));
    }
    return BtCommand(parsed.word, fields);
}

}  // namespace

// The thread is started in the body, after all members are constructed, because TimingThread uses
// the mutexes and the state at once.
BtModule::BtModule() {
    m_thread = std::thread([this] { TimingThread(); });
    pthread_setname_np(m_thread.native_handle(), "BtTiming");
}

BtModule::~BtModule() {
    {
        // m_stop is set under the mutex the thread waits with. Otherwise the change could fall
        // between the thread's test and its sleep, the wake-up would be lost and the join would
        // hang.
        std::lock_guard lock(m_threadMutex);
        m_stop = true;
    }
    m_threadWake.notify_all();
    // A pass already under way finishes first, including its host callbacks, so these must stay
    // callable until the destructor returns.
    if (m_thread.joinable()) m_thread.join();
}

uint16_t BtModule::CustomSettings() const {
    Guard g(m_mutex);
    return m_customSettings;
}

std::string BtModule::CustomVersion() const {
    Guard g(m_mutex);
    return m_customVersion;
}

// Carries out what a method collected in its Outbox while it held m_mutex. Callers must have
// released that lock: the callbacks run without it, so a host callback may call back into the
// module, and a slow port does not block the other methods. Power goes first, then the lines in
// their order, the save and the reports. Callbacks that are not registered are skipped.
void BtModule::Deliver(Outbox& out) {
    BtSendFn send;
    BtPowerFn power;
    BtSaveFn save;
    BtReportFn report;
    {
        Guard g(m_mutex);
        send = m_send;
        power = m_power;
        save = m_save;
        report = m_report;
    }
    if (out.power >= 0 && power) power(out.power != 0);
    for (const std::string& line : out.lines) {
        Log("tx", line);
        // The line end is added only here, so queued lines must not carry one.
        const std::string wire = line + "\n";
        if (send) send(reinterpret_cast<const uint8_t*>(wire.data()), static_cast<uint32_t>(wire.size()));
    }
    if (out.save && save) save(static_cast<uint32_t>(out.block.size()), out.block.data());
    for (const auto& [a, b] : out.reports)
        if (report) report(a, b);
    // Emptied so that a second delivery of the same box repeats nothing.
    out = Outbox{};
}

// Only queues the line; it reaches the port when the caller delivers the box after unlocking.
void BtModule::Send(Outbox& out, const std::string& line) {
    out.lines.push_back(line);
}

// Takes m_mutex just to copy the path, so file access happens outside the lock. An empty path
// means logging is off, and a file that cannot be opened is passed over silently. Opening and
// closing for each line gets it to the file at once.
void BtModule::Log(const char* direction, const std::string& line) {
    std::string path;
    {
        Guard g(m_mutex);
        path = m_logPath;
    }
    if (path.empty()) return;
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s %s\n", direction, Masked(line).c_str());
    std::fclose(f);
}

// The pointer refers to the slot's own string and stays valid until the same slot is filled again.
// A new text entry point therefore needs a slot number that no other one uses.
const char16_t* BtModule::Text(size_t slot, std::u16string value) {
    m_texts[slot] = std::move(value);
    return m_texts[slot].c_str();
}

// Builds the whole block from the current state, so any changed setting saves all the others too.
// It runs under m_mutex and only fills the box; Deliver hands the block to the host.
void BtModule::Save(Outbox& out) {
    std::vector<uint8_t> b(kBtBlockSize, 0);
    for (int i = 0; i < 4; ++i) b[i] = kBlockMagic[i];
    b[4] = static_cast<uint8_t>(m_paired.size());
    // Bit 0 is power-on, bit 1 auto-connect, bit 2 auto-answer and bit 3 the tone: power-on with
    // auto-answer gives 5. LoadBlock tests the same bits, so the two must change together.
    b[5] = static_cast<uint8_t>((m_powerOnSetting ? 1 : 0) | (IsFlag(kFlagAutoConnect) ? 2 : 0) |
                                (IsFlag(kFlagAutoAnswer) ? 4 : 0) | (m_toneSetting ? 8 : 0));
    b[6] = static_cast<uint8_t>(m_micGain);
    for (size_t i = 0; i < m_paired.size() && i < kMaxPaired; ++i) {
        uint8_t* at = &b[kDevicesAt + i * kDeviceBytes];
        PutText(at, kAddressBytes, m_paired[i].address);
        std::string name = os::ToUtf8(m_paired[i].name);
        if (name.size() >= kNameBytes) name.resize(kNameBytes - 1);
        PutText(at + kAddressBytes, kNameBytes, name);
    }
    for (size_t i = 0; i < kMaxPaired; ++i) {
        b[kIconsAt + i] = m_icons[i];
        // An empty PIN leaves four zero bytes, which FourDigits rejects on loading, so the slot
        // comes back empty.
        for (size_t k = 0; k < 4 && k < m_memPins[i].size(); ++k) b[kPinsAt + i * 4 + k] = m_memPins[i][k];
    }
    out.save = true;
    out.block = std::move(b);
}

// The inverse of Save, called under m_mutex. The list is emptied and flagged as valid and empty
// before any check, so a missing, short or foreign block leaves a usable empty list. In that case
// the other settings, icons and stored PINs keep the values they had.
void BtModule::LoadBlock(const uint8_t* b, uint32_t size) {
    m_paired.clear();
    Flag(kFlagPairedValid, true);
    Flag(kFlagPairedEmpty, true);
    if (size < kBlockUsed) return;
    for (int i = 0; i < 4; ++i)
        if (b[i] != kBlockMagic[i]) return;
    // The count comes from stored data, so it is limited to the slots that the block really has.
    const size_t count = b[4] < kMaxPaired ? b[4] : kMaxPaired;
    m_powerOnSetting = b[5] & 1;
    Flag(kFlagAutoConnect, b[5] & 2);
    Flag(kFlagAutoAnswer, b[5] & 4);
    m_toneSetting = b[5] & 8;
    // A gain outside 0 to 15 is replaced by 8, the value ResetBTSetting uses as well.
    m_micGain = b[6] <= 15 ? b[6] : 8;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* at = &b[kDevicesAt + i * kDeviceBytes];
        Device d{GetText(at, kAddressBytes - 1), os::FromUtf8(GetText(at + kAddressBytes, kNameBytes - 1))};
        if (!d.address.empty()) m_paired.push_back(std::move(d));
    }
    for (size_t i = 0; i < kMaxPaired; ++i) {
        m_icons[i] = b[kIconsAt + i];
        m_memPins[i] = FourDigits(&b[kPinsAt + i * 4]) ? GetText(&b[kPinsAt + i * 4], 4) : "";
    }
    // Set last, from the list really read, because entries without an address are skipped.
    Flag(kFlagPairedEmpty, m_paired.empty());
}

// Brings the link state to "nothing connected", for power-off and for deleting the connected
// device. Needs m_mutex held. The power and paired-list flags are left to the caller.
void BtModule::ClearLinks() {
    for (int f : {kFlagPhone, kFlagA2dp, kFlagConnecting, kFlagTalking, kFlagMicMute, kFlagTransfer})
        Flag(f, false);
    // Must come before the calls are wiped below, since the call-end flag is raised only if there
    // was a call to end.
    if (m_current.present || m_held.present || m_waiting.present) Flag(kFlagCallEnd, true);
    m_current = m_held = m_waiting = Call{};
    m_connected = -1;
    m_playState = 0;
    Flag(kFlagLinkChange, true);
}

int BtModule::PairedIndex(const std::string& address) const {
    for (size_t i = 0; i < m_paired.size(); ++i)
        if (m_paired[i].address == address) return static_cast<int>(i);
    return -1;
}

// Callers hold m_mutex, so the lock order is m_mutex first, then m_threadMutex. Taking them the
// other way round anywhere could deadlock; TimingThread releases m_threadMutex before it locks
// m_mutex for this reason.
void BtModule::WakeTiming() {
    {
        std::lock_guard lock(m_threadMutex);
        m_timed = true;
    }
    m_threadWake.notify_all();
}

// Completes the boot and paces the update reports. Each pass gathers its work under m_mutex and
// delivers it with no lock held, as the entry points do.
void BtModule::TimingThread() {
    std::unique_lock lock(m_threadMutex);
    while (!m_stop) {
        // Time is the shared clock's; the wait only decides how often to look at it. With no boot and
        // no update under way nothing is timed, and the thread sleeps until one starts.
        if (m_timed)
            m_threadWake.wait_for(lock, std::chrono::milliseconds(5));
        else
            m_threadWake.wait(lock, [this] { return m_stop || m_timed; });
        // Tested again after the wait, so that unloading does not start one more pass.
        if (m_stop) break;
        lock.unlock();
        Outbox out;
        {
            Guard g(m_mutex);
            const uint32_t now = os::TickCount();
            // Power-on merely records the start time; the module counts as up from here on. A
            // power-off in between clears m_booting, so the boot is never completed, and a new
            // power-on starts the wait afresh.
            if (m_booting && now - m_bootStart >= kBootMs) {
                m_booting = false;
                Flag(kFlagUp, true);
                Flag(kFlagPowerOn, true);
                Send(out, "VER?");
                // Auto-connect tries only the first paired device, with profile 1.
                if (IsFlag(kFlagAutoConnect) && !m_paired.empty()) {
                    Flag(kFlagConnecting, true);
                    Send(out, BtCommand("CONNECT", {"1", m_paired[0].address}));
                }
            }
            // The next report waits until the host took the last one (it clears flag 26); the update
            // ends (flag 5 clear) only once its last report was taken.
            if (IsFlag(kFlagUpgrading) && now - m_upgradeAt >= kUpgradeStepMs && !IsFlag(kFlagReport)) {
                m_upgradeAt = now;
                // A good image runs through all 13 table entries. A bad one ends at 8: entries 0
                // to 6 are reported, step 7 becomes the failure report, and the next pass finds
                // the end.
                const size_t end = m_upgradeImageOk ? std::size(kUpdateReports) : kUpdateImageStep + 1;
                if (m_upgradeStep >= end) {
                    Flag(kFlagUpgrading, false);
                } else if (!m_upgradeImageOk && m_upgradeStep == kUpdateImageStep) {
                    out.reports.emplace_back(3, kUpgradeFailed);
                    ++m_upgradeStep;
                } else {
                    out.reports.emplace_back(kUpdateReports[m_upgradeStep].kind,
                                             kUpdateReports[m_upgradeStep].value);
                    ++m_upgradeStep;
                }
            }
            // Done under m_mutex, which the callers of WakeTiming hold as well. A start therefore
            // falls either before this test, which then sees it, or after m_timed is cleared,
            // which it sets again; no start is lost.
            if (!m_booting && !IsFlag(kFlagUpgrading)) {
                std::lock_guard quiet(m_threadMutex);
                m_timed = false;
            }
        }
        Deliver(out);
        // The loop condition and the waits both need m_threadMutex held.
        lock.lock();
    }
}

// --- start-up and link ---

bool BtModule::RegisterBtCBFunc(BtSaveFn save, BtLoadFn load, BtSendFn send, BtPowerFn power, BtMcuKeyFn key,
                                BtLinesFn lines, BtReportFn report, BtViewFn view) {
    // To be called before InitBTSetting, which needs the load callback to read the stored block. A
    // later call replaces all eight callbacks together; Deliver copies the pointers it needs under
    // the same lock.
    Guard g(m_mutex);
    m_save = save;
    m_load = load;
    m_send = send;
    m_power = power;
    m_key = key;
    m_lines = lines;
    m_report = report;
    m_view = view;
    return true;
}

// Reads the settings record in place with no length to check, so it must have its full 592 bytes.
// A bad pass code is taken as none, while a bad PIN leaves the current one in force.
bool BtModule::InitBTSetting(uint8_t* record) {
    if (!record) return false;
    BtLoadFn load;
    {
        Guard g(m_mutex);
        m_moduleType = record[0];
        m_passCode = FourDigits(&record[kRecordPassCode]) ? GetText(&record[kRecordPassCode], 4) : "";
        if (FourDigits(&record[kRecordReset + kResetPin]))
            m_pin = GetText(&record[kRecordReset + kResetPin], 4);
        std::u16string path;
        // Each unit is put together from two bytes, low byte first, so the record needs no
        // alignment. At most 260 units are read, even if no zero follows.
        for (size_t i = 0; i < kRecordLogChars - 1; ++i) {
            const char16_t c = static_cast<char16_t>(record[kRecordLogPath + 2 * i] |
                                                     (record[kRecordLogPath + 2 * i + 1] << 8));
            if (!c) break;
            path += c;
        }
        // Cleared first, so that an empty or unmappable path switches logging off instead of
        // keeping an earlier file.
        m_logPath.clear();
        if (!path.empty()) {
            os::CreateParentFolders(path);
            if (const auto host = os::ResolveDevicePath(std::u16string_view(path))) m_logPath = *host;
        }
        // Copied so that the host's load callback runs without the lock. The state is locked again
        // only to take over the result.
        load = m_load;
    }
    std::vector<uint8_t> block(kBtBlockSize, 0);
    const bool loaded = load && load(kBtBlockSize, block.data());
    Guard g(m_mutex);
    // Size 0 makes LoadBlock take its early exit, so a failed load starts with an empty paired
    // list and is still answered with true.
    LoadBlock(block.data(), loaded ? kBtBlockSize : 0);
    return true;
}

bool BtModule::ResetBTSetting(uint8_t* record) {
    if (!record) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        // The record's PIN is taken only if byte 4 holds 4 and the next four bytes are digits;
        // otherwise the current PIN survives the reset.
        if (record[4] == 4 && FourDigits(&record[kResetPin])) m_pin = GetText(&record[kResetPin], 4);
        m_paired.clear();
        m_icons.fill(0);
        m_memPins.fill("");
        m_powerOnSetting = m_toneSetting = false;
        Flag(kFlagAutoConnect, false);
        Flag(kFlagAutoAnswer, false);
        Flag(kFlagPairedEmpty, true);
        m_micGain = 8;
        Save(out);
    }
    Deliver(out);
    return true;
}

// Accepts any cut of the stream: m_reader keeps an incomplete line for the next call, so true
// means the bytes were taken, not that a line was complete. Replies are collected in one box and
// sent after the whole batch.
bool BtModule::ParseBTData(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0) return false;
    std::vector<std::string> lines;
    Outbox out;
    {
        // One pass under the lock for the whole batch: a phone-book download brings thousands of lines.
        Guard g(m_mutex);
        lines = m_reader.Feed(bytes, count);
        for (const std::string& text : lines) Handle(ParseBtLine(text), out);
    }
    // Logged after unlocking, as Log locks for itself and writes a file, and before Deliver, so
    // that received lines stand ahead of the replies they caused.
    for (const std::string& text : lines) Log("rx", text);
    Deliver(out);
    return true;
}

// Both arguments are addresses passed as integers: two bytes of settings and a version text of at
// most 16 characters, which needs no closing zero if it is that long.
bool BtModule::InitBTCustomSetting(uintptr_t settings, intptr_t version) {
    if (!settings || !version) return false;
    // Copied now: the caller's locations are written by another thread later.
    const auto* word = reinterpret_cast<const uint8_t*>(settings);
    const auto* text = reinterpret_cast<const char*>(version);
    Guard g(m_mutex);
    // Low byte first: 0x34, 0x12 gives 0x1234.
    m_customSettings = static_cast<uint16_t>(word[0] | (word[1] << 8));
    m_customVersion.clear();
    for (size_t i = 0; i < 16 && text[i]; ++i) m_customVersion += text[i];
    return true;
}

// --- flags, state, power, settings ---

bool BtModule::SetBluetoothFlag(int flag, bool on) {
    if (flag < 1 || flag > kFlagCount) return false;
    Guard g(m_mutex);
    Flag(flag, on);
    return true;
}

bool BtModule::GetBluetoothFlag(int flag) {
    if (flag < 1 || flag > kFlagCount) return false;
    Guard g(m_mutex);
    return IsFlag(flag);
}

bool BtModule::SetStatusIndCode(uint8_t code) {
    Guard g(m_mutex);
    m_statusCode = code;
    return true;
}

bool BtModule::GetStatusIndCode(uint8_t* code) {
    if (!code) return false;
    Guard g(m_mutex);
    *code = m_statusCode;
    return true;
}

// The limit is the number of slots, not of paired devices, so an icon can be set for a slot that
// is still empty.
bool BtModule::SetDeviceIcon(uint8_t device, uint8_t icon) {
    if (device >= kMaxPaired) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        m_icons[device] = icon;
        Save(out);
    }
    Deliver(out);
    return true;
}

bool BtModule::GetDeviceIcon(uint8_t device, uint8_t* icon) {
    if (device >= kMaxPaired || !icon) return false;
    Guard g(m_mutex);
    *icon = m_icons[device];
    return true;
}

const char16_t* BtModule::GetSoftwareVer() {
    Guard g(m_mutex);
    return Text(0, m_version);
}

bool BtModule::SetPowerOnSetting(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        m_powerOnSetting = on;
        Save(out);
    }
    Deliver(out);
    return true;
}

bool BtModule::SetAutoConnectSetting(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        Flag(kFlagAutoConnect, on);
        Save(out);
    }
    Deliver(out);
    return true;
}

bool BtModule::SetAutoAnswerSetting(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        Flag(kFlagAutoAnswer, on);
        Save(out);
    }
    Deliver(out);
    return true;
}

bool BtModule::SetToneSelectSetting(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        m_toneSetting = on;
        Save(out);
    }
    Deliver(out);
    return true;
}

// The state is not kept: while the module is down the call fails and nothing is sent later.
bool BtModule::SetMicrophoneSetting(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (!Up()) return false;
        Send(out, BtCommand("MIC", {on ? "1" : "0"}));
    }
    Deliver(out);
    return true;
}

bool BtModule::GetMicGainSetting(int* gain) {
    if (!gain) return false;
    Guard g(m_mutex);
    *gain = m_micGain;
    return true;
}

bool BtModule::SetMicGainSetting(int gain) {
    if (gain < 0 || gain > 15) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        // Stored and saved even while the module is down; only the command depends on its being
        // up.
        m_micGain = gain;
        Save(out);
        if (Up()) Send(out, BtCommand("GAIN", {std::to_string(gain)}));
    }
    Deliver(out);
    return true;
}

// Returns before the module is up: switching on only starts the boot, and TimingThread sets the up
// and power flags once kBootMs has passed. Switching off takes effect in the state at once, ahead
// of the host's power callback.
bool BtModule::CtrlBTPower(bool on) {
    Outbox out;
    {
        Guard g(m_mutex);
        out.power = on ? 1 : 0;
        if (on) {
            m_booting = true;
            m_bootStart = os::TickCount();
            WakeTiming();
        } else {
            m_booting = false;
            // Ends calls and links along with the power, so the host sees the call-end and
            // link-change flags.
            ClearLinks();
            Flag(kFlagUp, false);
            Flag(kFlagPowerOn, false);
            Flag(kFlagInquiry, false);
        }
    }
    Deliver(out);
    return true;
}

// Sends nothing to the module: it stores the current PIN in the slot and saves the block.
bool BtModule::SendMemPINCode(uint8_t slot) {
    if (slot >= kMaxPaired) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        m_memPins[slot] = m_pin;
        Save(out);
    }
    Deliver(out);
    return true;
}

bool BtModule::SendPINCodeClear(uint8_t slot) {
    if (slot >= kMaxPaired) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        m_memPins[slot].clear();
        Save(out);
    }
    Deliver(out);
    return true;
}

const char16_t* BtModule::GetPinCodeSettings() {
    Guard g(m_mutex);
    return Text(1, os::FromUtf8(m_pin));
}

// Null digits mean "send the current PIN again". Otherwise exactly four digits are read, with no
// terminator needed. A valid new PIN is kept even if the module is down and the call answers
// false.
bool BtModule::SendPINCodeCmd(const uint8_t* digits) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (digits) {
            if (!FourDigits(digits)) return false;
            m_pin.assign(reinterpret_cast<const char*>(digits), 4);
        }
        if (!Up()) return false;
        Send(out, BtCommand("PIN", {m_pin}));
    }
    Deliver(out);
    return true;
}

// The table has four items with two values each. SetAudioSetting writes only the first of the two,
// and Save does not store the table.
bool BtModule::GetAudioSetting(int item, int sub, uint8_t* value) {
    if (item < 0 || item >= 4 || sub < 0 || sub >= 2 || !value) return false;
    Guard g(m_mutex);
    *value = m_audio[static_cast<size_t>(item)][static_cast<size_t>(sub)];
    return true;
}

bool BtModule::SetAudioSetting(int item, int value) {
    if (item < 0 || item >= 4 || value < 0 || value > 255) return false;
    Guard g(m_mutex);
    m_audio[static_cast<size_t>(item)][0] = static_cast<uint8_t>(value);
    return true;
}

bool BtModule::GetBluetoothDevInfo(uint8_t item, uint8_t* value) {
    if (!value || (item != 1 && item != 2)) return false;
    Guard g(m_mutex);
    *value = item == 1 ? m_battery : m_signal;
    return true;
}

// Only profiles 1 and 3 have a state here; other numbers, including the 2 that the connect command
// accepts, answer false.
bool BtModule::GetBTProfileState(uint8_t profile) {
    Guard g(m_mutex);
    if (profile == 1) return IsFlag(kFlagPhone);
    if (profile == 3) return IsFlag(kFlagA2dp);
    return false;
}

bool BtModule::GetServiceSupport() {
    Guard g(m_mutex);
    return Up();
}

bool BtModule::SetDefaultViewID(uint8_t view) {
    Guard g(m_mutex);
    m_defaultView = view;
    return true;
}

// Only starts the update; TimingThread tells the reports, the first one no sooner than
// kUpgradeStepMs from now. Missing files do not make the call fail: they show up later as the
// failure report.
bool BtModule::StartUpgradeBT() {
    Guard g(m_mutex);
    if (!Up() || IsFlag(kFlagUpgrading)) return false;
    Flag(kFlagUpgrading, true);
    m_upgradeStep = 0;
    m_upgradeAt = os::TickCount();
    WakeTiming();
    m_upgradeImageOk = true;
    // The thread may already be awake, but it needs m_mutex to look at the update, so it cannot
    // see m_upgradeImageOk before this loop is done. After the first unusable file the others are
    // not opened.
    for (const char16_t* file : kUpdateFiles) m_upgradeImageOk = m_upgradeImageOk && FileHoldsBytes(file);
    return true;
}

bool BtModule::GetSIVRAudioStatus() {
    Guard g(m_mutex);
    return m_voiceAudio;
}

bool BtModule::StartVoiceRecognition() {
    Outbox out;
    {
        Guard g(m_mutex);
        if (!IsFlag(kFlagPhone)) return false;
        Send(out, "VOICE");
    }
    Deliver(out);
    return true;
}

// --- devices and pairing ---

bool BtModule::GetCurrOpDevID(uint8_t* device) {
    if (!device) return false;
    Guard g(m_mutex);
    *device = m_opDevice;
    return true;
}

// Answers false when nothing is connected, which sets this apart from GetCurrentPairedID, where 0
// can mean either no device or the first one.
bool BtModule::GetCurrConnectDevID(uint8_t* device) {
    if (!device) return false;
    Guard g(m_mutex);
    if (m_connected < 0) return false;
    *device = static_cast<uint8_t>(m_connected);
    return true;
}

bool BtModule::SendDeivceSelected(uint8_t device) {
    Guard g(m_mutex);
    if (device >= m_paired.size()) return false;
    m_opDevice = device;
    return true;
}

bool BtModule::SendDeleteDeivceCmd(uint8_t device) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (device >= m_paired.size()) return false;
        // Copied because the entry is erased before the UNPAIR command is built.
        const std::string address = m_paired[device].address;
        if (m_connected == device) ClearLinks();
        // The devices behind the erased one move up: with device 3 connected, deleting 1 makes it
        // 2. If the connected device itself was deleted, ClearLinks has set -1, which is never
        // greater than an index.
        if (m_connected > device) --m_connected;
        m_paired.erase(m_paired.begin() + device);
        Flag(kFlagPairedEmpty, m_paired.empty());
        Save(out);
        if (Up()) Send(out, BtCommand("UNPAIR", {address}));
    }
    Deliver(out);
    return true;
}

// True means the request was queued and handed over, not that a link exists; until then only the
// connecting flag is set. The index refers to the paired list.
bool BtModule::SendDeviceConnectCmd(uint8_t profile, uint8_t device) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (profile < 1 || profile > 3 || device >= m_paired.size() || !Up()) return false;
        Flag(kFlagConnecting, true);
        Send(out, BtCommand("CONNECT", {std::to_string(profile), m_paired[device].address}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendDeviceDisconnectCmd(uint8_t profile, uint8_t device) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (profile < 1 || profile > 3 || device >= m_paired.size() || !Up()) return false;
        Send(out, BtCommand("DISCONNECT", {std::to_string(profile), m_paired[device].address}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendDeviceInquiry(bool start) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (!Up()) return false;
        // Starting a search drops the former results. Stopping keeps them, so that the found
        // devices can still be listed and paired.
        if (start) m_found.clear();
        Flag(kFlagInquiry, start);
        Send(out, BtCommand("INQUIRY", {start ? "1" : "0"}));
    }
    Deliver(out);
    return true;
}

bool BtModule::GetInquiryDeviceTotal(uint8_t* total) {
    if (!total) return false;
    Guard g(m_mutex);
    *total = static_cast<uint8_t>(m_found.size());
    return true;
}

const char16_t* BtModule::GetInquiryDeviceInfo(uint8_t index, uint8_t item) {
    Guard g(m_mutex);
    if (index >= m_found.size() || item > 1) return u"0";
    const Device& d = m_found[index];
    // Item 0 is the name and item 1 the address. Both use the same slot, so asking for the address
    // ends the life of a name pointer obtained before.
    return Text(2, item == 0 ? d.name : os::FromUtf8(d.address));
}

// The index refers to the devices found by the search, not to the paired list. The current PIN
// goes along with the address; the mode is ignored.
bool BtModule::SendDevicePair(uint8_t device, int) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (device >= m_found.size() || !Up()) return false;
        Send(out, BtCommand("PAIR", {m_found[device].address, m_pin}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendRefreshDeviceInquiry() {
    return SendDeviceInquiry(true);
}

bool BtModule::GetPairedListTotal(uint8_t* total) {
    if (!total) return false;
    Guard g(m_mutex);
    *total = static_cast<uint8_t>(m_paired.size());
    return true;
}

const char16_t* BtModule::GetPairListInfo(int item, int index) {
    Guard g(m_mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_paired.size() || item < 0 || item > 1) return u"0";
    const Device& d = m_paired[static_cast<size_t>(index)];
    // Name and address share one slot here too, so a caller has to copy the first before asking
    // for the second.
    return Text(3, item == 0 ? d.name : os::FromUtf8(d.address));
}

uint8_t BtModule::GetCurrentPairedID() {
    Guard g(m_mutex);
    return m_connected < 0 ? 0 : static_cast<uint8_t>(m_connected);
}

const char16_t* BtModule::GetCurrentDeviceName() {
    Guard g(m_mutex);
    if (m_connected < 0) return u"0";
    return Text(4, m_paired[static_cast<size_t>(m_connected)].name);
}

bool BtModule::SendRetryConnect(int device) {
    // Checked before the narrowing: 256 would turn into 0 and connect the first device.
    if (device < 0 || device > 255) return false;
    return SendDeviceConnectCmd(1, static_cast<uint8_t>(device));
}

const char16_t* BtModule::GetIncomingPairName() {
    Guard g(m_mutex);
    // An empty address stands for "no pairing request"; SendIncomingPairCommand uses the same
    // test.
    if (m_incomingAddress.empty()) return u"0";
    return Text(9, m_incomingName);
}

// Looks the requesting address up among the found devices. The answer 0 means either the first of
// them or none, so it does not prove that the device is in the list.
uint8_t BtModule::GetIncomingPairID() {
    Guard g(m_mutex);
    for (size_t i = 0; i < m_found.size(); ++i)
        if (m_found[i].address == m_incomingAddress) return static_cast<uint8_t>(i);
    return 0;
}

bool BtModule::SendIncomingPairCommand(int accept, int) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (m_incomingAddress.empty() || !Up()) return false;
        Send(out, BtCommand("SSPCONFIRM", {m_incomingAddress, accept ? "1" : "0"}));
        // Clears only the request flag. The address and name stay, so GetIncomingPairName can
        // still answer afterwards.
        Flag(kFlagPairRequest, false);
    }
    Deliver(out);
    return true;
}

const char16_t* BtModule::GetSSPNumerict() {
    Guard g(m_mutex);
    if (m_sspNumber.empty()) return u"0";
    return Text(10, m_sspNumber);
}

}  // namespace platform::bluetooth
