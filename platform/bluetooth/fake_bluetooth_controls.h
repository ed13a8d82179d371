#pragma once
// The controls of the Bluetooth library's test fake (fake_bluetooth.cpp), beside its entry points.
#include <cstdint>

#include "platform/os/module_face.h"

// clang-format off
#define TK58_FAKE_BLUETOOTH_CONTROLS(X)                                                             \
    X(FakeBluetoothJournal, const char*, nullptr, (), ())                                           \
    X(FakeBluetoothReset, void, void(), (bool answer, int number, const char16_t* text),            \
      (answer, number, text))                                                                       \
    X(FakeBluetoothAnswer, void, void(), (const char* name, int answer), (name, answer))            \
    X(FakeBluetoothRecord, const uint8_t*, nullptr, (const char* name, uint32_t* size),             \
      (name, size))                                                                                 \
    X(FakeBluetoothCallback, bool, false, (int which, uint32_t a, uint32_t b), (which, a, b))           \
    X(FakeBluetoothNumber, void, void(), (const char* key, int number), (key, number))              \
    X(FakeBluetoothText, void, void(), (const char* key, const char16_t* text), (key, text))        \
    X(FakeBluetoothKeepFlags, void, void(), (bool keep), (keep))
// clang-format on

namespace platform::bluetooth {

// FakeBluetoothJournal(): every entry-point call so far, one line each ("SendDeviceConnectCmd 3 0");
// pointers show as %p, an out parameter as "&" (it receives the number). FakeBluetoothReset(answer,
// number, text): clears journal, overrides and records; bool entry points answer `answer`, numbers
// `number`, texts `text`. FakeBluetoothAnswer(name, answer): that bool entry point answers `answer`.
// FakeBluetoothRecord(name, size): the bytes "InitBTSetting", "ResetBTSetting" or "SendPINCodeCmd"
// (its four digits) received last.
// FakeBluetoothCallback(which, a, b): calls registered callback 1 to 8 as the library would (save and
// load: length a; send: a bytes "0123..."; power, key, view: a; report: a, b); false when none.
// An answer, number or text is looked up first by the call's whole line ("IsCallStatus 4"; for an out
// parameter the line before it, "GetPhoneBookTotal 0"), then by its name. FakeBluetoothNumber(key,
// number): what that call writes to its out parameters or answers as a number. FakeBluetoothText(key,
// text): that text call's answer. FakeBluetoothKeepFlags(keep): "SetBluetoothFlag" stores each flag and
// "GetBluetoothFlag" answers it (false when never set), as the module keeps them; Reset turns it off.
TK58_MODULE_FACE(FakeBluetoothControls, TK58_FAKE_BLUETOOTH_CONTROLS);

}  // namespace platform::bluetooth
