#pragma once
// The media playback library (libMediaControl.so): its exported functions by name. Everything is
// called on the program's main thread. Notifications go to the window given to
// SetMediaMessageNotifyWindow as message 0x8086 (code in the low byte of wParam, parameter in lParam);
// message 0x8085 asks the window to call MediaHandleGraphEvent, and 0x8087 to call
// MediaControlCommand(12, 0, 0). README.md lists the codes.
//
// Returned texts point into the library and stay valid until the next call of the same function.
#include <cstdint>

#include "platform/os/types.h"
#include "platform/win/win_types.h"

// The tags of the current file: the first three members are the title, artist and album texts.
struct _MP3ID3INFO {
    const char16_t* title;
    const char16_t* artist;
    const char16_t* album;
    uint32_t duration;  // seconds, 0 when not known yet
};

using MediaMessageCallback = void (*)(uint8_t code, uint32_t param);
using MediaOverlayCallback = BOOL (*)();

extern "C" {
BOOL SetMediaMessageNotifyWindow(platform::win::WindowHandle window);
BOOL SetMediaFileCallbackMessageReceiveFunc(MediaMessageCallback callback);
BOOL SetMediaFileCallbackOverlayDisplayFunc(MediaOverlayCallback callback);
// Lists of extensions without the dot, ended by a null pointer.
BOOL SetAudioFileFilter(const char16_t* const* extensions);
BOOL SetVideoFileFilter(const char16_t* const* extensions);
BOOL MediaCtrlSaveMachineMode(int mode);
// The root folder of the medium ("\SDMMC\"); reads it and notifies 0. 0 when it does not exist.
BOOL CheckSelectDeviceIsValid(const char16_t* root);
BOOL ChangeMediaControlMode(int mode);  // 0 audio, 1 video
int GetCurrentMediaControlMode();
BOOL ExitMediaControlMode(int mode);
BOOL SetNeedQuitLoadingMode(int on);
BOOL MediaControlCommand(uint8_t command, uint32_t a, int32_t b);
BOOL MediaHandleGraphEvent();

BOOL IsRootDirectory();
const char16_t* GetCurrentDirectoryName();
uint32_t GetCurrentDirectoryChildDirectoryCount();
const char16_t* GetCurrentDirectoryChildDirectoryName(uint32_t index);
uint32_t GetCurrentDirectoryFileCount(int kind);
const char16_t* GetCurrentDirectoryFileName(uint32_t index);
BOOL EnterChildDirectory(uint32_t index);
BOOL ReturnParentDirectory();
BOOL ReturnRootBrowseDirectory();
BOOL ReturnCurrentPlayDirectory();
const char16_t* GetCurrentPlayDirectoryFileName(uint32_t index);
uint32_t GetMediaFileCurrentPlayFileIndex();
const _MP3ID3INFO* GetMediaFileCurrentDirectoryID3Info(void* reserved);

uint32_t GetCurrentMediaFileDuration();
int GetCurrentMediaFilePlayState();
int GetMediaFileRepeatMode();
BOOL SetMediaFileRepeatMode(int mode);
int GetMediaFileRandomMode();
BOOL SetMediaFileRandomMode(int mode);
BOOL GetIsAudioFileExitValue();
BOOL GetIsVideoFileExitValue();
}

namespace platform::media {
class MediaEngine;
// The library's one engine (tests drive it directly and give it their own sink).
MediaEngine& LibraryEngine();
}  // namespace platform::media
