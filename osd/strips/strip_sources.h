#pragma once
// What the strips and panels read from the views and players that own it: the video window (video
// off, picture values), the disc and media views (times, counters, video information texts) and the
// docked player. Each entry is empty until its unit fills it, and an empty entry answers "absent":
// times 0, counter 0, no text, the manager's own picture values.
#include <cstdint>
#include <string>

#include "platform/os/types.h"

// The picture values of the video window.
enum class PictureValue : uint8_t { kBacklight, kBrightness, kContrast, kColour };

struct StripSources {
    // The video window.
    BOOL (*isVideoOff)() = nullptr;
    int32_t (*getPicture)(PictureValue which) = nullptr;
    void (*setPicture)(PictureValue which, int32_t value) = nullptr;
    // The disc view: file number (from 0) and total, a video information item.
    uint32_t (*discFileNo)() = nullptr;
    uint32_t (*discFileTotal)() = nullptr;
    std::u16string (*discVideoInfo)(unsigned item) = nullptr;
    // The media view: times in seconds, file index (from 1) and count, a video information item.
    uint32_t (*mediaPlayTime)() = nullptr;
    uint32_t (*mediaTotalTime)() = nullptr;
    uint32_t (*mediaFileIndex)() = nullptr;
    uint32_t (*mediaFileCount)() = nullptr;
    std::u16string (*mediaVideoInfo)(unsigned item) = nullptr;
    // The docked player: play state (1 plays), times in seconds, the "index / total" text.
    uint32_t (*iPodPlayState)() = nullptr;
    uint32_t (*iPodCurrTime)() = nullptr;
    uint32_t (*iPodTotalTime)() = nullptr;
    std::u16string (*iPodPlayingInfo)() = nullptr;
};

const StripSources& CurrentStripSources();
// Puts sources in place of the program's (tests install fakes); null brings the program's back.
void InstallStripSources(const StripSources* sources);
