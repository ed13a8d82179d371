/*
 * Lists the library's entry points once, as rows of an X-macro, so that code expanding the table
 * shares one set of names, signatures and fallback values. A row gives the exported name, the
 * face's method, the result type, the answer when the library is missing, the parameter list and
 * the argument list. bluetooth_entry.cpp expands a row into a function that forwards to the
 * BtModule method of the exported name: the CtrlBTPower row becomes bool CtrlBTPower(bool on),
 * which returns Module().CtrlBTPower(on). Parameters and arguments must therefore agree in order,
 * and a renamed entry needs the same name in BtModule.
 */
#pragma once
// The entry points of the Bluetooth module library (Bluetooth.so), in the order they are resolved, with
// the method of the face (CBTData) that stands for each. A missing library or entry point answers
// false, 0 or the text "0". Texts are owned by the library: each text entry point fills a buffer of its
// own, valid until its next call, so callers copy at once. See module_face.h.
#include <cstdint>

#include "platform/os/module_face.h"

// The host callbacks handed to "RegisterBtCBFunc", in their order. They take no context: the library
// calls them on the port's read thread and on its own thread.
using BtSaveFn = bool (*)(uint32_t length, const uint8_t* buffer);  // settings block 6
using BtLoadFn = bool (*)(uint32_t length, uint8_t* buffer);
using BtSendFn = bool (*)(const uint8_t* bytes, uint32_t count);  // out on the module's port
using BtPowerFn = bool (*)(bool on);                              // the host's power lines
using BtMcuKeyFn = bool (*)(uint32_t value);                      // a Bluetooth key request to the MCU
using BtLinesFn = bool (*)();                                     // the control-line sequence
using BtReportFn = bool (*)(uint32_t a, uint32_t b);              // module update progress
using BtViewFn = bool (*)(uint32_t kind);                         // a Bluetooth page wanted

// Sizes of the records the face hands over.
inline constexpr uint32_t kBtSettingsRecordSize = 592;
// This record also forms the tail of the settings record: it starts there at offset 576, and 576 +
// 16 gives the 592 bytes above. Its PIN, four digits from offset 5, is thus read at offset 581 by
// InitBTSetting and at offset 5 by ResetBTSetting. If one size changes, the other and the offsets
// in bt_module.cpp have to follow.
inline constexpr uint32_t kBtResetRecordSize = 16;
// The module passes this size to the load callback along with a buffer of as many bytes, and its
// save callback gets a block of the same length. The layout in bt_module.cpp fills only the front
// of it, and a static_assert there stops the build if the layout outgrows the block.
inline constexpr uint32_t kBtBlockSize = 1024;  // settings block 6

