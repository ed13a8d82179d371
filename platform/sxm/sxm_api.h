/*
 * Describes the library's C interface once, as macro lists that an includer expands with an X of
 * its own. A row holds the exported name, the face's method, the return type, the answer when the
 * entry is missing, the parameters and the arguments. Row order is part of the interface: the
 * first row is word 4, so InitSXiDllSetting in the third is word 6, and a row put in between
 * shifts all later words. The parentheses keep commas inside one macro argument, and void() lets a
 * void function return its fallback like the others. Test control rows lack the method column and
 * need a different X.
 */
#pragma once
// The entry points of the satellite-radio module library (SiriusXm.so), words 4 to 101 of the face
// in word order, with the method of the face (CSXmData) that stands for each. A missing library or
// entry point answers false or 0 (texts: "0"). Texts are UTF-16, the library's: each stays unchanged
// until the calling thread's next call of the same entry point. See platform/os/module_face.h.
#include <cstdint>

#include "platform/os/module_face.h"

// The host callbacks handed to "RegisterSXiCBFunc", in this order. They carry no context: the library
// calls them from the port's read thread, from its own thread and from inside its registration.
using SxiScreenVisibleFn = int (*)();
using SxiBaudFn = int (*)(int baud);
using SxiPowerUpFn = int (*)();
using SxiSaveFn = int (*)(uint8_t area, uint32_t length, const uint8_t* buffer);
using SxiLoadFn = int (*)(uint8_t area, uint32_t length, uint8_t* buffer);
using SxiFrameOutFn = int (*)(const uint8_t* bytes, uint32_t count);
using SxiStoreTagFn = int (*)(const uint8_t* record);  // kSxmTagRecordSize bytes (sxm_tag_record.h)
using SxiDeleteTagFn = int (*)(int index);             // -1: every tag
using SxiVersionFn = int (*)(char* buffer);            // kSxiVersionBufferSize bytes

// SxiVersionFn receives a bare pointer and no length, so this number is the whole agreement: the
// caller of the callback provides this many bytes, and the host must not write more.
inline constexpr uint32_t kSxiVersionBufferSize = 36;
// The settings record handed to "InitSXiDllSetting".
inline constexpr uint32_t kSxiInitRecordSize = 20;

// Settings block 7 and its four areas.
inline constexpr uint32_t kSxmSettingsBlock = 7;
// Bounds both tables below, which are indexed by area number, 0 to 3. Raising it without adding a
// value to each table still compiles, because C++ fills the missing entries with zeros; the new
// area would then have offset 0 and size 0.
inline constexpr uint8_t kSxmAreaCount = 4;
// Positions on the scale shared by all blocks, not within block 7. SettingsStore subtracts the
// block's own offset: in a block registered at 9228, area 1 starts 19468 - 9228 = 10240 bytes into
// the payload. Each area begins where the one before ends, as in 9228 + 10240 = 19468 and 19468 +
// 20480 = 39948, so growing one means moving all that follow. Data already saved under the old
// offsets would then be read at the wrong place.
inline constexpr uint32_t kSxmAreaOffset[kSxmAreaCount] = {9228, 19468, 39948, 142348};
// The sizes add up to 153600 bytes. If the areas are stored as one SettingsStore block of that
// size, saving any of them rewrites a whole slot of 24 + 153600 bytes, but an area can still be
// loaded or saved alone by its offset and size. The sum also has to stay within
// SettingsStore::kMaxBlockSize, which is 1048576.
inline constexpr uint32_t kSxmAreaSize[kSxmAreaCount] = {10240, 20480, 102400, 20480};
// Ties the end of the last area to the end of a block of 153600 bytes at 9228: 142348 + 20480 =
// 162828 on both sides. It looks at area 3 alone, so a gap or overlap among the first three has to
// be checked by hand when their numbers change.
static_assert(kSxmAreaOffset[3] + kSxmAreaSize[3] == 9228 + 153600);

// The event flags the library keeps.
inline constexpr uint8_t kSxiFlagCount = 25;
// The first word of the table.
inline constexpr uint32_t kSxiFirstWord = 4;

