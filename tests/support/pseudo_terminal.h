#pragma once
// Test helper: a pseudo-terminal whose slave stands in for a serial device of the head unit. The
// master stays open for the helper's lifetime so that the slave can be opened and re-opened; the test
// plays the peer on the master side.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class PseudoTerminal {
public:
    // nonBlocking: the master's reads and writes never wait.
    explicit PseudoTerminal(bool nonBlocking = false) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | (nonBlocking ? O_NONBLOCK : 0));
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        if (const char* name = ptsname(m_master)) m_slave = name;
    }
    ~PseudoTerminal() {
        if (m_master >= 0) close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ok() const { return !m_slave.empty(); }
    const std::string& SlavePath() const { return m_slave; }
    int Master() const { return m_master; }

    // Reads from the master side until count bytes came or five seconds passed.
    std::vector<uint8_t> ReadMaster(size_t count) const {
        std::vector<uint8_t> out;
        for (int i = 0; i < 500 && out.size() < count; ++i) {
            pollfd p = {m_master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t buf[512];
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n > 0) out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // Writes every byte to the master side; false when the terminal refused some.
    bool WriteMaster(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_master = -1;
    std::string m_slave;
};