// clang-format off
#define TK58_BLUETOOTH_ENTRY_POINTS(X)                                                                             \
    X(RegisterBtCBFunc, xRegisterBtCBFunc, bool, false, (BtSaveFn save, BtLoadFn load, BtSendFn send,           \
      BtPowerFn power, BtMcuKeyFn key, BtLinesFn lines, BtReportFn report, BtViewFn view),                    \
      (save, load, send, power, key, lines, report, view))                                                        \
    X(InitBTSetting, xInitBTSetting, bool, false, (uint8_t* record), (record))                                    \
    X(ResetBTSetting, xResetBTSetting, bool, false, (uint8_t* record), (record))                                  \
    X(ParseBTData, ParseRxData, bool, false, (const uint8_t* bytes, uint32_t count), (bytes, count))              \
    X(InitBTCustomSetting, InitCustomSettings, bool, false, (uintptr_t settings, intptr_t version),               \
      (settings, version))                                                                                        \
    X(SetBluetoothFlag, SetBluetoothFlag, bool, false, (int flag, bool on), (flag, on))                           \
    X(GetBluetoothFlag, GetBluetoothFlag, bool, false, (int flag), (flag))                                        \
    X(SetStatusIndCode, SetStatusIndCode, bool, false, (uint8_t code), (code))                                    \
    X(GetStatusIndCode, GetStatusIndCode, bool, false, (uint8_t* code), (code))                                   \
    X(SetDeviceIcon, SetDeviceIcon, bool, false, (uint8_t device, uint8_t icon), (device, icon))                  \
    X(GetDeviceIcon, GetDeviceIcon, bool, false, (uint8_t device, uint8_t* icon), (device, icon))                 \
    X(GetSoftwareVer, GetSoftwareVer, const char16_t*, u"0", (), ())                                              \
    X(SetPowerOnSetting, SetPowerOnSetting, bool, false, (bool on), (on))                                         \
    X(SetAutoConnectSetting, SetAutoConnectSetting, bool, false, (bool on), (on))                                 \
    X(SetAutoAnswerSetting, SetAutoAnswerSetting, bool, false, (bool on), (on))                                   \
    X(SetToneSelectSetting, SetToneSelectSetting, bool, false, (bool on), (on))                                   \
    X(SetMicrophoneSetting, xSetMicrophoneSetting, bool, false, (bool on), (on))                                  \
    X(GetMicGainSetting, GetMicGainSetting, bool, false, (int* gain), (gain))                                     \
    X(SetMicGainSetting, SetMicGainSetting, bool, false, (int gain), (gain))                                      \
    X(CtrlBTPower, BTPowerControl, bool, false, (bool on), (on))                                                  \
    X(SendMemPINCode, MemPinCode, bool, false, (uint8_t slot), (slot))                                            \
    X(SendPINCodeClear, ClearPinCode, bool, false, (uint8_t slot), (slot))                                        \
    X(GetPinCodeSettings, GetPinCodeOnSettings, const char16_t*, u"0", (), ())                                    \
    X(SendPINCodeCmd, SendPINCodeCmd, bool, false, (const uint8_t* digits), (digits))                             \
    X(GetAudioSetting, GetAudioSetting, bool, false, (int item, int sub, uint8_t* value), (item, sub, value))     \
    X(SetAudioSetting, SetAudioSetting, bool, false, (int item, int value), (item, value))                        \
    X(GetBluetoothDevInfo, GetBluetoothDevInfo, bool, false, (uint8_t item, uint8_t* value), (item, value))       \
    X(GetBTProfileState, GetBTProfileState, bool, false, (uint8_t profile), (profile))                            \
    X(GetCurrOpDevID, GetCurOpDevID, bool, false, (uint8_t* device), (device))                                    \
    X(GetCurrConnectDevID, GetCurConnectDevID, bool, false, (uint8_t* device), (device))                          \
    X(SendDeivceSelected, SendDeviceSelected, bool, false, (uint8_t device), (device))                            \
    X(SendDeleteDeivceCmd, SendDeleteDeviceCmd, bool, false, (uint8_t device), (device))                          \
    X(SendDeviceConnectCmd, SendConnectDeviceCmd, bool, false, (uint8_t profile, uint8_t device),                 \
      (profile, device))                                                                                          \
    X(SendDeviceDisconnectCmd, SendDisconnectDeviceCmd, bool, false, (uint8_t profile, uint8_t device),           \
      (profile, device))                                                                                          \
    X(SendDeviceInquiry, SendDeviceInquiryCmd, bool, false, (bool start), (start))                                \
    X(GetInquiryDeviceTotal, GetInquiryDevTotal, bool, false, (uint8_t* total), (total))                          \
    X(GetInquiryDeviceInfo, GetInquiryDevInfo, const char16_t*, u"0", (uint8_t index, uint8_t item),              \
      (index, item))                                                                                              \
    X(SendDevicePair, SendDevicePair, bool, false, (uint8_t device, int mode), (device, mode))                    \
    X(SendRefreshDeviceInquiry, SendRefreshDeviceInquiry, bool, false, (), ())                                    \
    X(GetPairedListTotal, GetPairedListTotal, bool, false, (uint8_t* total), (total))                             \
    X(GetPairListInfo, GetPairedListInfo, const char16_t*, u"0", (int item, int index), (item, index))            \
    X(GetCurrentPairedID, GetCurrentPairedID, uint8_t, 0, (), ())                                                 \
    X(GetCallState, GetCallState, bool, false, (int* state), (state))                                             \
    X(IsCallStatus, IsCallStatus, bool, false, (uint8_t status), (status))                                        \
    X(IsCallActive, IsCallActive, bool, false, (), ())                                                            \
    X(GetCurrentDeviceName, GetCurrDevName, const char16_t*, u"0", (), ())                                        \
    X(InitCurrentCallInfo, InitCurrCallInfo, bool, false, (uint8_t mode), (mode))                                 \
    X(GetCurrentCallInfo, GetCurrCallInfo, const char16_t*, u"0", (uint8_t item), (item))                         \
    X(IsMultiCalls, IsMultiCalls, bool, false, (), ())                                                            \
    X(GetActiveCallIndex, GetActiveCallIndex, bool, false, (uint8_t* index), (index))                             \
    X(GetHeldCallInfo, GetHeldCallInfo, bool, false, (uint8_t item), (item))                                      \
    X(SendNumberToDial, SendNumberToDial, bool, false, (const uint8_t* digits, uint8_t count),                    \
      (digits, count))                                                                                            \
    X(PhoneBookSyncing, IsPBSyncing, bool, false, (), ())                                                         \
    X(PhoneBookIsComplete, IsPBCompleted, bool, false, (uint8_t list), (list))                                    \
    X(GetPBCountOfSyncing, GetPBSyncingCount, bool, false, (uint8_t list, int* count), (list, count))             \
    X(GetPhoneBookTotal, GetPBTotal, bool, false, (uint8_t list, int* total), (list, total))                      \
    X(GetPhoneBookListInfo, GetPBInfo, const char16_t*, u"0", (uint8_t list, uint8_t item, int entry, uint8_t number),\
      (list, item, entry, number))                                                                                \
    X(GetCallHistoryDateTimeInfo, GetCallHistoryDateTime, const char16_t*, u"0",                               \
      (uint8_t list, int entry, uint8_t item),                                                                \
      (list, entry, item))                                                                                        \
    X(GetPBNumbersSize, GetPBNumberSize, bool, false, (int entry, uint8_t* count), (entry, count))                \
    X(GetPBNumbersType, GetPBNumberType, bool, false, (int entry, uint8_t number, uint8_t* type),                 \
      (entry, number, type))                                                                                      \
    X(SendDialCallIndex, SendDialByNumberIdx, bool, false, (int entry, uint8_t number), (entry, number))          \
    X(GetCallMissedCount, GetCurrMissedCount, bool, false, (int* count), (count))                                 \
    X(ResetMissedCallCnt, ResetMissedCount, bool, false, (), ())                                                  \
    X(SendPhoneBookSyncConfirm, PBSyncConfirm, bool, false, (uint8_t list), (list))                               \
    X(SendPhoneBookSyncCancel, PBSyncCancel, bool, false, (), ())                                                 \
    X(SendPBAlphabeticalSearch, PBSearchByAlpha, bool, false, (const uint8_t* text, uint8_t count),               \
      (text, count))                                                                                              \
    X(GetPBListIndex, GetRetIndexBySearch, bool, false, (int* index), (index))                                    \
    X(GetAlphaStatus, GetAlphaStatus, bool, false, (int letter), (letter))                                        \
    X(GetA2DPStatus, GetA2dpConnectStatus, bool, false, (uint8_t* status), (status))                              \
    X(GetA2DPPlayState, GetA2dpPlayerState, bool, false, (uint8_t* state), (state))                               \
    X(GetA2DPPlayerInfo, GetA2dpPlayerInfo, const char16_t*, u"0", (uint8_t item), (item))                        \
    X(SendAnswerCmd, SendAnswer, bool, false, (), ())                                                             \
    X(SendReDialCmd, SendReDial, bool, false, (), ())                                                             \
    X(SendHangUpKey, SendHangup, bool, false, (), ())                                                             \
    X(SendSwapCmd, SendSwap, bool, false, (), ())                                                                 \
    X(SendAudioTransferCmd, SendTransfer, bool, false, (uint8_t toPhone), (toPhone))                              \
    X(SendMicMuteCmd, SendMicMute, bool, false, (uint8_t mute), (mute))                                           \
    X(SendExtDialCmd, SendExtDial, bool, false, (int character), (character))                                     \
    X(SendPlayPauseKey, SendPlayPause, bool, false, (), ())                                                       \
    X(SendStopKey, SendStop, bool, false, (), ())                                                                 \
    X(SendNextKey, SendNext, bool, false, (), ())                                                                 \
    X(SendPreviousKey, SendPrevious, bool, false, (), ())                                                         \
    X(SendFastForwardKey, SendFastForward, bool, false, (), ())                                                   \
    X(SendFastBackKey, SendFastBack, bool, false, (), ())                                                         \
    X(SendEndForwardBackKey, SendEndForwardBackKey, bool, false, (), ())                                          \
    X(StartUpgradeBT, StartUpgrade, bool, false, (), ())                                                          \
    X(GetSIVRAudioStatus, GetSIVRAudioStatus, bool, false, (), ())                                                \
    X(StartVoiceRecognition, StartVoiceRecognition, bool, false, (), ())                                          \
    X(SendRetryConnect, SendRetryConnect, bool, false, (int device), (device))                                    \
    X(GetIncomingPairName, GetIncomingPairName, const char16_t*, u"0", (), ())                                    \
    X(GetIncomingPairID, GetIncomingPairID, uint8_t, 0, (), ())                                                   \
    X(SendIncomingPairCommand, SendIncomingPairCommand, bool, false, (int accept, int mode), (accept, mode))      \
    X(GetSSPNumerict, GetSSPNumerict, const char16_t*, u"0", (), ())                                              \
    X(GetA2DPPlayerID, GetA2DPPlayerID, int, 0, (), ())                                                           \
    X(SetDefaultViewID, SetDefaultViewID, bool, false, (uint8_t view), (view))                                    \
    X(GetServiceSupport, GetServiceSupport, bool, false, (), ())                                                  \
    X(GetMePBDownLoadNum, GetMePBDownLoadNum, int, 0, (), ())
// clang-format on
