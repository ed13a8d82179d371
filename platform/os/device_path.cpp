/*
 * Maps paths of the device onto a folder of the host and keeps the table of port names; both live
 * in one State behind a mutex. ResolveDevicePath does the main work: it splits the path, matches
 * each part against the disk without regard to case, and refuses a result that leaves the root.
 * The existence checks and CreateParentFolders build on it. Until SetDeviceRoot has stored an
 * existing folder, no path resolves.
 */
#include "platform/os/device_path.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/os/utf16.h"

namespace platform::os {
namespace {

// Function-local so that load-time callers find it constructed.
struct State {
    std::mutex mutex;
    std::string root;  // canonical, no trailing slash
    std::map<std::string, std::string, std::less<>> ports;
};
State& S() {
    static State state;
    return state;
}

// realpath resolves links and works only on existing paths; failure gives an empty string.
std::string Canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return {};
    return buf;
}

bool IsInside(const std::string& root, const std::string& path) {
    // The slash check keeps a sibling out: with root "/a/dev", "/a/dev/x" is inside and
    // "/a/device" is not.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The entry of folder whose name equals component ignoring ASCII case; exact matches win.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& component) {
    struct stat st{};
    // lstat does not follow links, so a link whose target is missing still counts as an entry.
    if (lstat((folder + "/" + component).c_str(), &st) == 0) return component;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(dir)) {
        if (EqualsNoCase(std::string_view(e->d_name), component)) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

void SetDeviceRoot(const std::string& hostFolder) {
    std::lock_guard lock(S().mutex);
    S().root = hostFolder.empty() ? std::string() : Canonical(hostFolder);
}

std::string DeviceRoot() {
    std::lock_guard lock(S().mutex);
    return S().root;
}

std::optional<std::string> ResolveDevicePath(std::string_view devicePath) {
    // Works on a copy of the root, so the mutex is not held during the disk access below.
    const std::string root = DeviceRoot();
    if (root.empty()) return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    for (char c : devicePath) {
        // Both separators count and empty parts are dropped, so "\\a//b" and "a/b" give the same
        // parts.
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);

    std::string path = root;
    bool exists = true;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        // Refused outright, even where the path would end up inside the root again.
        if (part == "..") return std::nullopt;
        if (exists) {
            if (auto entry = FindEntry(path, part)) {
                path += "/" + *entry;
                continue;
            }
            // Below a missing folder nothing can be matched, so the remaining parts are added as
            // they were given. This lets a path be resolved before it is created.
            exists = false;
        }
        path += "/" + part;
    }
    // Whatever exists of the path (following links) must stay inside the root.
    std::string probe = path;
    // Walks up from the full path to the nearest entry that exists. Checking that one is enough,
    // because its canonical form already resolves every link above it.
    while (!probe.empty()) {
        struct stat st{};
        if (lstat(probe.c_str(), &st) == 0) {
            const std::string real = Canonical(probe);
            if (real.empty() || !IsInside(root, real)) return std::nullopt;
            break;
        }
        const auto slash = probe.rfind('/');
        if (slash == std::string::npos || slash < root.size()) break;
        probe.resize(slash);
    }
    return path;
}

std::optional<std::string> ResolveDevicePath(std::u16string_view devicePath) {
    return ResolveDevicePath(std::string_view(ToUtf8(devicePath)));
}

bool DevicePathExists(std::u16string_view devicePath) {
    const auto host = ResolveDevicePath(devicePath);
    struct stat st{};
    // stat follows links, so a link without a target does not count as existing.
    return host && stat(host->c_str(), &st) == 0;
}

bool DeviceFolderExists(std::u16string_view devicePath) {
    const auto host = ResolveDevicePath(devicePath);
    struct stat st{};
    return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateParentFolders(std::u16string_view devicePath) {
    const auto host = ResolveDevicePath(devicePath);
    if (!host) return false;
    const std::string root = DeviceRoot();
    const auto slash = host->rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = host->substr(0, slash);
    // With root "/r" and parent "/r/a/b" this makes "/r/a", then "/r/a/b". For a file directly in
    // the root the loop does not run. Folders already there are accepted through EEXIST, and the
    // last part of the device path is not created.
    for (size_t pos = root.size() + 1; pos <= parent.size(); ++pos) {
        if (pos == parent.size() || parent[pos] == '/') {
            const std::string prefix = parent.substr(0, pos);
            if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // Re-resolve: a folder created meanwhile through a link must still be inside the root.
    return ResolveDevicePath(devicePath).has_value();
}

void SetPortPath(const std::string& portName, const std::string& hostPath) {
    std::lock_guard lock(S().mutex);
    S().ports[portName] = hostPath;
}

std::optional<std::string> PortPath(std::string_view portName) {
    std::lock_guard lock(S().mutex);
    // The map orders names by exact case, so a lookup that ignores case has to scan; the first
    // match in map order wins.
    for (const auto& [name, path] : S().ports)
        if (EqualsNoCase(std::string_view(name), portName)) return path;
    return std::nullopt;
}

void ClearPortPaths() {
    std::lock_guard lock(S().mutex);
    S().ports.clear();
}

}  // namespace platform::os
