/*
 * Answers with the override when one is set, otherwise with the folder part of the /proc/self/exe
 * link, read anew on each such call; one mutex guards the override.
 */
#include "platform/os/program_folder.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

namespace platform::os {
namespace {
// Built on first use, so that static initialisers of other files can already call in here.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::string& Override() {
    static std::string s;
    return s;
}
}  // namespace

std::string ProgramFolder() {
    {
        std::lock_guard lock(Mutex());
        if (!Override().empty()) return Override();
    }
    char buf[PATH_MAX];
    // readlink writes no terminator; the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(Mutex());
    Override() = folder;
    if (!Override().empty() && Override().back() != '/') Override() += '/';
}

}  // namespace platform::os
