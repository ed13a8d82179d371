#pragma once
// MediaLayer: the media playback library as the media view sees it. ProgramMediaLayer calls the
// library (libMediaControl.so); tests put a fake in its place.
#include <cstdint>
#include <string>

#include "platform/os/types.h"
#include "platform/win/win_types.h"

class MediaLayer {
public:
    virtual ~MediaLayer() = default;
    // Filters, notify window, callbacks, machine mode and the device check of root.
    virtual void Start(platform::win::WindowHandle window, int machineMode, const char16_t* root) = 0;
    virtual BOOL ChangeMode(int video) = 0;
    virtual int CurrentMode() = 0;
    virtual BOOL Exit(int mode) = 0;
    virtual BOOL SetNeedQuitLoading(int on) = 0;
    virtual BOOL Command(uint8_t command, uint32_t a, int32_t b) = 0;

    virtual BOOL IsRoot() = 0;
    virtual std::u16string DirectoryName() = 0;
    virtual uint32_t ChildDirectoryCount() = 0;
    // Empty when there is none.
    virtual std::u16string ChildDirectoryName(uint32_t index) = 0;
    virtual uint32_t FileCount(int kind) = 0;
    virtual std::u16string FileName(uint32_t index) = 0;
    virtual BOOL EnterChild(uint32_t index) = 0;
    virtual BOOL Parent() = 0;
    virtual BOOL Root() = 0;
    virtual BOOL PlayFolder() = 0;
    virtual std::u16string PlayFolderFileName(uint32_t index) = 0;
    virtual uint32_t PlayIndex() = 0;  // 65535 outside the folder shown
    // Text 0, 1 or 2 of the current file's tags; empty for any other field or without tags.
    virtual std::u16string Id3Text(uint8_t field) = 0;

    virtual uint32_t Duration() = 0;
    virtual int PlayState() = 0;
    virtual int RepeatMode() = 0;
    virtual BOOL SetRepeatMode(int mode) = 0;
    virtual int RandomMode() = 0;
    virtual BOOL SetRandomMode(int mode) = 0;
    virtual BOOL HasAudioFiles() = 0;
    virtual BOOL HasVideoFiles() = 0;
};

class ProgramMediaLayer : public MediaLayer {
public:
    void Start(platform::win::WindowHandle window, int machineMode, const char16_t* root) override;
    BOOL ChangeMode(int video) override;
    int CurrentMode() override;
    BOOL Exit(int mode) override;
    BOOL SetNeedQuitLoading(int on) override;
    BOOL Command(uint8_t command, uint32_t a, int32_t b) override;
    BOOL IsRoot() override;
    std::u16string DirectoryName() override;
    uint32_t ChildDirectoryCount() override;
    std::u16string ChildDirectoryName(uint32_t index) override;
    uint32_t FileCount(int kind) override;
    std::u16string FileName(uint32_t index) override;
    BOOL EnterChild(uint32_t index) override;
    BOOL Parent() override;
    BOOL Root() override;
    BOOL PlayFolder() override;
    std::u16string PlayFolderFileName(uint32_t index) override;
    uint32_t PlayIndex() override;
    std::u16string Id3Text(uint8_t field) override;
    uint32_t Duration() override;
    int PlayState() override;
    int RepeatMode() override;
    BOOL SetRepeatMode(int mode) override;
    int RandomMode() override;
    BOOL SetRandomMode(int mode) override;
    BOOL HasAudioFiles() override;
    BOOL HasVideoFiles() override;
};
