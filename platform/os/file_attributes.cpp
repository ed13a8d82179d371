/*
 * Keeps attributes in a process-wide table keyed by resolved host path, so that spellings of a
 * device path that resolve to the same host path share one entry. Setting and reading both resolve
 * the path and check the file first, then hold g_lock for the table alone.
 */
#include "platform/os/file_attributes.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/os/device_path.h"

namespace platform::os {
namespace {

std::mutex g_lock;
std::map<std::string, uint32_t>& Attributes() {
    static std::map<std::string, uint32_t> table;
    return table;
}

bool IsFile(const std::string& host) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one; a folder does not.
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool SetFileAttributes(std::u16string_view devicePath, uint32_t attributes) {
    const auto host = ResolveDevicePath(devicePath);
    if (!host || !IsFile(*host)) return false;
    std::lock_guard guard(g_lock);
    Attributes()[*host] = attributes;
    return true;
}

std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath) {
    const auto host = ResolveDevicePath(devicePath);
    if (!host || !IsFile(*host)) return std::nullopt;
    std::lock_guard guard(g_lock);
    const auto it = Attributes().find(*host);
    if (it == Attributes().end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::os
