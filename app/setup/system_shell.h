#pragma once
// The system shell that a service unit may leave the program for: the device file
// "\Windows\explorer.exe" (an absolute device path, never a search), opened once, its SHA-256 compared
// with "\FlashDisk\TK58\system.ini" [Service] ShellSha256 and run from that same descriptor, with no
// arguments. Without a listed digest, or when the file is not the listed one, nothing starts.
#include <memory>

#include "platform/process/child_process.h"

inline constexpr char16_t kShellPath[] = u"\\Windows\\explorer.exe";

// The started shell, or null when it was not started.
std::unique_ptr<platform::process::ChildProcess> StartSystemShell();