// clang-format off
#define TK58_SXM_ENTRY_POINTS(X)                                                                                   \
    X(RegisterSXiCBFunc, xRegisterCallbacks, void, void(), (SxiScreenVisibleFn visible, SxiBaudFn baud,           \
      SxiPowerUpFn powerUp, SxiSaveFn save, SxiLoadFn load, SxiFrameOutFn frameOut, SxiStoreTagFn storeTag,      \
      SxiDeleteTagFn deleteTag, SxiVersionFn version),                                                           \
      (visible, baud, powerUp, save, load, frameOut, storeTag, deleteTag, version))                              \
    X(ParseSXiData, ParseSXmData, void, void(), (const uint8_t* bytes, uint32_t count), (bytes, count))           \
    X(InitSXiDllSetting, xInitSetting, void, void(), (const uint8_t* record), (record))                           \
    X(SetSiriusXmFlag, SetSxiFlag, void, void(), (uint8_t flag, bool on), (flag, on))                             \
    X(GetSiriusXmFlag, GetSxiFlag, bool, false, (uint8_t flag), (flag))                                          \
    X(SXi_LnkStart, SxmLinkStart, bool, false, (), ())                                                           \
    X(SXi_LnkExit, xLinkExit, bool, false, (uint8_t kind), (kind))                                               \
    X(SXi_LnkPause, SxmLinkPause, bool, false, (), ())                                                           \
    X(SXiBandProc, SxmBandProc, bool, false, (), ())                                                             \
    X(SXiSearchModeProc, SxmSearchModeProc, bool, false, (), ())                                                 \
    X(SXiChanUpProc, SxmChanUpProc, bool, false, (uint8_t mode), (mode))                                         \
    X(SXiChanDownProc, SxmChanDnProc, bool, false, (uint8_t mode), (mode))                                       \
    X(SXiChanScanProc, SxmChanScanProc, bool, false, (uint8_t mode), (mode))                                     \
    X(SXiDirectSelectProc, SxmDirectSelectProc, bool, false, (uint8_t kind, int number), (kind, number))         \
    X(SXiPresetMemeryProc, SxmPresetMemoryProc, bool, false, (uint8_t band, uint8_t preset), (band, preset))     \
    X(InitSXiDeletePresetList, InitSxmPresetDelList, bool, false, (), ())                                        \
    X(GetSXiPresetDeleteStatus, GetSxmPresetDelStatus, bool, false, (uint8_t preset), (preset))                  \
    X(SXiPresetDeleteReady, SxmPresetDeleteReady, bool, false, (uint8_t preset, uint8_t on), (preset, on))       \
    X(SXiPresetDeleteProc, SxmPresetDeleteProc, bool, false, (uint8_t band), (band))                             \
    X(SXiRapidSeekDown, SxmChanRapidSeekDown, bool, false, (uint8_t mode), (mode))                               \
    X(SXiRapidSeekUp, SxmChanRapidSeekUp, bool, false, (uint8_t mode), (mode))                                   \
    X(SXiRapidSeekEnd, SxmChanRapidSeekEnd, bool, false, (), ())                                                 \
    X(SXiCategorySkipUp, SxmCategorySkipUp, bool, false, (), ())                                                 \
    X(SXiCategorySkipDown, SxmCategorySkipDn, bool, false, (), ())                                               \
    X(SXiChanUnLockToPlay, SxmUnlockToPlay, bool, false, (), ())                                                 \
    X(SXiChanLockKeyPadExit, SxmLockKeyPadExit, bool, false, (), ())                                             \
    X(GetSXiRadioID, GetSxiRadioID, const char16_t*, u"0", (), ())                                               \
    X(GetSXiRevVersion, GetSxiVersion, const char16_t*, u"0", (), ())                                            \
    X(GetSXiCurrentSignal, GetSxiCurrSignal, bool, false, (uint8_t* signal), (signal))                           \
    X(GetSXiCurrentBand, GetSxiCurrBand, bool, false, (uint8_t* band), (band))                                   \
    X(GetSXiCurrentPreset, GetSxiCurrPreset, bool, false, (uint8_t* preset), (preset))                           \
    X(GetSXiCurrentSearchMode, GetSxiCurrSearchMode, bool, false, (uint8_t* mode), (mode))                       \
    X(GetSXiCurrentChanID, GetSxiCurrChanID, bool, false, (uint16_t* channel), (channel))                        \
    X(GetSXiMaxChannelID, GetSxiMaxChanID, bool, false, (uint16_t* channel), (channel))                          \
    X(GetSXiCurrentChanSID, GetSxiCurrChanSID, bool, false, (uint16_t* sid), (sid))                              \
    X(GetSXiCurrentChanCatID, GetSxiCurrChanCatID, bool, false, (uint8_t* category), (category))                 \
    X(GetSXiCurrChanInfo, GetSxiCurrChanInfo, const char16_t*, u"0", (uint8_t item), (item))                     \
    X(GetSXiExistOnPresetList, GetSxiExistOnPresetList, bool, false, (uint8_t band, uint8_t preset),             \
      (band, preset))                                                                                             \
    X(GetSXiPresetByChanID, GetSxiPresetByChanID, bool, false, (int channel, uint8_t* preset), (channel, preset)) \
    X(GetSXiChanIDOfPresetInfo, GetSxiPresetChanID, bool, false, (uint8_t band, uint8_t preset,                  \
      uint16_t* channel), (band, preset, channel))                                                               \
    X(GetSXiSIDOfPresetInfo, GetSxiPresetSID, bool, false, (uint8_t band, uint8_t preset, uint16_t* sid),        \
      (band, preset, sid))                                                                                        \
    X(GetSXiTotalOfListInfo, GetSxiTotalOfListInfo, bool, false, (uint8_t list, uint8_t sub, int* total),        \
      (list, sub, total))                                                                                         \
    X(GetSXiNoOfListInfo, GetSxiNoOfListInfo, bool, false, (uint8_t list, uint16_t index, uint16_t* number),     \
      (list, index, number))                                                                                      \
    X(GetSXiNameOfListInfo, GetSxiNameOfListInfo, const char16_t*, u"0", (uint8_t list, uint16_t index),         \
      (list, index))                                                                                              \
    X(GetSXiPlayIndexOfChnList, GetSxiPlayIdxOfChnList, bool, false, (uint8_t list, int sub, int* index),        \
      (list, sub, index))                                                                                         \
    X(GetSXiPlayIndexOfCatList, GetSxiPlayIdxOfCatList, bool, false, (int* index), (index))                      \
    X(GetSXiCatTypeOfCatList, GetSxiCatTypeOfCatList, bool, false, (uint8_t index, uint8_t* type), (index, type)) \
    X(SetSXiLockPassword, SetLockPwd, bool, false, (int code), (code))                                           \
    X(GetSXiLockPassword, GetLockPwd, bool, false, (int* code), (code))                                          \
    X(SXiSetMatureChanLockAttr, SetMatureChanLockAttr, bool, false, (bool on), (on))                             \
    X(SXiSetChannelLockAttr, SetChanLockAttr, bool, false, (int channel, bool on), (channel, on))                \
    X(SXiGetChannelLockAttr, GetChanLockAttr, bool, false, (uint8_t kind, int channel), (kind, channel))         \
    X(GetSXiScanStatus, GetSxiScanStatus, uint8_t, 0, (), ())                                                    \
    X(GetSXiAdvChanMsgType, GetSxiAdvChanMsgType, bool, false, (uint8_t* type), (type))                          \
    X(GetSXiAdvisoryMsgType, GetSxiAdvisoryMsgType, bool, false, (uint8_t* type), (type))                        \
    X(SXiReplayProc, ToRePlayProc, bool, false, (), ())                                                          \
    X(SXiIRLiveProc, IRLiveProc, bool, false, (), ())                                                            \
    X(SXiIRPlayProc, IRPlayProc, bool, false, (), ())                                                            \
    X(SXiIRPauseProc, IRPauseProc, bool, false, (), ())                                                          \
    X(SXiIRPreviousProc, IRPreviousProc, bool, false, (), ())                                                    \
    X(SXiIRNextProc, IRNextProc, bool, false, (), ())                                                            \
    X(SXiIRFastForwardProc, IRFFProc, bool, false, (), ())                                                       \
    X(SXiIRFastBackwardProc, IRFRProc, bool, false, (), ())                                                      \
    X(SXiIRJumpTimeOffsetEnd, IRJumpTimeOffsetEnd, bool, false, (), ())                                          \
    X(SXiGetIRPlayState, GetIRPlayState, bool, false, (uint8_t* state), (state))                                 \
    X(SXiGetIRRecordBuffer, GetIRRecPct, bool, false, (uint8_t* percent), (percent))                             \
    X(SXiGetIRPlayBackPosition, GetIRPBPct, bool, false, (uint8_t* percent), (percent))                          \
    X(SXiGetIRCurrTrkPlayTime, GetIRCurrTrackPlayTime, bool, false, (int* seconds), (seconds))                   \
    X(SXiGetIRCurrTrkTotalTime, GetIRCurrTrackTotalTime, bool, false, (int* seconds), (seconds))                 \
    X(SXiGetIRToLiveTime, GetIRToLiveTime, bool, false, (int* seconds), (seconds))                               \
    X(SXiGetIRTipMsg, GetIRTipMsg, bool, false, (uint8_t* tip), (tip))                                           \
    X(SXiMemoSongArtistID, MemoSongArtistID, bool, false, (uint8_t kind, uint8_t* result), (kind, result))       \
    X(SXiEditSongArtistID, EditSongArtistID, bool, false, (uint8_t kind, int index, bool on), (kind, index, on)) \
    X(SXiGetSongArtistAlertState, GetSongArtistAlertState, bool, false, (uint8_t kind, int index),               \
      (kind, index))                                                                                              \
    X(SXiDeleteSongArtistID, DeleteSongArtistID, bool, false, (uint8_t kind, int index), (kind, index))          \
    X(SXiTaggingStoreProc, StoreTaggingProc, bool, false, (), ())                                                \
    X(SXiTaggingDeleteProc, DeleteTaggingProc, bool, false, (int index), (index))                                \
    X(SXiMonGameAlert, MonGameAlert, bool, false, (int league, int team, bool on), (league, team, on))           \
    X(SXiGetGameAlertState, GetGameAlertState, bool, false, (int league, int team), (league, team))              \
    X(SXiMonTrafficWeather, MonTrafficWeatherAlert, bool, false, (int city, bool on), (city, on))                \
    X(SXiGetTrafficWeatherAleatState, GetTrafficWeatherAlertState, bool, false, (int city), (city))              \
    X(SXiGetTrafficWeatherAleatJump, GetTrafficWeatherAlertJump, bool, false, (), ())                            \
    X(SXiGetTrafficWeatherAleatJumpIdx, GetTrafficWeatherAlertJumpIdx, bool, false, (int* index), (index))       \
    X(SXiTrafficWeatherJumpProc, TrafficWeatherJumpProc, bool, false, (), ())                                    \
    X(SXiGetTWPendingMode, GetTWPendingMode, uint8_t, 0, (), ())                                                 \
    X(SXiGetMaxOfAlertSeek, GetMaxOfAlertSeek, bool, false, (uint8_t kind, int* max), (kind, max))               \
    X(SXiGetTotalOfAlertSeek, GetTotalOfAlertSeek, bool, false, (uint8_t kind, int* total), (kind, total))       \
    X(SXiGetMetaDataInd, GetMetaDataInd, uint8_t, 0, (uint8_t item), (item))                                     \
    X(SXiGetAlertJumpID, GetAlertJumpID, bool, false, (uint8_t kind, int* channel, int* alert),                  \
      (kind, channel, alert))                                                                                     \
    X(SXiGetAlertJumpName, GetAlertJumpName, const char16_t*, u"0", (uint8_t kind, int index), (kind, index))    \
    X(SXiAlertJump, AlertJump, bool, false, (uint8_t kind, bool accept, int channel, int alert),                 \
      (kind, accept, channel, alert))                                                                             \
    X(SXiGetMyMusicAlertType, GetMusicAlertType, bool, false, (int index, uint8_t* type), (index, type))         \
    X(SubscripUpdatedEnterProc, SubscriptionEnterProc, bool, false, (), ())                                      \
    X(LockedKeyPadKeepLive, KeepAliveLockedPad, bool, false, (), ())                                             \
    X(SXiGetOpTipMsg, GetOpTipMsg, bool, false, (uint8_t* tip), (tip))                                           \
    X(SXiDiagnosticModeProc, DiagnosticModeProc, bool, false, (bool on), (on))                                   \
    X(SXiClearNVMProc, ClearNVMProc, bool, false, (), ())                                                        \
    X(SXiDataReset, DataResets, bool, false, (uint8_t kind), (kind))
// clang-format on

// The library's test controls, beside its entry points; the face never resolves them.
// SxmJournal(): every entry-point call so far that changes state, one line each ("SXiChanUpProc 0 -> 1"),
//   valid until the next call of a control; past 1 MiB its older half is dropped.
// SxmReset(): clears the journal and puts the module back to its first state, without touching
//   block 7 or the tag file.
// clang-format off
#define TK58_SXM_TEST_CONTROLS(X)                                                                                 \
    X(SxmJournal, const char*, nullptr, (), ())                                                                   \
    X(SxmReset, void, void(), (), ())
// clang-format on
