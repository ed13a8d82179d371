// The satellite port's two rate changers on a real pseudo-terminal: the library's "baud" line, whose
// rate callback runs on the port's own read thread inside the parser, and the root's change for
// source 7 on another thread. Either order ends at the later rate; both at once, many times, never
// deadlock and end at one of their two rates, the one the line is really set to.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "protocol/library_entry.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

const std::string kBin = std::string(TK58_BIN_DIR) + "/";
constexpr int kSxmSource = 7;

struct Rate {
    uint32_t baud;
    speed_t speed;
};
// The rates the library's "baud" line takes.
constexpr Rate kRates[] = {
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

// Ends the process when the test hangs: a deadlock would otherwise leave nothing but a time-out.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : m_thread([this, what] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::minutes(4), [this] { return m_finished; })) {
                  std::fprintf(stderr, "still waiting after four minutes: %s\n", what);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

class SxmRateChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        platform::os::SetProgramFolder(kBin);
        platform::os::SetPortPath("COM1:", m_pty.SlavePath());
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pSXmData, nullptr);
        ASSERT_TRUE(pSystemData->m_pSXmData->Loaded());
        Port().PortInit(kPortSxm);
        ASSERT_TRUE(Port().IsOpen());
        ASSERT_EQ(LineRate(), 57600u);
    }
    void TearDown() override {
        Dll_Exit();
        platform::os::ClearPortPaths();
        platform::os::SetProgramFolder("");
    }

    CUart& Port() { return *pSystemData->m_pXmUart; }

    // The rate the terminal is set to (the master side reports the slave's settings).
    uint32_t LineRate() const {
        termios t{};
        if (tcgetattr(m_pty.Master(), &t) != 0) return 0;
        const speed_t speed = cfgetospeed(&t);
        for (const Rate& r : kRates)
            if (r.speed == speed && cfgetispeed(&t) == speed) return r.baud;
        return 0;
    }

    void Send(const std::string& text) {
        ASSERT_TRUE(m_pty.WriteMaster(std::vector<uint8_t>(text.begin(), text.end())));
    }

    // Reads what the library sends until its next "pong" line; false when none comes for a long time.
    bool WaitPong() {
        for (int i = 0; i < 1200; ++i) {
            const size_t at = m_received.find("pong\n");
            if (at != std::string::npos) {
                m_received.erase(0, at + 5);
                return true;
            }
            pollfd p = {m_pty.Master(), POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
            if (n > 0) m_received.append(buffer, static_cast<size_t>(n));
        }
        return false;
    }

    // Waits until every rate the library asked for so far is set. A ping answered proves the lines
    // before it were parsed; the rate a parse asked for is set before the port reads again, so a
    // second ping, sent once the first was answered, is answered only after that. The leading LF
    // ends whatever part of a line a purge left behind.
    void Settle() {
        Send("\nping\n");
        ASSERT_TRUE(WaitPong()) << "no answer to the first ping; received: " << m_received;
        Send("ping\n");
        ASSERT_TRUE(WaitPong()) << "no answer to the second ping; received: " << m_received;
    }

    test_support::TempDeviceRoot m_device{"sxmrate"};
    PseudoTerminal m_pty;
    std::string m_received;
};

TEST_F(SxmRateChangeTest, TheLaterOfTheTwoChangersSetsTheLine) {
    Watchdog watchdog("the rate changes in turn");
    struct Case {
        bool libraryFirst;
        uint32_t library, root;
    };
    const Case cases[] = {
        {true, 115200, 19200}, {false, 115200, 19200}, {true, 9600, 9600},
        {false, 38400, 57600}, {true, 57600, 38400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.libraryFirst ? "library" : "root") + " first, library " +
                     std::to_string(c.library) + ", root " + std::to_string(c.root));
        if (c.libraryFirst) {
            Send("baud " + std::to_string(c.library) + "\n");
            Settle();
            EXPECT_EQ(LineRate(), c.library);
            pSystemData->ChangeBaudRate(kSxmSource, static_cast<long>(c.root));
            EXPECT_EQ(LineRate(), c.root);
        } else {
            pSystemData->ChangeBaudRate(kSxmSource, static_cast<long>(c.root));
            EXPECT_EQ(LineRate(), c.root);
            Send("baud " + std::to_string(c.library) + "\n");
            Settle();
        }
        const uint32_t later = c.libraryFirst ? c.root : c.library;
        EXPECT_EQ(LineRate(), later);
        EXPECT_EQ(Port().GetBaudRate(), later);
    }
}

TEST_F(SxmRateChangeTest, BothAtOnceNeverDeadlockAndEndAtOneOfTheirRates) {
    Watchdog watchdog("the rate changes at once");
    constexpr int kRounds = 150;
    int libraryWon = 0, rootWon = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const uint32_t library = kRates[round % std::size(kRates)].baud;
        const uint32_t root = kRates[(round * 3 + 1) % std::size(kRates)].baud;
        std::latch start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            pSystemData->ChangeBaudRate(kSxmSource, static_cast<long>(root));
        });
        start.arrive_and_wait();
        Send("baud " + std::to_string(library) + "\n");
        other.join();
        Settle();
        if (HasFatalFailure()) return;

        const uint32_t line = LineRate();
        ASSERT_TRUE(line == library || line == root) << "line at " << line;
        EXPECT_EQ(Port().GetBaudRate(), line);
        if (library != root) (line == library ? libraryWon : rootWon)++;
    }
    // Which one wins depends on the moment; the counts only tell how the rounds went.
    RecordProperty("LibraryWon", libraryWon);
    RecordProperty("RootWon", rootWon);
    // The port still frames what arrives.
    Send("ping\n");
    EXPECT_TRUE(WaitPong());
}

}  // namespace
