// Test fake of the Bluetooth library: every entry point of the table records its call in a text
// journal and answers a settable result. The build makes one variant with every entry point and one per
// entry point that lacks it, so that tests check what the face passes and how it copes with a gap.
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bluetooth/bluetooth_entry_points.h"
#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/os/utf16.h"

TK58_METHOD_TABLE_EXPORTS(TK58_BLUETOOTH_ENTRY_POINTS)
TK58_MODULE_EXPORTS(TK58_FAKE_BLUETOOTH_CONTROLS)

namespace {

struct Callbacks {
    BtSaveFn save = nullptr;
    BtLoadFn load = nullptr;
    BtSendFn send = nullptr;
    BtPowerFn power = nullptr;
    BtMcuKeyFn key = nullptr;
    BtLinesFn lines = nullptr;
    BtReportFn report = nullptr;
    BtViewFn view = nullptr;
};

struct Journal {
    std::recursive_mutex mutex;
    std::string text;
    bool answer = true;
    int number = 0;
    std::u16string reply = u"fake";
    std::map<std::string, bool> answers;
    std::map<std::string, int> numbers;
    std::map<std::string, std::u16string> texts;
    bool keepFlags = false;
    std::map<int, bool> flags;
    std::map<std::string, std::vector<uint8_t>> records;
    Callbacks callbacks;
};
Journal& J() {
    static Journal journal;
    return journal;
}

// The call being recorded, under the journal's lock from Begin to End (entry points do not nest). Plain
// statics: thread-local ones in a library loaded and unloaded a hundred times trip the leak checker.
std::string g_line;
const char* g_name = "";

void Note(const std::string& word) {
    g_line += " " + word;
}
void Arg(bool v) {
    Note(v ? "1" : "0");
}
void Arg(uint8_t v) {
    Note(std::to_string(v));
}
void Arg(int v) {
    Note(std::to_string(v));
}
void Arg(uint32_t v) {
    Note(std::to_string(v));
}
void Arg(uintptr_t v) {
    Note(std::to_string(v));
}
void Arg(intptr_t v) {
    Note(std::to_string(v));
}
void Arg(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    Note(buf);
}
// The four digits handed to "SendPINCodeCmd" are kept as its record.
constexpr uint32_t kPinDigits = 4;
void Arg(const uint8_t* p) {
    if (p && std::string_view(g_name) == "SendPINCodeCmd") J().records[g_name].assign(p, p + kPinDigits);
    Arg(static_cast<const void*>(p));
}
// The number set for the call's line so far, else for its name, else the default.
int NumberFor(const std::string& line) {
    for (const std::string& key : {line, std::string(g_name)}) {
        const auto it = J().numbers.find(key);
        if (it != J().numbers.end()) return it->second;
    }
    return J().number;
}

// The two records are kept; any other writable pointer is an out parameter.
void Arg(uint8_t* p) {
    const std::string name = g_name;
    const uint32_t size = name == "InitBTSetting"    ? kBtSettingsRecordSize
                          : name == "ResetBTSetting" ? kBtResetRecordSize
                                                     : 0;
    if (size && p) {
        J().records[name].assign(p, p + size);
        Arg(static_cast<const void*>(p));
        return;
    }
    if (p) *p = static_cast<uint8_t>(NumberFor(g_line));
    Note("&");
}
void Arg(int* p) {
    if (p) *p = NumberFor(g_line);
    Note("&");
}

void Call() {}
template <typename First, typename... Rest>
void Call(First first, Rest... rest) {
    Arg(first);
    Call(rest...);
}
void Call(BtSaveFn save, BtLoadFn load, BtSendFn send, BtPowerFn power, BtMcuKeyFn key, BtLinesFn lines,
          BtReportFn report, BtViewFn view) {
    J().callbacks = {save, load, send, power, key, lines, report, view};
    Note("callbacks");
}

void Begin(const char* name) {
    J().mutex.lock();
    g_name = name;
    g_line = name;
}

template <typename T>
T End();
// Flags as the module keeps them, when the test asked for that.
bool FlagCall(bool& answer) {
    if (!J().keepFlags) return false;
    const std::string name = g_name;
    int flag = 0;
    int on = 0;
    if (name == "SetBluetoothFlag" &&
        std::sscanf(g_line.c_str(), "SetBluetoothFlag %d %d", &flag, &on) == 2) {
        J().flags[flag] = on != 0;
        answer = true;
        return true;
    }
    if (name == "GetBluetoothFlag" && std::sscanf(g_line.c_str(), "GetBluetoothFlag %d", &flag) == 1) {
        const auto it = J().flags.find(flag);
        answer = it != J().flags.end() && it->second;
        return true;
    }
    return false;
}

template <>
bool End<bool>() {
    J().text += g_line + "\n";
    bool answer = J().answer;
    if (const auto line = J().answers.find(g_line); line != J().answers.end()) {
        answer = line->second;
    } else if (FlagCall(answer)) {
    } else if (const auto it = J().answers.find(g_name); it != J().answers.end()) {
        answer = it->second;
    }
    J().mutex.unlock();
    return answer;
}
template <>
int End<int>() {
    J().text += g_line + "\n";
    const int n = NumberFor(g_line);
    J().mutex.unlock();
    return n;
}
template <>
uint8_t End<uint8_t>() {
    return static_cast<uint8_t>(End<int>());
}
template <>
const char16_t* End<const char16_t*>() {
    J().text += g_line + "\n";
    const char16_t* text = J().reply.c_str();
    for (const std::string& key : {g_line, std::string(g_name)}) {
        const auto it = J().texts.find(key);
        if (it != J().texts.end()) {
            text = it->second.c_str();
            break;
        }
    }
    J().mutex.unlock();
    return text;
}

}  // namespace

