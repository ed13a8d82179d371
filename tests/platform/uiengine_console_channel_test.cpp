// The console end to end: lines arrive on a reader thread (a pipe standing in for standard input, or
// the Unix socket), calls run on the thread that runs the message loop, answers come back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/utf16.h"
#include "platform/uiengine/console_channel.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::uiengine;
namespace win = platform::win;

// Written by SetUp before a console starts. The counters are atomic because a call on the wrong
// thread would touch them from there.
std::thread::id g_loopThread;
std::atomic<int> g_wrongThread{0};
std::atomic<int> g_destroyed{0};

// Returns its one argument as the result. For another name or argument count it returns 0, which
// the console answers with "unknown". A call on the wrong thread is counted here and checked later
// by the test.
BOOL EchoDispatcher(void*, const char16_t* name, uint32_t argc, ScriptValue* argv, ScriptValue* result) {
    if (std::this_thread::get_id() != g_loopThread) ++g_wrongThread;
    if (std::u16string_view(name) != u"Echo" || argc != 1) return 0;
    *result = argv[0];
    return 1;
}

win::LResult ChannelTestProc(win::WindowHandle window, uint32_t message, win::WParam wParam,
                             win::LParam lParam) {
    // Counts destroyed windows, which is how the tests notice that the console closed the main
    // window.
    if (message == win::WM_DESTROY) ++g_destroyed;
    return win::DefWindowProc(window, message, wParam, lParam);
}

// Reads lines from a non-blocking fd.
class LineReader {
public:
    // Non-blocking, because Poll runs on the loop thread: a read that waited there would hold up
    // the very calls whose answers it waits for.
    explicit LineReader(int fd) : m_fd(fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
    // A read can end in mid-line, so the unfinished part stays in m_pending for the next call. If
    // "ok 4" comes first and "2\nunk" later, the line "ok 42" is taken and "unk" remains.
    void Poll() {
        char buf[1024];
        ssize_t n;
        while ((n = read(m_fd, buf, sizeof buf)) > 0) m_pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, nl + 1))
            m_lines.push_back(m_pending.substr(0, nl));
    }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    // Borrowed: the reader never closes it; the fixture does that through m_fds.
    int m_fd;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

class UIEngineConsoleChannelTest : public ::testing::Test {
protected:
    // The window and the dispatcher must exist before Start, which hands the window to the engine
    // and lets console calls come in.
    void SetUp() override {
        g_loopThread = std::this_thread::get_id();
        g_wrongThread = 0;
        g_destroyed = 0;
        m_folder = m_temp.emplace("console").Path();
        std::ofstream(m_folder + "/sample.dui") << "# empty layout\n";
        win::RegisterClass(u"Channel test", ChannelTestProc);
        m_window = win::CreateWindow(u"Channel test", u"", 0);
        m_handle = UIERegisterMethod(EchoDispatcher);
    }
    // The engine goes first, so that its reader thread has ended before the descriptors are
    // closed. The options live in the engine singleton and would otherwise reach the next test.
    void TearDown() override {
        UIEUninitialize();
        UIEngine::Instance().SetConsoleOptions({});
        UIEUnRegisterMethod(m_handle);
        // A test that ended its console by quit or end of input has already lost the window.
        if (win::IsWindow(m_window)) win::DestroyWindow(m_window);
        win::Message msg;
        // Throws away leftover messages undispatched, so none are left in the queue for the next
        // test.
        while (win::PeekMessage(&msg)) {
        }
        win::UnregisterClass(u"Channel test");
        for (int fd : m_fds) close(fd);
        m_temp.reset();
    }
    bool Start(const ConsoleOptions& options) {
        UIEngine::Instance().SetConsoleOptions(options);
        const std::u16string path = platform::os::FromUtf8(m_folder + "/sample.dui");
        return UIEInitialize(path.c_str(), m_window);
    }
    // Runs the message loop (this thread is the main thread) until done() or a generous deadline.
    static bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        win::Message msg;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            while (win::PeekMessage(&msg)) win::DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Compares with each line received so far, not just new ones, so wait for a text that has not
    // appeared before.
    static bool HasLine(LineReader& reader, const std::string& line) {
        reader.Poll();
        for (const auto& l : reader.Lines())
            if (l == line) return true;
        return false;
    }
    // A short write counts as a failure. The function returns void because ASSERT_EQ needs that.
    void Write(int fd, const std::string& text) {
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    }
    int Connect() {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = m_folder + "/console.sock";
        // copy adds no terminating zero; the zeroed structure supplies it, provided the path is
        // shorter than sun_path.
        path.copy(addr.sun_path, path.size());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // TearDown closes the descriptor, so callers must not.
        m_fds.push_back(fd);
        return fd;
    }

    // An optional, so that SetUp can create the folder and TearDown can remove it after everything
    // that uses it.
    std::optional<test_support::TempFolder> m_temp;
    std::string m_folder;
    win::WindowHandle m_window = nullptr;
    MethodHandle m_handle = nullptr;
    std::vector<int> m_fds;
};

