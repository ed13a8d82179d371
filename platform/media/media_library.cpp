/*
 * Exports the one media engine as plain functions, turning bool into BOOL, device paths into host
 * paths and engine strings into pointers the caller can read. SetMediaMessageNotifyWindow connects
 * the engine to a window: notifications, wake requests and a periodic tick are all posted there,
 * and the program answers the last two by calling back in. Returned texts and the tag record live
 * in static storage that later calls overwrite, so callers copy what they want to keep.
 */
#include "platform/media/media_library.h"

#include <string>

#include "platform/ini/ini_file.h"
#include "platform/media/media_engine.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "platform/win/window.h"

using platform::media::MediaEngine;

namespace {

constexpr uint32_t kMsgGraphEvent = 0x8085;
constexpr uint32_t kMsgNotify = 0x8086;
constexpr uint32_t kMsgCommand = 0x8087;
constexpr uint32_t kPeriodMs = 250;
constexpr uintptr_t kTimerId = 0x8087;
constexpr const char16_t* kDebugIni = u"\\FlashDisk\\TK58\\debug.ini";

platform::win::WindowHandle g_window = nullptr;
uintptr_t g_timer = 0;
std::u16string g_text;
std::u16string g_id3[3];
_MP3ID3INFO g_id3Record{};

std::u16string Setting(const char16_t* key, const char16_t* fallback) {
    char16_t buffer[256] = {};
    platform::ini::ReadPrivateString(u"Media", key, fallback, buffer, 256, kDebugIni);
    return buffer;
}

// One buffer serves all the name getters, so a call to any of them replaces the text returned
// before; two names cannot be held at once without copying.
const char16_t* Text(std::u16string text) {
    g_text = std::move(text);
    return g_text.c_str();
}

// Takes at most 64 entries up to the null pointer; a null list gives an empty filter.
std::vector<std::string> Extensions(const char16_t* const* list) {
    std::vector<std::string> out;
    for (unsigned i = 0; list && list[i] && i < 64; ++i) out.push_back(platform::os::ToUtf8(list[i]));
    return out;
}

// Posts command 12 instead of calling the engine, so the periodic step runs when the window
// handles the message.
void OnTimer(platform::win::WindowHandle, uint32_t, uintptr_t, uint32_t) {
    if (g_window) platform::win::PostMessage(g_window, kMsgCommand, 12, 0);
}

}  // namespace

namespace platform::media {
MediaEngine& LibraryEngine() {
    // Built on the first call and kept until the program ends, so the exports and direct users
    // share the same state.
    static MediaEngine engine;
    return engine;
}
}  // namespace platform::media

namespace {
MediaEngine& Engine() {
    return platform::media::LibraryEngine();
}
}  // namespace

BOOL SetMediaMessageNotifyWindow(platform::win::WindowHandle window) {
    g_window = window;
    Engine().SetAudioSink(platform::os::ToUtf8(Setting(u"AudioSink", u"autoaudiosink")));
    Engine().SetVideoSink(platform::os::ToUtf8(Setting(u"VideoSink", u"fakesink")));
    // A null window disconnects: the empty sink drops further notifications, and the timer is
    // killed and zeroed so that a later window starts a new one.
    if (!window) {
        Engine().SetSink({});
        if (g_timer) platform::win::KillTimer(nullptr, g_timer);
        g_timer = 0;
        return 1;
    }
    platform::media::MediaSink sink;
    sink.notify = [window](uint8_t code, uint32_t param) {
        platform::win::PostMessage(window, kMsgNotify, code, static_cast<platform::win::LParam>(param));
    };
    // May be called from a player thread, so it does nothing but post; the events are taken when
    // the window calls MediaHandleGraphEvent.
    sink.wake = [window] { platform::win::PostMessage(window, kMsgGraphEvent, 0, 0); };
    Engine().SetSink(std::move(sink));
    // Changing windows keeps the running timer, because OnTimer reads g_window at each tick. The
    // sink holds its own copy of the window and is replaced above.
    if (!g_timer) g_timer = platform::win::SetTimer(nullptr, kTimerId, kPeriodMs, &OnTimer);
    return 1;
}

BOOL SetMediaFileCallbackMessageReceiveFunc(MediaMessageCallback callback) {
    Engine().SetMessageCallback(callback);
    return 1;
}

BOOL SetMediaFileCallbackOverlayDisplayFunc(MediaOverlayCallback callback) {
    Engine().SetOverlayCallback(callback);
    return 1;
}

BOOL SetAudioFileFilter(const char16_t* const* extensions) {
    Engine().SetFilter(false, Extensions(extensions));
    return 1;
}

BOOL SetVideoFileFilter(const char16_t* const* extensions) {
    Engine().SetFilter(true, Extensions(extensions));
    return 1;
}

BOOL MediaCtrlSaveMachineMode(int mode) {
    Engine().SetMachineMode(mode);
    return 1;
}