#define FAKE_BLUETOOTH_ENTRY_(name, method, result, missing, params, args) \
    result name params {                                                   \
        Begin(#name);                                                      \
        Call args;                                                         \
        return End<result>();                                              \
    }

extern "C" {

TK58_BLUETOOTH_ENTRY_POINTS(FAKE_BLUETOOTH_ENTRY_)

const char* FakeBluetoothJournal() {
    static std::string copy;
    std::lock_guard lock(J().mutex);
    copy = J().text;
    return copy.c_str();
}

void FakeBluetoothReset(bool answer, int number, const char16_t* text) {
    std::lock_guard lock(J().mutex);
    J().text.clear();
    J().answer = answer;
    J().number = number;
    J().reply = text ? std::u16string(text) : std::u16string();
    J().answers.clear();
    J().records.clear();
    J().numbers.clear();
    J().texts.clear();
    J().keepFlags = false;
    J().flags.clear();
}

void FakeBluetoothNumber(const char* key, int number) {
    std::lock_guard lock(J().mutex);
    if (key) J().numbers[key] = number;
}

void FakeBluetoothText(const char* key, const char16_t* text) {
    std::lock_guard lock(J().mutex);
    if (key) J().texts[key] = text ? std::u16string(text) : std::u16string();
}

void FakeBluetoothKeepFlags(bool keep) {
    std::lock_guard lock(J().mutex);
    J().keepFlags = keep;
    J().flags.clear();
}

void FakeBluetoothAnswer(const char* name, int answer) {
    std::lock_guard lock(J().mutex);
    if (name) J().answers[name] = answer != 0;
}

const uint8_t* FakeBluetoothRecord(const char* name, uint32_t* size) {
    std::lock_guard lock(J().mutex);
    const auto it = name ? J().records.find(name) : J().records.end();
    if (size) *size = it == J().records.end() ? 0 : static_cast<uint32_t>(it->second.size());
    return it == J().records.end() ? nullptr : it->second.data();
}

bool FakeBluetoothCallback(int which, uint32_t a, uint32_t b) {
    Callbacks c;
    {
        std::lock_guard lock(J().mutex);
        c = J().callbacks;
    }
    // Outside the journal's lock: a callback may come back into the library.
    static std::vector<uint8_t> buffer;
    if (buffer.size() < a) buffer.resize(a);
    for (uint32_t i = 0; i < a; ++i) buffer[i] = static_cast<uint8_t>('0' + i % 10);
    switch (which) {
        case 1:
            return c.save && c.save(a, buffer.data());
        case 2:
            return c.load && c.load(a, buffer.data());
        case 3:
            return c.send && c.send(buffer.data(), a);
        case 4:
            return c.power && c.power(a != 0);
        case 5:
            return c.key && c.key(a);
        case 6:
            return c.lines && c.lines();
        case 7:
            return c.report && c.report(a, b);
        case 8:
            return c.view && c.view(a);
        default:
            return false;
    }
}

}  // extern "C"
