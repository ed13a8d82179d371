/*
 * Starts the simulator with its standard output on a pipe, reads the pseudo-terminal path from
 * that pipe, and stops the process again in the destructor. The constructor blocks until the path
 * arrives, the child closes its output or the timeout passes, so callers check Ok() before using
 * Pty(). Control() is independent of the pipe: each call opens its own connection to the control
 * socket, sends one line and collects the reply.
 */
#pragma once
// Test and bench helper: the simulated MCU (sim/mcu/sim_mcu.py) as a child process on a
// pseudo-terminal, with its control socket. The simulator prints "pty /dev/pts/N" once it serves;
// commands go to the control socket one line at a time ("key 20 1", "frames", "clear").
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class SimMcuProcess {
public:
    // script: path of sim_mcu.py; control: path of the control socket to create.
    SimMcuProcess(const std::string& script, const std::string& control, int timeoutMs = 10000)
        : m_control(control) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate must be made before the two closes, which then drop the pipe ends the
        // child no longer needs.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        // With -u Python does not buffer its output, so the pty line reaches the pipe at once.
        std::vector<std::string> args = {"python3", "-u", script, "--control", control, "--quiet"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change until the spawn has
        // returned.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held a write end, ReadPty would never see end of file if the child died
        // early.
        close(out[1]);
        m_out = out[0];
        if (m_pid > 0) m_pty = ReadPty(timeoutMs);
    }

    ~SimMcuProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Waits up to 500 times 10 ms, about 5 seconds, for a normal exit. waitpid returns 0
            // only while the child is still running.
            for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // If the loop has already reaped the child, this returns -1 rather than 0 and the
            // SIGKILL is skipped.
            if (waitpid(m_pid, &status, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
        }
        if (m_out >= 0) close(m_out);
    }
    // The object owns a process and a descriptor; a copy would stop and close them twice.
    SimMcuProcess(const SimMcuProcess&) = delete;
    SimMcuProcess& operator=(const SimMcuProcess&) = delete;

    bool Ok() const { return !m_pty.empty(); }
    const std::string& Pty() const { return m_pty; }

    // One control command; its reply up to and including the "ok ..." or "error ..." line, or "" on
    // a failure to talk to the simulator.
    std::string Control(const std::string& line, int timeoutMs = 5000) const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return "";
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr is zeroed and its last byte is left alone, so the path stays terminated.
        std::strncpy(addr.sun_path, m_control.c_str(), sizeof addr.sun_path - 1);
        std::string reply;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const std::string text = line + "\n";
            // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE
            // that would end the test program.
            if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
                while (!Complete(reply) && std::chrono::steady_clock::now() < deadline) {
                    pollfd p{fd, POLLIN, 0};
                    // Short waits of 50 ms let the loop check the deadline again.
                    if (poll(&p, 1, 50) <= 0) continue;
                    char buf[4096];
                    const ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    reply.append(buf, static_cast<size_t>(n));
                }
            }
        }
        close(fd);
        return Complete(reply) ? reply : "";
    }

private:
    static bool Complete(const std::string& reply) {
        if (reply.empty() || reply.back() != '\n') return false;
        // Starts the search before the final newline to find where the last line begins. For
        // "a\nok 1\n" it finds index 1, so the last line is "ok 1\n".
        const size_t start = reply.rfind('\n', reply.size() - 2);
        const std::string last = reply.substr(start == std::string::npos ? 0 : start + 1);
        return last.rfind("ok", 0) == 0 || last.rfind("error", 0) == 0;
    }

    std::string ReadPty(int timeoutMs) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // Output may arrive in pieces, so the whole text is searched again after each read.
            // For "pty /dev/pts/3\n" at is 0 and end is 14, giving the 10 characters of the path.
            const size_t at = text.find("pty ");
            const size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos) return text.substr(at + 4, end - at - 4);
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        return "";
    }

    std::string m_control;
    // These defaults make the destructor do nothing when the pipe could not be created.
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pty;
};
