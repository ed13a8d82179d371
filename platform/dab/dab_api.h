#pragma once
// The entry points of the DAB module library (DABRadio.so), one line per word of the face in word
// order (line n is word n), with the method of the face (CDABData) that stands for each. A missing
// library or entry point answers false, 0 or the text "0". Texts are the library's: each stays
// unchanged until the calling thread's next call of the same entry point. See module_face.h.
#include <cstdint>

#include "platform/os/module_face.h"

// The host callbacks handed to "RegisterDABCBFunc", in this order. They carry no context: the library
// calls them from the port's read thread, from its own thread and from inside its register and init
// calls.
using DabFrameOutFn = uint32_t (*)(const uint8_t* bytes, uint32_t count);  // out on the DAB port
using DabLoadFn = uint32_t (*)(uint32_t length, uint8_t* buffer);          // settings block 8
using DabSaveFn = uint32_t (*)(uint32_t length, const uint8_t* buffer);
using DabServiceLinkFn = uint32_t (*)(uint8_t kind, const uint16_t* values);  // six values

// Settings block 8 and the start-up record.
inline constexpr uint32_t kDabSettingsBlock = 8;
inline constexpr uint32_t kDabSettingsOffset = 162828;
inline constexpr uint32_t kDabSettingsSize = 2048;
inline constexpr uint32_t kDabInitRecordSize = 4;
// The service-link report of the MCU as the library receives it.
inline constexpr uint32_t kDabLinkReportSize = 45;
inline constexpr uint32_t kDabServiceLinkValues = 6;

