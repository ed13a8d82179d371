// The docking library's functions, over the simulated docked player.
#include "platform/docking/core_api.h"

#include "platform/docking/dock_control_channel.h"
#include "platform/docking/docked_player.h"

using platform::docking::DockedPlayer;

namespace {
// The first caller, whichever it is, creates the shared player. After that, the functions here
// reach the same state.
DockedPlayer& Player() {
    return DockedPlayer::Instance();
}
}  // namespace

int CoreApi_iPodDockingInitialize(platform::win::WindowHandle window, const uint32_t* messageIds,
                                  const platform::docking::IpodCallbackFunctions* callbacks) {
    // The result is kept while the control channel starts, so the channel comes up even when the
    // load fails. A later `dock` control line can then load the player again.
    const int rc = Player().Initialize(window, messageIds, callbacks);
    platform::docking::DockControlChannel::StartFromCommandLine();
    return rc;
}

// Accepts any priority and changes nothing; the player's thread keeps the priority it was started
// with.
int CoreApi_OnSetThreadPriority(int) {
    return 0;
}

int CoreApi_OniPodConnect(const uint8_t* accInfo, const uint8_t* selectedMode) {
    return Player().Connect(accInfo, selectedMode);
}

int CoreApi_OniPodDisconnect() {
    return Player().Disconnect();
}

// Answers 0 for ready and 1 for not ready, the reverse of a boolean test.
int CoreApi_IsiPodReady(uint8_t functionType) {
    return Player().IsReady(functionType);
}

// The reserved second argument is dropped here, as in the other setters that carry one.
int CoreApi_SelectControlMode(const uint8_t* selectedMode, int) {
    return Player().SelectControlMode(selectedMode);
}

// Refused until the player is ready and a list item has been selected to play, because there is no
// queue before that.
int CoreApi_DoPlayerControl(uint8_t command) {
    return Player().DoPlayerControl(command);
}

int CoreApi_DoSimpleControl(uint8_t command, uint8_t mediaType) {
    return Player().DoSimpleControl(command, mediaType);
}

int CoreApi_GetShuffleMode(uint8_t* mode) {
    return Player().GetShuffleMode(mode);
}

// The player checks the range of the value; a refused one leaves the old mode in place.
int CoreApi_SetShuffleMode(uint8_t mode, int) {
    return Player().SetShuffleMode(mode);
}

int CoreApi_GetRepeatMode(uint8_t* mode) {
    return Player().GetRepeatMode(mode);
}

int CoreApi_SetRepeatMode(uint8_t mode, int) {
    return Player().SetRepeatMode(mode);
}

int CoreApi_GetAudiobookSpeed(uint8_t* speed) {
    return Player().GetAudiobookSpeed(speed);
}

int CoreApi_SetAudiobookSpeed(uint8_t speed, int) {
    return Player().SetAudiobookSpeed(speed);
}

int CoreApi_GetCurrentPlayingTrackInfo(uint8_t* info, uint16_t* playbackCount) {
    return Player().GetCurrentPlayingTrackInfo(info, playbackCount);
}

// Unlike the mode setters, this one works before the player reports ready.
int CoreApi_SetiPodAudioVolume(uint16_t volume) {
    return Player().SetAudioVolume(volume);
}

// All or nothing: when the picture is missing or larger than size, buffer is left untouched and
// the answer is 1.
int CoreApi_GetAlbumArtDatas(uint8_t* buffer, uint32_t size) {
    return Player().GetAlbumArtDatas(buffer, size);
}

int CoreApi_SaveiTunesTagging(uint8_t source, uint8_t count) {
    return Player().SaveiTunesTagging(source, count);
}

int CoreApi_GetListItemCount(const uint8_t* list, uint16_t* count, char16_t* title) {
    return Player().GetListItemCount(list, count, title);
}

// Near the end of a list fewer records than count are filled, so the caller must go by read. A
// null alphabet is accepted.
int CoreApi_GetListItems(const uint8_t* list, uint16_t first, uint16_t count, uint8_t* const* items,
                         uint16_t* read, uint32_t* alphabet) {
    return Player().GetListItems(list, first, count, items, read, alphabet);
}

int CoreApi_SelectListItemToPlay(const uint8_t* list, uint16_t index) {
    return Player().SelectListItemToPlay(list, index);
}

// Finding nothing is still a success: the answer is 0 and found holds the no-index marker.
int CoreApi_SearchListItem(const uint8_t* list, const char16_t* text, uint16_t* found) {
    return Player().SearchListItem(list, text, found);
}

int CoreApi_PndrInitialize(platform::win::WindowHandle window, const uint8_t* messages) {
    // The control channel starts with the iPod side, which registers first.
    return Player().PndrInitialize(window, messages);
}

int CoreApi_GetPndrStationCount(uint16_t* count) {
    return Player().GetPndrStationCount(count);
}

int CoreApi_GetPndrStationOrder(uint8_t* order) {
    return Player().GetPndrStationOrder(order);
}

// Like the other Pandora calls apart from PndrInitialize, this is refused until the connected
// player is ready.
int CoreApi_SetPndrStationOrder(uint8_t order) {
    return Player().SetPndrStationOrder(order);
}

int CoreApi_GetPndrStationItems(uint16_t first, uint16_t count, uint8_t* const* stations, uint16_t* read) {
    return Player().GetPndrStationItems(first, count, stations, read);
}

int CoreApi_GetPndrPlayingTrackInfo(uint8_t* track, uint8_t* station) {
    return Player().GetPndrPlayingTrackInfo(track, station);
}

int CoreApi_DoPndrEventControl(uint8_t event, uint32_t value) {
    return Player().DoPndrEventControl(event, value);
}

int CoreApi_PndrCreateNewStation(uint8_t kind) {
    return Player().PndrCreateNewStation(kind);
}

int CoreApi_GetPndrAlbumArtDatas(uint8_t* buffer, uint32_t* length) {
    return Player().GetPndrAlbumArtDatas(buffer, length);
}

namespace platform::docking {

// One instance, built on first use and handed out by reference. It has no data members of its own,
// so sharing it between threads adds no state to guard.
DockingCalls& LibraryCalls() {
    static DockingCalls calls;
    return calls;
}

// Defined here, though declared in dock_control_channel.h, because the answer comes from the same
// player as the library calls.
bool DockPresent() {
    return Player().Present();
}

}  // namespace platform::docking
