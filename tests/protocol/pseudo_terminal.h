#pragma once
// Test helper: a pseudo-terminal whose slave stands in for a serial device of the head unit. The
// master stays open for the helper's lifetime so that the slave can be opened and re-opened.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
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

private:
    int m_master = -1;
    std::string m_slave;
};
