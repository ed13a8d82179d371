// The navigation program as a child process: allowed only with a listed digest, started from the
// descriptor that was hashed, watched through its exit descriptor and a stop event together.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/os/utf16.h"
#include "platform/process/child_link.h"
#include "platform/process/child_process.h"
#include "platform/process/device_file.h"
#include "platform/process/verifier.h"
#include "views/navi/navi_program.h"

namespace process = platform::process;
namespace win = platform::win;

namespace {

using platform::ini::kSystemIni;
// Includes the closing zero. A digest takes 64 hex digits, so fifteen fit with their separators
// and a sixteenth does not.
constexpr size_t kDigestListChars = 1024;

// [Navi] ProgramSha256: the digests of the programs allowed to run, separated by blanks or commas.
std::vector<process::Digest> AllowedDigests() {
    char16_t text[kDigestListChars] = {};
    platform::ini::ReadPrivateString(u"Navi", u"ProgramSha256", u"", text, kDigestListChars, kSystemIni);
    const std::string list = platform::os::ToUtf8(std::u16string_view(text));
    std::vector<process::Digest> out;
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = list.find_first_of(" ,;\t", at);
        const std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An entry that can't be parsed is skipped and the others still count. If none is left the
        // list is empty and no program may run.
        if (auto d = process::ParseDigestHex(item)) out.push_back(*d);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// The file, opened once, when its digest is listed.
std::optional<process::DeviceFile> OpenAllowed(std::u16string_view path) {
    // The file is hashed and later started through this one descriptor, so putting another file at
    // the same path in between doesn't change what runs.
    std::optional<process::DeviceFile> file = process::DeviceFile::OpenNoLink(path);
    if (!file) return std::nullopt;
    const std::optional<process::Digest> digest = file->Sha256();
    // A file that can't be read to its digest counts as not allowed.
    if (!digest) return std::nullopt;
    for (const process::Digest& allowed : AllowedDigests()) {
        if (process::DigestEquals(*digest, allowed)) return file;
    }
    return std::nullopt;
}

// Owns the child, its link, the watcher thread and both descriptors. Release takes them down in a
// fixed order and serves the destructor, a new Start and a failed one.
class ChildNaviProgram : public NaviProgram {
public:
    ~ChildNaviProgram() override { Release(); }

    // The opened file is dropped again, so this is only an answer for now; Start makes the check
    // anew.
    bool IsAllowed(std::u16string_view path) override { return OpenAllowed(path).has_value(); }

    bool Start(std::u16string_view path, std::function<void()> ended) override {
        // The old watcher must be joined first, because assigning to a std::thread that is still
        // joinable ends the whole program.
        Release();
        std::optional<process::DeviceFile> file = OpenAllowed(path);
        if (!file) return false;
        // Without a backslash the search gives npos, and adding 1 wraps to 0, so the whole path is
        // the name.
        std::u16string_view name = path.substr(path.find_last_of(u'\\') + 1);
        m_child = process::ChildProcess::Start(file->Descriptor(), platform::os::ToUtf8(name));
        if (!m_child) return false;
        m_link = process::ChildLink::Start(m_child->ChannelFd());
        m_exitFd = m_child->OpenExitDescriptor();
        m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (!m_link || m_exitFd < 0 || m_stopFd < 0) {
            // The child is already running at this point, so it is ended here too and not left
            // without a watcher.
            Release();
            return false;
        }
        // The callback runs on this thread. It must not call Release or Start, which would have
        // the thread join itself.
        m_watcher = std::thread([this, ended = std::move(ended)] {
            pollfd p[2] = {{m_exitFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            for (;;) {
                const int r = poll(p, 2, -1);
                if (r < 0 && errno == EINTR) continue;
                // If the stop event is set as well, the end was asked for by Release and isn't
                // reported.
                if (r > 0 && (p[0].revents & POLLIN) && !(p[1].revents & POLLIN)) ended();
                return;
            }
        });
        return true;
    }

    bool Running() const override { return m_child && !m_child->TryWait(); }

    win::WindowHandle FindWindow(std::u16string_view title) override {
        return m_link ? m_link->FindWindow(title) : nullptr;
    }

    void SetPriority(int level) override {
        m_priority = level;
        if (m_child) m_child->SetPriority(level);
    }
    int Priority() const override { return m_priority; }

    // The watcher is stopped and joined before the child is ended, so this ending never reaches
    // the callback, and before the descriptors it polls are closed. Each step tests for something
    // to do, so a second call does no harm.
    void Release() override {
        if (m_stopFd >= 0) {
            const uint64_t one = 1;
            (void)!write(m_stopFd, &one, sizeof one);
        }
        if (m_watcher.joinable()) m_watcher.join();
        if (m_link) m_link->Stop();
        m_link.reset();
        m_child.reset();  // ends a program still running and reaps it
        // Set to -1 after closing, so that a later call can't close a number the system has since
        // given to another file.
        for (int* fd : {&m_exitFd, &m_stopFd}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }

private:
    std::unique_ptr<process::ChildProcess> m_child;
    std::shared_ptr<process::ChildLink> m_link;
    std::thread m_watcher;
    int m_exitFd = -1;
    int m_stopFd = -1;
    int m_priority = 0;
};

}  // namespace

std::unique_ptr<NaviProgram> MakeChildNaviProgram() {
    return std::make_unique<ChildNaviProgram>();
}
