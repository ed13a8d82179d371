#pragma once
// The entry points of the HD Radio module library (HDRadio.so), words 7 to 49 of the face in word
// order, with the method of the face (CHDData) that stands for each. Lines written L run inside the
// face's lock, lines written X do not. A missing library or entry point answers 0 (texts: null).
// Texts are UTF-16, the library's: each stays unchanged until the calling thread's next call of the
// same entry point. See platform/os/module_face.h.
#include <cstdint>

#include "platform/os/module_face.h"

// The host callbacks handed to "HDRadioDllInit", in this order. They carry no context: the library
// calls them from the port's read thread, from its own thread and from inside its init call.
using HdFrameOutFn = uint32_t (*)(const uint8_t* bytes, uint32_t count);  // out on the public port
using HdLoadFn = uint32_t (*)(uint32_t length, uint8_t* buffer);          // settings block 5
using HdSaveFn = uint32_t (*)(uint32_t length, const uint8_t* buffer);

// Settings block 5.
inline constexpr uint32_t kHdSettingsBlock = 5;
inline constexpr uint32_t kHdSettingsOffset = 4108;
inline constexpr uint32_t kHdSettingsSize = 4096;
// The flags the library raises for the view.
inline constexpr uint8_t kHdFlagCount = 29;
// The first word of the table.
inline constexpr uint32_t kHdFirstWord = 7;

