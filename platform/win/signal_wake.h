#pragma once
// The bridge from a signal handler to the message loop: the handler notes the signal and writes an
// eventfd (both async-signal-safe); the loop watches the fd and takes the note on the main thread.
namespace platform::win {

class SignalWake {
public:
    // The fd the loop polls; made on the first call (before any handler is installed). -1 if it
    // cannot be made.
    static int Fd();
    // From a signal handler. Answers false when an earlier signal is still untaken.
    static bool Notify();
    // From the loop: true when a signal came since the last call.
    static bool Take();
};

}  // namespace platform::win