TEST_F(UIEngineConsoleChannelTest, StreamConsoleRunsCallsOnTheMainThreadAndEndOfInputCloses) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    // in[1] is left out because the test closes it itself to signal the end of input; listing it
    // would close it twice.
    m_fds = {in[0], out[0], out[1]};
    ConsoleOptions options;
    options.mode = ConsoleOptions::Mode::Stdio;
    options.inputFd = in[0];
    options.outputFd = out[1];
    ASSERT_TRUE(Start(options));
    LineReader reader(out[0]);

    // One write with several cases: a quoted text, a line ending in "\r\n", an empty line that
    // gets no answer, a method nobody handles and a word that is no command.
    Write(in[1], "call Echo 42\ncall Echo \"two words\"\r\n\ncall Missing\nnonsense\ntouch down 5 6\n");
    // Answers come in the order of the lines, so once this one is here the three before it are
    // too.
    ASSERT_TRUE(PumpUntil([&] { return HasLine(reader, "error unknown command 'nonsense'"); }));
    EXPECT_EQ(reader.Lines(), (std::vector<std::string>{"ok 42", "ok \"two words\"", "unknown",
                                                        "error unknown command 'nonsense'"}));
    EXPECT_EQ(g_wrongThread, 0);

    // Output lines of the program share the console.
    UIESendElementMessage(UIEngine::Instance().ElementByName("volume"), 10507, 1, 8, 0);
    ASSERT_TRUE(PumpUntil([&] { return HasLine(reader, "msg @volume 10507 1 8 0"); }));

    // A last line without its line end still runs; then the end of input closes the main window.
    Write(in[1], "call Echo 7");
    // The last write end of the pipe goes, so the reader gets end of input after the bytes still
    // waiting.
    close(in[1]);
    ASSERT_TRUE(PumpUntil([&] { return g_destroyed == 1; }));
    // The final call ran before the window closed, so its answer is already in the pipe.
    EXPECT_TRUE(HasLine(reader, "ok 7"));
    EXPECT_FALSE(win::IsWindow(m_window));
}

TEST_F(UIEngineConsoleChannelTest, QuitClosesTheMainWindowAndOverlongLinesAreRefused) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    m_fds = {in[0], in[1], out[0], out[1]};
    ConsoleOptions options;
    options.mode = ConsoleOptions::Mode::Stdio;
    options.inputFd = in[0];
    options.outputFd = out[1];
    ASSERT_TRUE(Start(options));
    LineReader reader(out[0]);
    // Writes from its own thread because a line this long may fill the pipe and block until the
    // console reads on, while this thread has to keep pumping.
    std::thread writer([&] {
        const std::string huge(ConsoleChannel::kMaxLine + 100, 'x');
        Write(in[1], "call Echo " + huge + "\ncall Echo 1\n");
    });
    ASSERT_TRUE(PumpUntil([&] { return HasLine(reader, "ok 1"); }));
    writer.join();
    // The long line yields a single error and its remainder is not run as further commands; the
    // next line works as usual.
    EXPECT_EQ(reader.Lines(), (std::vector<std::string>{"error line too long", "ok 1"}));
    // in[1] is still open, so it is the command that closes the window and not the end of input.
    Write(in[1], "quit\n");
    ASSERT_TRUE(PumpUntil([&] { return g_destroyed == 1; }));
}

TEST_F(UIEngineConsoleChannelTest, UninitializeStopsAReaderThatWaitsForInput) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    m_fds = {in[0], in[1], out[0], out[1]};
    ConsoleOptions options;
    options.mode = ConsoleOptions::Mode::Stdio;
    options.inputFd = in[0];
    options.outputFd = out[1];
    // Nothing is written and in[1] stays open, so the reader has neither data nor an end of input
    // to wake it.
    ASSERT_TRUE(Start(options));
    UIEUninitialize();  // joins the reader; would hang if it could not be woken
    EXPECT_FALSE(UIEngine::Instance().Initialized());
    // Stopping the engine from the program leaves the window alone, unlike quit. TearDown then
    // uninitializes a second time, which must do no harm.
    EXPECT_TRUE(win::IsWindow(m_window));
}

TEST_F(UIEngineConsoleChannelTest, SocketConsoleServesOneClientAfterAnother) {
    ConsoleOptions options;
    options.mode = ConsoleOptions::Mode::Socket;
    options.socketPath = m_folder + "/console.sock";
    ASSERT_TRUE(Start(options));
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(lstat(options.socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int first = Connect();
    LineReader firstReader(first);
    Write(first, "call Echo @radio\n");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(firstReader, "ok @radio"); }));
    UIESendElementMessage(UIEngine::Instance().ElementByName("radio"), 5701, 0, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return HasLine(firstReader, "msg @radio 5701 0 0 0"); }));
    // Ends just the sending side, which the console sees as end of input. On a socket that ends
    // the client's turn and leaves the main window open, as checked below.
    shutdown(first, SHUT_WR);  // the client leaves; the program keeps running

    const int second = Connect();
    LineReader secondReader(second);
    Write(second, "call Echo 1.5\n");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(secondReader, "ok 1.5"); }));
    EXPECT_TRUE(win::IsWindow(m_window));
    EXPECT_EQ(g_wrongThread, 0);

    UIEUninitialize();
    EXPECT_NE(lstat(options.socketPath.c_str(), &st), 0);  // removed with the console
}

TEST_F(UIEngineConsoleChannelTest, SocketConsoleRefusesAFolderOthersCanWrite) {
    ConsoleOptions options;
    options.mode = ConsoleOptions::Mode::Socket;
    options.socketPath = m_folder + "/console.sock";
    // Anyone may now write to the folder, so Start has to refuse before a console comes up.
    chmod(m_folder.c_str(), 0777);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start(options));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("writable by nobody else"), std::string::npos);
    EXPECT_FALSE(UIEngine::Instance().Initialized());

    // Back to owner-only rights, so that the next refusal comes from the plain file at the
    // socket's path.
    chmod(m_folder.c_str(), 0700);
    std::ofstream(options.socketPath) << "a plain file";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start(options));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a socket"), std::string::npos);

    // A socket left by an earlier run is replaced.
    unlink(options.socketPath.c_str());
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    options.socketPath.copy(addr.sun_path, options.socketPath.size());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound socket leaves its file on disk, just as a run that ended without cleaning up
    // would.
    close(stale);
    EXPECT_TRUE(Start(options));
}

}  // namespace
