// The floor idle_run.py compares the program with: a process whose one thread only sleeps 10 ms in a
// loop, the same way the program's periodic threads sleep. It runs until it is ended by a signal.
#include <chrono>
#include <thread>

int main() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
