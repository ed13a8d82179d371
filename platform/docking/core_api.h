#pragma once
// The docking library's functions. Every one answers 0 on success. Records are passed in their byte
// form (docking_records.h). The library is thread-safe; it reports to the program only by posting the
// window messages registered with CoreApi_iPodDockingInitialize and through the callback record.
#include <cstdint>

#include "platform/docking/docking_records.h"
#include "platform/win/win_types.h"

int CoreApi_iPodDockingInitialize(platform::win::WindowHandle window, const uint32_t* messageIds /* 8 */,
                                  const platform::docking::IpodCallbackFunctions* callbacks);
int CoreApi_OnSetThreadPriority(int priority);
int CoreApi_OniPodConnect(const uint8_t* accInfo /* 420 */, const uint8_t* selectedMode /* 4 */);
int CoreApi_OniPodDisconnect();
int CoreApi_IsiPodReady(uint8_t functionType);
int CoreApi_SelectControlMode(const uint8_t* selectedMode, int reserved);
int CoreApi_DoPlayerControl(uint8_t command);
int CoreApi_DoSimpleControl(uint8_t command, uint8_t mediaType);
int CoreApi_GetShuffleMode(uint8_t* mode);
int CoreApi_SetShuffleMode(uint8_t mode, int reserved);
int CoreApi_GetRepeatMode(uint8_t* mode);
int CoreApi_SetRepeatMode(uint8_t mode, int reserved);
int CoreApi_GetAudiobookSpeed(uint8_t* speed);
int CoreApi_SetAudiobookSpeed(uint8_t speed, int reserved);
int CoreApi_GetCurrentPlayingTrackInfo(uint8_t* info /* 254 */, uint16_t* playbackCount);
int CoreApi_SetiPodAudioVolume(uint16_t volume);
// Fills buffer with the artwork's 32-bit pixels (blue, green, red, unused; rows top-down); refused
// when they do not fit size.
int CoreApi_GetAlbumArtDatas(uint8_t* buffer, uint32_t size);
int CoreApi_SaveiTunesTagging(uint8_t source, uint8_t count);
// title: 31 characters or null.
int CoreApi_GetListItemCount(const uint8_t* list /* 8 */, uint16_t* count, char16_t* title);
// items: count buffers of 190 bytes; read is how many were filled.
int CoreApi_GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                         uint16_t* read, uint32_t* alphabet);
int CoreApi_SelectListItemToPlay(const uint8_t* list, uint16_t index);
int CoreApi_SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found);

// The Pandora side. messages: _WM_PNDR_MESSAGES (32 bytes); stations: count buffers of 72 bytes, read
// is how many were filled; track: 204 bytes; station: 72 bytes.
int CoreApi_PndrInitialize(platform::win::WindowHandle window, const uint8_t* messages);
int CoreApi_GetPndrStationCount(uint16_t* count);
int CoreApi_GetPndrStationOrder(uint8_t* order);
int CoreApi_SetPndrStationOrder(uint8_t order);
int CoreApi_GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read);
int CoreApi_GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station);
int CoreApi_DoPndrEventControl(uint8_t event, uint32_t value);
int CoreApi_PndrCreateNewStation(uint8_t kind);
// Writes at most 160000 bytes (200 x 200 pixels of 4 bytes) into buffer; length is what the player
// reports, which the caller must not trust beyond its buffer.
int CoreApi_GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length);

namespace platform::docking {

// The docking library as its users see it, so that a test can put a fake in its place. The default
// instance forwards to the CoreApi_ functions.
class DockingCalls {
public:
    virtual ~DockingCalls() = default;
    virtual int Initialize(win::WindowHandle w, const uint32_t* ids, const IpodCallbackFunctions* c) {
        return CoreApi_iPodDockingInitialize(w, ids, c);
    }
    virtual int SetThreadPriority(int p) { return CoreApi_OnSetThreadPriority(p); }
    virtual int Connect(const uint8_t* acc, const uint8_t* mode) { return CoreApi_OniPodConnect(acc, mode); }
    virtual int Disconnect() { return CoreApi_OniPodDisconnect(); }
    virtual int IsReady(uint8_t functionType) { return CoreApi_IsiPodReady(functionType); }
    virtual int SelectControlMode(const uint8_t* mode) { return CoreApi_SelectControlMode(mode, 0); }
    virtual int DoPlayerControl(uint8_t c) { return CoreApi_DoPlayerControl(c); }
    virtual int DoSimpleControl(uint8_t c, uint8_t m) { return CoreApi_DoSimpleControl(c, m); }
    virtual int GetShuffleMode(uint8_t* m) { return CoreApi_GetShuffleMode(m); }
    virtual int SetShuffleMode(uint8_t m) { return CoreApi_SetShuffleMode(m, 0); }
    virtual int GetRepeatMode(uint8_t* m) { return CoreApi_GetRepeatMode(m); }
    virtual int SetRepeatMode(uint8_t m) { return CoreApi_SetRepeatMode(m, 0); }
    virtual int GetAudiobookSpeed(uint8_t* s) { return CoreApi_GetAudiobookSpeed(s); }
    virtual int SetAudiobookSpeed(uint8_t s) { return CoreApi_SetAudiobookSpeed(s, 0); }
    virtual int GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* count) {
        return CoreApi_GetCurrentPlayingTrackInfo(info, count);
    }
    virtual int SetAudioVolume(uint16_t v) { return CoreApi_SetiPodAudioVolume(v); }
    virtual int GetAlbumArtDatas(uint8_t* b, uint32_t size) { return CoreApi_GetAlbumArtDatas(b, size); }
    virtual int SaveiTunesTagging(uint8_t source, uint8_t n) { return CoreApi_SaveiTunesTagging(source, n); }
    virtual int GetListItemCount(const uint8_t* list, uint16_t* count, char16_t* title) {
        return CoreApi_GetListItemCount(list, count, title);
    }
    virtual int GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                             uint16_t* read, uint32_t* alphabet) {
        return CoreApi_GetListItems(list, first, count, items, read, alphabet);
    }
    virtual int SelectListItemToPlay(const uint8_t* list, uint16_t index) {
        return CoreApi_SelectListItemToPlay(list, index);
    }
    virtual int SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found) {
        return CoreApi_SearchListItem(list, text, found);
    }
    virtual int PndrInitialize(win::WindowHandle w, const uint8_t* messages) {
        return CoreApi_PndrInitialize(w, messages);
    }
    virtual int GetPndrStationCount(uint16_t* count) { return CoreApi_GetPndrStationCount(count); }
    virtual int GetPndrStationOrder(uint8_t* order) { return CoreApi_GetPndrStationOrder(order); }
    virtual int SetPndrStationOrder(uint8_t order) { return CoreApi_SetPndrStationOrder(order); }
    virtual int GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read) {
        return CoreApi_GetPndrStationItems(first, count, stations, read);
    }
    virtual int GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station) {
        return CoreApi_GetPndrPlayingTrackInfo(track, station);
    }
    virtual int DoPndrEventControl(uint8_t event, uint32_t value) { return CoreApi_DoPndrEventControl(event, value); }
    virtual int PndrCreateNewStation(uint8_t kind) { return CoreApi_PndrCreateNewStation(kind); }
    virtual int GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) {
        return CoreApi_GetPndrAlbumArtDatas(buffer, length);
    }
};

// The forwarder to the library.
DockingCalls& LibraryCalls();

}  // namespace platform::docking
