/*
 * Offers registry calls on top of a text file, with open keys kept as numbers in a process-wide
 * table. Opening, querying and setting take g_lock, turn the handle into a key path through
 * g_open, load the whole document and work on that copy; a change is saved before the lock is
 * released. A handle stands only for a path, so it sees whatever the file holds at the time of the
 * call. Load and Save rely on the caller holding the lock, which keeps two changes in this process
 * from overwriting each other.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/os/device_path.h"
#include "platform/registry/registry_document.h"

namespace platform::registry {
namespace {

std::mutex g_lock;
std::map<HKEY, std::u16string> g_open;  // handle -> key path
// Only counts up, so a stale handle is answered with ERROR_INVALID_HANDLE and does not reach a key
// opened later.
HKEY g_nextHandle = 0x1000;

struct Loaded {
    int32_t error = ERROR_SUCCESS;
    RegistryDocument doc;
};

Loaded Load() {
    Loaded out;
    const auto host = os::ResolveDevicePath(std::u16string_view(kLocalMachineFile));
    if (!host) {
        out.error = ERROR_FILE_NOT_FOUND;
        return out;
    }
    std::ifstream in(*host, std::ios::binary);
    if (!in) return out;  // no file yet: an empty registry
    std::string text;
    char buf[4096];
    // The last block is usually short: read then fails, but gcount still tells its bytes. A file
    // of 5000 bytes comes as 4096 and then 904.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Reading stops just past the limit; Parse then refuses the text by its size and the
        // caller gets ERROR_BADDB.
        if (text.size() > RegistryDocument::kMaxTextBytes) break;
    }
    auto doc = RegistryDocument::Parse(text);
    if (!doc) {
        out.error = ERROR_BADDB;
        return out;
    }
    out.doc = std::move(*doc);
    return out;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int32_t Save(const RegistryDocument& doc) {
    const std::u16string_view file(kLocalMachineFile);
    const auto host = os::ResolveDevicePath(file);
    if (!host || !os::CreateParentFolders(file)) return ERROR_WRITE_FAULT;
    // The temporary file lies in the target's own folder, because rename replaces a file in one
    // step only within one file system. mkstemp fills in the six X characters in place.
    std::string temp = *host + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ERROR_WRITE_FAULT;
    // The data are forced to disk before the rename, so that the final name does not come to stand
    // for contents not yet written.
    const bool ok = WriteAll(fd, doc.Serialize()) && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), host->c_str()) != 0) {
        ::unlink(temp.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// The path of root\subKey; empty when root is not a key or the path is not one.
std::u16string Join(HKEY root, const char16_t* subKey) {
    std::u16string base;
    if (root != HKEY_LOCAL_MACHINE) {
        const auto it = g_open.find(root);
        if (it == g_open.end()) return {};
        base = it->second;
    }
    const std::u16string_view sub = subKey ? std::u16string_view(subKey) : std::u16string_view();
    // With no sub-path the result is the parent's own path, which for HKEY_LOCAL_MACHINE is empty;
    // Open therefore refuses the root by itself.
    if (sub.empty()) return base;
    return RegistryDocument::NormalizePath(base.empty() ? std::u16string(sub)
                                                        : base + u"\\" + std::u16string(sub));
}

HKEY NewHandle(std::u16string path) {
    const HKEY handle = g_nextHandle++;
    g_open.emplace(handle, std::move(path));
    return handle;
}

int32_t Open(HKEY root, const char16_t* subKey, HKEY* result, bool create) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::lock_guard guard(g_lock);
    // Checked before Join, whose empty result could not tell an unknown handle from a bad path.
    if (root != HKEY_LOCAL_MACHINE && g_open.count(root) == 0) return ERROR_INVALID_HANDLE;
    const std::u16string path = Join(root, subKey);
    if (path.empty()) return ERROR_INVALID_PARAMETER;
    Loaded loaded = Load();
    if (loaded.error != ERROR_SUCCESS) return loaded.error;
    if (loaded.doc.HasKey(path)) {
        // A key that exists only as the parent of stored ones has no entry, so its handle keeps
        // the caller's spelling.
        const RegistryKey* key = loaded.doc.FindKey(path);
        *result = NewHandle(key ? key->path : path);
        return ERROR_SUCCESS;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    if (!loaded.doc.AddKey(path)) return ERROR_INVALID_PARAMETER;
    if (const int32_t error = Save(loaded.doc); error != ERROR_SUCCESS) return error;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

}  // namespace

int32_t RegOpenKeyEx(HKEY root, const char16_t* subKey, uint32_t /*options*/, uint32_t /*access*/,
                     HKEY* result) {
    return Open(root, subKey, result, false);
}

int32_t RegCreateKeyEx(HKEY root, const char16_t* subKey, HKEY* result) {
    return Open(root, subKey, result, true);
}

int32_t RegQueryValueEx(HKEY key, const char16_t* valueName, uint32_t* reserved, uint32_t* type,
                        uint8_t* data, uint32_t* dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(g_lock);
    const auto it = g_open.find(key);
    if (it == g_open.end()) return ERROR_INVALID_HANDLE;
    Loaded loaded = Load();
    if (loaded.error != ERROR_SUCCESS) return loaded.error;
    // A key that holds only subkeys (or was removed from the file since it was opened) has no values.
    const RegistryKey* k = loaded.doc.FindKey(it->second);
    const RegistryValue* v = k ? RegistryDocument::FindValue(*k, valueName ? valueName : u"") : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    const auto size = static_cast<uint32_t>(v->data.size());
    // With data null only the size is reported, with success. For a value of 10 bytes, a 4-byte
    // buffer stays untouched and *dataSize becomes 10.
    if (data != nullptr && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size != 0) std::memcpy(data, v->data.data(), size);
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
}

int32_t RegSetValueEx(HKEY key, const char16_t* valueName, uint32_t reserved, uint32_t type,
                      const uint8_t* data, uint32_t dataSize) {
    if (reserved != 0 || (data == nullptr && dataSize != 0)) return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(g_lock);
    const auto it = g_open.find(key);
    if (it == g_open.end()) return ERROR_INVALID_HANDLE;
    Loaded loaded = Load();
    if (loaded.error != ERROR_SUCCESS) return loaded.error;
    // AddKey brings the key back when it exists only as a parent or has gone from the file since
    // it was opened.
    RegistryKey* k = loaded.doc.AddKey(it->second);
    if (!k) return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> bytes(data, data + dataSize);
    if (!RegistryDocument::SetValue(*k, valueName ? valueName : u"", type, std::move(bytes))) {
        return ERROR_INVALID_PARAMETER;
    }
    return Save(loaded.doc);
}

int32_t RegCloseKey(HKEY key) {
    std::lock_guard guard(g_lock);
    // A second close of the same handle finds no entry and is an error.
    return g_open.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

uint32_t OpenKeyCount() {
    std::lock_guard guard(g_lock);
    return static_cast<uint32_t>(g_open.size());
}

}  // namespace platform::registry
