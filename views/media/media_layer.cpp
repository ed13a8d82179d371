/*
 * Passes the media view's calls on to the playback library's free functions, nearly one for one.
 * Start has to come first in a session: it hands over the file filters, the notify window and the
 * two callbacks through which the library reports back to the view. Texts come back as library
 * pointers and are copied into strings, with null turned into an empty string, so callers never
 * handle a library pointer.
 */
#include "views/media/media_layer.h"

#include "platform/media/media_library.h"
#include "views/media/media_view_callbacks.h"

namespace {

// The null entry ends each list; the setters receive only a pointer and no count.
constexpr const char16_t* kAudioFilter[] = {u"mp3", u"wma", nullptr};
constexpr const char16_t* kVideoFilter[] = {u"mp4", u"3gp", u"avi", u"m4v", u"mpg", nullptr};

// Building a string from a null pointer is undefined, so null is caught here.
std::u16string Text(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

void ProgramMediaLayer::Start(platform::win::WindowHandle window, int machineMode, const char16_t* root) {
    SetAudioFileFilter(kAudioFilter);
    SetVideoFileFilter(kVideoFilter);
    SetMediaMessageNotifyWindow(window);
    SetMediaFileCallbackMessageReceiveFunc(&MediaMessageReceived);
    SetMediaFileCallbackOverlayDisplayFunc(&MediaOverlayAsked);
    MediaCtrlSaveMachineMode(machineMode);
    // Comes last, so that whatever the check sets off finds the filters, window and callbacks in
    // place.
    CheckSelectDeviceIsValid(root);
}

BOOL ProgramMediaLayer::ChangeMode(int video) {
    return ChangeMediaControlMode(video);
}
int ProgramMediaLayer::CurrentMode() {
    return GetCurrentMediaControlMode();
}
BOOL ProgramMediaLayer::Exit(int mode) {
    return ExitMediaControlMode(mode);
}
// MediaView::ViewExit calls this with 1 just before Exit(1) when it leaves in the idle state with
// front source 1.
BOOL ProgramMediaLayer::SetNeedQuitLoading(int on) {
    return SetNeedQuitLoadingMode(on);
}
// The view uses command 3 to stop, 9 to set the volume value in a, and 10 to show or hide the
// video by a.
BOOL ProgramMediaLayer::Command(uint8_t command, uint32_t a, int32_t b) {
    return MediaControlCommand(command, a, b);
}
BOOL ProgramMediaLayer::IsRoot() {
    return IsRootDirectory();
}
std::u16string ProgramMediaLayer::DirectoryName() {
    return Text(GetCurrentDirectoryName());
}
uint32_t ProgramMediaLayer::ChildDirectoryCount() {
    return GetCurrentDirectoryChildDirectoryCount();
}
std::u16string ProgramMediaLayer::ChildDirectoryName(uint32_t index) {
    return Text(GetCurrentDirectoryChildDirectoryName(index));
}
uint32_t ProgramMediaLayer::FileCount(int kind) {
    return GetCurrentDirectoryFileCount(kind);
}
std::u16string ProgramMediaLayer::FileName(uint32_t index) {
    return Text(GetCurrentDirectoryFileName(index));
}
BOOL ProgramMediaLayer::EnterChild(uint32_t index) {
    return EnterChildDirectory(index);
}
BOOL ProgramMediaLayer::Parent() {
    return ReturnParentDirectory();
}
BOOL ProgramMediaLayer::Root() {
    return ReturnRootBrowseDirectory();
}
BOOL ProgramMediaLayer::PlayFolder() {
    return ReturnCurrentPlayDirectory();
}
std::u16string ProgramMediaLayer::PlayFolderFileName(uint32_t index) {
    return Text(GetCurrentPlayDirectoryFileName(index));
}
uint32_t ProgramMediaLayer::PlayIndex() {
    return GetMediaFileCurrentPlayFileIndex();
}
std::u16string ProgramMediaLayer::Id3Text(uint8_t field) {
    // The record must be checked before its texts are read. A missing record and a missing text
    // both give an empty string, so the caller cannot tell them apart.
    const _MP3ID3INFO* info = GetMediaFileCurrentDirectoryID3Info(nullptr);
    if (!info) return {};
    // The record holds three texts; a field past them has none.
    const char16_t* const texts[] = {info->title, info->artist, info->album};
    return field < 3 ? Text(texts[field]) : std::u16string();
}
uint32_t ProgramMediaLayer::Duration() {
    return GetCurrentMediaFileDuration();
}
int ProgramMediaLayer::PlayState() {
    return GetCurrentMediaFilePlayState();
}
int ProgramMediaLayer::RepeatMode() {
    return GetMediaFileRepeatMode();
}
BOOL ProgramMediaLayer::SetRepeatMode(int mode) {
    return SetMediaFileRepeatMode(mode);
}
int ProgramMediaLayer::RandomMode() {
    return GetMediaFileRandomMode();
}
BOOL ProgramMediaLayer::SetRandomMode(int mode) {
    return SetMediaFileRandomMode(mode);
}
BOOL ProgramMediaLayer::HasAudioFiles() {
    return GetIsAudioFileExitValue();
}
BOOL ProgramMediaLayer::HasVideoFiles() {
    return GetIsVideoFileExitValue();
}
