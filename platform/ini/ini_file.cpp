/*
 * Reads and writes single ini keys on disk, with IniDocument doing the text work. Reads go through
 * Lookup, which resolves the path, loads the file and searches it; the two readers then convert
 * the result or fall back to the default. A write loads the file, changes the document in memory
 * and swaps the result in through ReplaceFile. One process-wide mutex covers that whole write
 * sequence, while reads take no lock and rely on the rename to see either the old or the new file.
 */
#include "platform/ini/ini_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ini/ini_document.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"

namespace platform::ini {
namespace {

std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

enum class ReadResult { Ok, Missing, Failed };

// Missing is kept apart from Failed because a write may start a new file in the first case but
// must stop in the second.
ReadResult ReadAll(const std::string& host, std::string& out) {
    struct stat st{};
    if (stat(host.c_str(), &st) != 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (!S_ISREG(st.st_mode)) return ReadResult::Failed;
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return ReadResult::Failed;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart; a half-read file must not count as Ok.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

std::optional<std::string> Lookup(const char16_t* section, const char16_t* key, const char16_t* file) {
    if (!section || !key || !file) return std::nullopt;
    const auto host = os::ResolveDevicePath(View(file));
    if (!host) return std::nullopt;
    std::string bytes;
    if (ReadAll(*host, bytes) != ReadResult::Ok) return std::nullopt;
    return IniDocument::Parse(bytes).Find(os::ToUtf8(View(section)), os::ToUtf8(View(key)));
}

// write may accept fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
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

// Writes the file through a temporary file in the same folder and a rename.
bool ReplaceFile(const std::string& host, const std::string& bytes, mode_t mode) {
    // rename is atomic only within one file system, hence a temporary file beside the target.
    // mkstemp replaces the X's in place, so temp then holds the real name.
    std::string temp = host + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file with owner-only access, so the wanted mode is set explicitly. The
    // data is flushed before the rename, so that the final name does not come to stand for
    // unwritten contents.
    const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when an earlier
    // step failed; the rename runs only if everything before it succeeded.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), host.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

uint32_t ReadPrivateString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                           char16_t* buffer, uint32_t size, const char16_t* file) {
    if (!buffer || size == 0) return 0;
    const auto value = Lookup(section, key, file);
    const std::u16string text = value ? os::FromUtf8(*value) : std::u16string(View(defaultValue));
    // One unit is reserved for the terminator: size 4 and "Hello" give n = 3, so "Hel".
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Never end on the first half of a surrogate pair.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return static_cast<uint32_t>(os::StrCopy(buffer, n + 1, std::u16string_view(text).substr(0, n)));
}

int ReadPrivateInt(const char16_t* section, const char16_t* key, int defaultValue, const char16_t* file) {
    const auto value = Lookup(section, key, file);
    if (!value) return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '+' || (*value)[i] == '-')) negative = (*value)[i++] == '-';
    long long n = 0;
    size_t digits = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i, ++digits) {
        n = n * 10 + ((*value)[i] - '0');
        // Checked at each digit, so n cannot overflow however long the number is. The limit is one
        // above the int maximum to let 2147483648 through for a minus sign; without one, the range
        // check below rejects it.
        if (n > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return defaultValue;
    }
    if (digits == 0) return defaultValue;
    if (negative) n = -n;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(n);
}

BOOL WritePrivateString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* file) {
    if (!section || !key || !value || !file) return 0;
    // Held from the read to the rename. If two writers loaded the same text, the later rename
    // would drop the earlier change.
    std::lock_guard lock(WriteMutex());
    if (!os::CreateParentFolders(View(file))) return 0;
    const auto host = os::ResolveDevicePath(View(file));
    if (!host) return 0;

    std::string bytes;
    const ReadResult read = ReadAll(*host, bytes);
    if (read == ReadResult::Failed) return 0;  // never replace a file we could not read
    mode_t mode = 0644;
    struct stat st{};
    // The replacement is a new file, so the old permission bits are carried over by hand; a file
    // created here gets 0644.
    if (read == ReadResult::Ok && stat(host->c_str(), &st) == 0) mode = st.st_mode & 07777;

    // For a missing file, bytes is empty and Set builds the section and key from nothing.
    IniDocument doc = IniDocument::Parse(bytes);
    if (!doc.Set(os::ToUtf8(View(section)), os::ToUtf8(View(key)), os::ToUtf8(View(value)))) return 0;
    return ReplaceFile(*host, doc.Serialize(), mode) ? 1 : 0;
}

BOOL WritePrivateInt(const char16_t* section, const char16_t* key, int value, const char16_t* file) {
    const std::u16string text = os::FromUtf8(std::to_string(value));
    return WritePrivateString(section, key, text.c_str(), file);
}

}  // namespace platform::ini