BOOL CheckSelectDeviceIsValid(const char16_t* root) {
    if (!root) return 0;
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(root));
    // A path that does not resolve is still passed on, as an empty one, so playback stops and the
    // old play list is dropped. A null root returns earlier and changes nothing.
    return Engine().SelectDevice(host ? *host : std::string()) ? 1 : 0;
}

BOOL ChangeMediaControlMode(int mode) {
    return Engine().ChangeMode(mode != 0) ? 1 : 0;
}

int GetCurrentMediaControlMode() {
    return Engine().VideoMode() ? 1 : 0;
}

BOOL ExitMediaControlMode(int mode) {
    Engine().Exit(mode);
    return 1;
}

BOOL SetNeedQuitLoadingMode(int on) {
    Engine().SetQuitLoading(on != 0);
    return 1;
}

BOOL MediaControlCommand(uint8_t command, uint32_t a, int32_t b) {
    return Engine().Command(command, a, b) ? 1 : 0;
}

BOOL MediaHandleGraphEvent() {
    Engine().HandleGraphEvent();
    return 1;
}

BOOL IsRootDirectory() {
    return Engine().Browser().IsRoot() ? 1 : 0;
}

const char16_t* GetCurrentDirectoryName() {
    return Text(Engine().Browser().CurrentName());
}

uint32_t GetCurrentDirectoryChildDirectoryCount() {
    return static_cast<uint32_t>(Engine().Browser().Dirs().size());
}

const char16_t* GetCurrentDirectoryChildDirectoryName(uint32_t index) {
    const auto& dirs = Engine().Browser().Dirs();
    return index < dirs.size() ? Text(dirs[index].name) : nullptr;
}

uint32_t GetCurrentDirectoryFileCount(int kind) {
    return Engine().FileCount(kind);
}

const char16_t* GetCurrentDirectoryFileName(uint32_t index) {
    const auto& files = Engine().Browser().Files();
    return index < files.size() ? Text(files[index].name) : nullptr;
}

BOOL EnterChildDirectory(uint32_t index) {
    return Engine().Browser().EnterChild(index) ? 1 : 0;
}

BOOL ReturnParentDirectory() {
    return Engine().Browser().Parent() ? 1 : 0;
}

BOOL ReturnRootBrowseDirectory() {
    Engine().Browser().GoRoot();
    // GoRoot gives no result, so the answer is whether a root is set.
    return Engine().Browser().HasRoot() ? 1 : 0;
}

BOOL ReturnCurrentPlayDirectory() {
    return Engine().ReturnToPlayFolder() ? 1 : 0;
}

// Indexes the play list, not the folder shown, so the names hold while the user browses elsewhere.
const char16_t* GetCurrentPlayDirectoryFileName(uint32_t index) {
    const auto& list = Engine().PlayList();
    return index < list.size() ? Text(list[index].name) : nullptr;
}

uint32_t GetMediaFileCurrentPlayFileIndex() {
    return Engine().PlayIndex();
}

// Gives null while there is no play list. The texts are copied to g_id3 because the record only
// points at them; the next call overwrites both. The duration is read afresh, so asking again
// later can turn a 0 into the real length.
const _MP3ID3INFO* GetMediaFileCurrentDirectoryID3Info(void*) {
    if (Engine().PlayList().empty()) return nullptr;
    const auto& tags = Engine().Tags();
    g_id3[0] = tags.title;
    g_id3[1] = tags.artist;
    g_id3[2] = tags.album;
    g_id3Record = {g_id3[0].c_str(), g_id3[1].c_str(), g_id3[2].c_str(), Engine().Duration()};
    return &g_id3Record;
}

uint32_t GetCurrentMediaFileDuration() {
    return Engine().Duration();
}

int GetCurrentMediaFilePlayState() {
    return Engine().PlayState();
}

int GetMediaFileRepeatMode() {
    return Engine().RepeatMode();
}

BOOL SetMediaFileRepeatMode(int mode) {
    Engine().SetRepeatMode(mode);
    // The engine ignores a mode out of range, so reading it back shows whether it was taken:
    // asking for 5 leaves the old mode and returns 0.
    return Engine().RepeatMode() == mode ? 1 : 0;
}

int GetMediaFileRandomMode() {
    return Engine().RandomMode();
}

BOOL SetMediaFileRandomMode(int mode) {
    Engine().SetRandomMode(mode);
    return Engine().RandomMode() == mode ? 1 : 0;
}

// Tells whether the tree below the root holds an audio file, whatever folder or kind is shown. The
// search visits at most 4096 folders, so on a larger tree 0 means none was found within that
// limit.
BOOL GetIsAudioFileExitValue() {
    return Engine().HasAudioFiles() ? 1 : 0;
}

BOOL GetIsVideoFileExitValue() {
    return Engine().HasVideoFiles() ? 1 : 0;
}
