#pragma once
// The navigation program as NaviView drives it: a program on the card that may run only when it is
// allowed (its digest listed), started as our child, watched, with its windows on its own channel.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/win/win_types.h"

class NaviProgram {
public:
    virtual ~NaviProgram() = default;
    // The file exists and may run (not a link, a regular file below the root, a listed digest).
    virtual bool IsAllowed(std::u16string_view path) = 0;
    // Starts it from the very file that was checked; false when refused or failed. ended runs once,
    // on the watcher's thread, when the program ends.
    virtual bool Start(std::u16string_view path, std::function<void()> ended) = 0;
    virtual bool Running() const = 0;
    // A window the program announced: the one titled so, or any of its windows for an empty title.
    virtual platform::win::WindowHandle FindWindow(std::u16string_view title) = 0;
    // 1 in front ... 7 behind.
    virtual void SetPriority(int level) = 0;
    virtual int Priority() const = 0;
    // After the end: the watcher and the channel stop and the process is forgotten (main thread).
    virtual void Release() = 0;
};

// The program as a child process of platform/process (the real one).
std::unique_ptr<NaviProgram> MakeChildNaviProgram();