// clang-format off
#define TK58_DAB_ENTRY_POINTS(X)                                                                                  \
    X(RegisterDABCBFunc, xRegisterCallbacks, bool, false, (DabFrameOutFn frameOut, DabLoadFn load,              \
      DabSaveFn save, DabServiceLinkFn serviceLink), (frameOut, load, save, serviceLink))                         \
    X(ParseDABData, xParseDABData, void, void(), (const uint8_t* bytes, uint32_t count), (bytes, count))          \
    X(InitDABDllSetting, xInitSetting, bool, false, (const uint8_t* record), (record))                           \
    X(SetDABFlag, SetDABFlag, bool, false, (uint8_t flag, bool on), (flag, on))                                   \
    X(GetDABFlag, GetDABFlag, bool, false, (uint8_t flag), (flag))                                                \
    X(DAB_Service, DABService, bool, false, (bool on), (on))                                                      \
    X(DABPowerOffPro, DABPowerDown, bool, false, (bool off), (off))                                               \
    X(DABTaskExit, DABComExit, bool, false, (), ())                                                               \
    X(ResetDABData, ResetDABData, bool, false, (uint8_t mode), (mode))                                            \
    X(DABBandProc, BandProc, bool, false, (), ())                                                                 \
    X(DABSearchModeProc, SearchModeProc, bool, false, (), ())                                                     \
    X(DABChanUpProc, ChanUpProc, bool, false, (uint8_t mode), (mode))                                             \
    X(DABChanDownProc, ChanDnProc, bool, false, (uint8_t mode), (mode))                                           \
    X(DABSeekUpProc, SeekUpProc, bool, false, (uint8_t mode), (mode))                                             \
    X(DABSeekDownProc, SeekDnProc, bool, false, (uint8_t mode), (mode))                                           \
    X(DABScanProc, ScanProc, bool, false, (uint8_t mode, bool on), (mode, on))                                    \
    X(DABServiceScanProc, ServiceScanProc, bool, false, (), ())                                                   \
    X(DABServiceDirectEntryProc, ServiceDirectEntry, bool, false, (uint8_t a, uint8_t b), (a, b))                 \
    X(DABPresetMemeryProc, PresetMemoryProc, bool, false, (uint8_t band, uint8_t preset), (band, preset))         \
    X(DABPresetLoadProc, DirectSelectProc, bool, false, (uint8_t band, uint8_t preset), (band, preset))           \
    X(DABPresetDeleteProc, PresetDeleteProc, bool, false, (uint8_t band, int preset), (band, preset))             \
    X(DABAutoStoreProc, AutoStoreProc, bool, false, (), ())                                                       \
    X(SetDABServiceLinkSetting, SetServiceLinkSetting, bool, false, (), ())                                       \
    X(SetDABTASetting, SetTASetting, bool, false, (), ())                                                         \
    X(SetDABLBandSetting, SetLBandSetting, bool, false, (), ())                                                   \
    X(SetDABPTYSetting, SetPTYSetting, bool, false, (), ())                                                       \
    X(DABPTYSeekProc, PTYSeekProc, bool, false, (uint8_t pty), (pty))                                             \
    X(DABPTYSeekStop, PTYSeekStop, bool, false, (), ())                                                           \
    X(GetDABCurrentBand, GetCurrBand, bool, false, (uint8_t* out), (out))                                         \
    X(GetDABCurrentPreset, GetCurrPreset, bool, false, (uint8_t* out), (out))                                     \
    X(GetDABCurrentSearchMode, GetCurrSearchMode, bool, false, (uint8_t* out), (out))                             \
    X(GetDABServiceLinkSetting, GetServiceLinkSetting, bool, false, (uint8_t* out), (out))                        \
    X(GetDABTASetting, GetTASetting, bool, false, (uint8_t* out), (out))                                          \
    X(GetDABLBandSetting, GetLBandSetting, bool, false, (uint8_t* out), (out))                                    \
    X(GetDABCurrChanInfo, GetCurrChanInfo, const char16_t*, u"0", (uint8_t item), (item))                         \
    X(GetTAInfoStatus, GetTAStatus, bool, false, (uint8_t* out), (out))                                           \
    X(GetDABPowerOnStatus, GetDABPowerStatus, bool, false, (), ())                                                \
    X(GetDABExistOnPresetList, GetExistOnPresetList, bool, false, (uint8_t band, uint8_t preset), (band, preset)) \
    X(SetDABDeleteReadyOnPreset, SetDelReadyOnPresetList, bool, false, (uint8_t band, uint8_t preset),           \
      (band, preset))                                                                                             \
    X(GetDABDeleteReadyOnPreset, GetDelReadyOnPresetList, bool, false, (uint8_t preset), (preset))                \
    X(GetDABLinkSNRValue, GetLinkSNRValue, uint8_t, 0, (uint8_t which), (which))                                  \
    X(SetDABLinkSNRValue, SetLinkSNRValue, bool, false, (uint8_t which, uint8_t value), (which, value))           \
    X(GetDABTotalOfListInfo, GetTotalOfListInfo, bool, false, (uint8_t list, uint8_t b, int* out), (list, b, out)) \
    X(GetDABNoOfListInfo, GetNoOfListInfo, bool, false, (uint8_t list, uint16_t index, uint16_t* out),            \
      (list, index, out))                                                                                         \
    X(GetDABNameOfListInfo, GetNameOfListInfo, const char16_t*, u"0", (uint8_t list, uint16_t index),             \
      (list, index))                                                                                              \
    X(GetDABCurrPTYName, GetCurrPTYName, const char16_t*, u"0", (), ())                                           \
    X(GetDABAudioMode, GetAudioMode, bool, false, (uint8_t* out), (out))                                          \
    X(GetDABScanPercent, GetScanPercent, bool, false, (uint8_t* out), (out))                                      \
    X(GetDABScanStatus, GetScanStatus, bool, false, (uint8_t which), (which))                                     \
    X(GetDABAdvisoryMsgType, GetAdvisoryMsgType, bool, false, (uint8_t* out), (out))                              \
    X(ServiceLinkReport, xServiceLinkReport, bool, false, (const uint8_t* report), (report))
// clang-format on

// The library's test controls, beside its entry points; the face never resolves them.
// DabRadioJournal(): every entry-point call so far, one line each ("DABChanUpProc 1 -> 1"), valid until
// the next call of a control. DabRadioReset(): clears the journal and puts the module back to its
// first state (no presets, first service, settings off), without touching block 8.
// clang-format off
#define TK58_DAB_TEST_CONTROLS(X)                                                                                 \
    X(DabRadioJournal, const char*, nullptr, (), ())                                                              \
    X(DabRadioReset, void, void(), (), ())
// clang-format on