// clang-format off
#define TK58_HD_ENTRY_POINT_LINES(X, L)                                                                           \
    L(HDRadioUserKeyProc, HDRadioKeyProc, void, void(), (uint8_t code, uint32_t value, uint32_t extra),         \
      (code, value, extra))                                                                                       \
    L(GetHDRadioCurrentBandType, GetHDCurrBand, uint8_t, 0, (), ())                                              \
    L(GetHDRadioCurrentPreset, GetHDCurrPreset, uint8_t, 0, (), ())                                              \
    L(GetHDRadioLocalState, GetHDLocal, int, 0, (), ())                                                          \
    L(GetHDRadioCurrentFrequency, GetHDCurrfreq, uint32_t, 0, (), ())                                            \
    L(GetHDRadioFreqList, GetHDCurrfreqlist, uint32_t, 0, (uint8_t preset, uint8_t band), (preset, band))         \
    L(HDRadioReceiveData, ParseRxData, void, void(), (const uint8_t* bytes, uint32_t count), (bytes, count))      \
    X(HDRadioDllInit, xDllInit, void, void(), (HdFrameOutFn frameOut, HdLoadFn load, HdSaveFn save,              \
      uint32_t a, uint32_t b, uint32_t c, uint32_t d), (frameOut, load, save, a, b, c, d))                        \
    L(GetHDRadioFlag, GetHDRadioFlag, int, 0, (uint8_t flag), (flag))                                            \
    L(SetHDRadioFlag, SetHDRadioFlag, void, void(), (uint8_t flag, uint8_t value), (flag, value))                \
    X(GetHDRadioBlendingMode, GetHDBlending, uint8_t, 0, (), ())                                                 \
    X(GetHDRadioPTYSeekCurrentNumber, GetHDSelectedPtyType, uint8_t, 0, (), ())                                  \
    X(GetHDRadioPTYProgramType, GetHDCurrentPtyTypeValue, uint8_t, 0, (), ())                                    \
    X(GetHDRadioCureentAudioType, GetHDCurrentAutioTypeValue, uint8_t, 0, (), ())                                \
    X(GethdCurrentSignalStrength, GetHDCurrentSignalStrengthValue, uint8_t, 0, (), ())                           \
    X(GetHDRadioPSBreakFlag, GethdPresetScanStatusValue, uint8_t, 0, (), ())                                     \
    X(GetHDRadioPTYBreakFlag, GethdPtySeekStatusValue, uint8_t, 0, (), ())                                       \
    X(GetHDRadioAutoSeekBreakFlag, GethdAsSeekStatusValue, uint8_t, 0, (), ())                                   \
    X(GetHDRadioSelectedProgram, GethdCurrentProgramNumberValue, uint8_t, 0, (), ())                             \
    X(GetHDRadioStationNameBuffer, GethdStationNameStatusValue, const char16_t*, nullptr, (), ())                \
    X(GetHDRadioArtistString, GethdGethdArtistStringValue, const char16_t*, nullptr, (), ())                     \
    X(GetHDRadioTitleString, GethdGethdTitleStringValue, const char16_t*, nullptr, (), ())                       \
    X(GetHDRadioAlbumString, GethdGethdAlbumStringValue, const char16_t*, nullptr, (), ())                       \
    X(SetHDRadioPresetScanState, SetHDRadioPresetScanStateFromView, void, void(), (uint8_t state), (state))      \
    X(SetHDRadioPTYSeekState, SetHDRadioPTYSeekStateFromView, void, void(), (uint8_t state), (state))            \
    X(SetHDRadioAutoStoreSeekState, SetHDRadioASSeekStateFromView, void, void(), (uint8_t state), (state))       \
    X(SetHDRadioSeekScanStatus, SetHDRadioSeekStateFromView, void, void(), (uint8_t state), (state))             \
    X(GetHDRadioTagLightFlag, GetHDRadioTagLightFlag, int, 0, (), ())                                            \
    X(GetHDRadioTagBusyFlag, GetHDRadioTagBusyFlag, int, 0, (), ())                                              \
    X(GetHDRadiobTaggingHilightInfoState, GetHDTaggingHilightInfoStateValue, uint8_t, 0, (), ())                 \
    X(GetHDRadioHdAcquiredFlag, GetHdRadioStatusValue, uint8_t, 0, (), ())                                       \
    X(GetHDRadioSignalStrengthLevel, GetHdSignalStrengthLevelValue, uint8_t, 0, (), ())                          \
    X(GetHDRadioTaggingDeleteStatus, GetHdTaggingDeleteStatusValue, uint8_t, 0, (), ())                          \
    X(GetHDRadioSeekScanStatus, GetHdSeekingStatusValue, uint8_t, 0, (), ())                                     \
    X(GetHDRadioPTYSeekScanStatus, GetHdPTYSeekingStatusValue, uint8_t, 0, (), ())                               \
    X(SetHDRadioIpodTransferedNumberStatus, SetHDRadioTaggingTransferedNumber, void, void(), (uint8_t number),   \
      (number))                                                                                                   \
    X(GetHDRadioIpodTransferedNumberStatus, GetIpodTransferedNumberValue, uint8_t, 0, (), ())                    \
    X(SetHDRadioIpodIsFullMessage, xPlayerFull, void, void(), (), ())                                            \
    X(SetHDRadioIpodIsUnsupportedMessage, xPlayerUnsupported, void, void(), (), ())                              \
    X(SavetoDefaultValue, xSaveToDefault, int, 0, (int mode), (mode))                                            \
    X(SavetoDefaultValueByHardwareReset, xSaveToDefaultByHardwareReset, int, 0, (int mode), (mode))              \
    X(SetInitDoneValue, SetHDRadioInitDoneValueFromView, void, void(), (uint8_t value), (value))                 \
    X(SetHDRadioBuildInValue, SetHDRadioBuildInValueFromView, void, void(), (uint8_t value), (value))
// clang-format on

// Every line alike, for what does not care about the lock (names, indexes, the library's exports).
#define TK58_HD_ENTRY_POINTS(X) TK58_HD_ENTRY_POINT_LINES(X, X)

// The library's test controls, beside its entry points; the face never resolves them.
// HdRadioJournal(): every entry-point call so far, one line each ("GetHDRadioFlag 2 -> 1"), valid
//   until the next call of a control; past 1 MiB its older half is dropped.
// HdRadioReset(): clears the journal and puts the tuner back to its first state, without touching
//   block 5 or the tag file.
// HdRadioHoldParse(on): while on, "HDRadioReceiveData" waits at its start until it is turned off;
//   HdRadioParseHeld() answers 1 while a call waits there.
// clang-format off
#define TK58_HD_TEST_CONTROLS(X)                                                                                  \
    X(HdRadioJournal, const char*, nullptr, (), ())                                                               \
    X(HdRadioReset, void, void(), (), ())                                                                         \
    X(HdRadioHoldParse, void, void(), (int on), (on))                                                             \
    X(HdRadioParseHeld, int, 0, (), ())
// clang-format on
