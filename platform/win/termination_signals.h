#pragma once
// SIGINT and SIGTERM close the main window the same way as its destruction: the handler only wakes
// the message loop (async-signal-safe), and the loop destroys the main window on the main thread, so
// WM_DESTROY runs the program's normal shutdown. Without a main window the loop ends with exit code
// 0. A second signal that arrives before the loop took the first ends the process the default way,
// so a program stuck outside its loop can still be interrupted.
#include "platform/os/types.h"

namespace platform::win {

// Installs the handlers for SIGINT and SIGTERM. FALSE when they cannot be installed.
BOOL InstallTerminationSignals();
// Restores the actions that were in force before InstallTerminationSignals.
void RemoveTerminationSignals();

}  // namespace platform::win
