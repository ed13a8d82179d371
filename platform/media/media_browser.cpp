/*
 * Browses a folder tree below a root, holding the current position as a list of folder names and a
 * sorted listing of that folder. Moves change m_path and then call Rescan, which rebuilds m_dirs
 * and m_files from disk, so indexes into the old listing are void after any move. ListFiles and
 * TreeHasFiles look at the disk without touching that state. File system calls take error codes
 * instead of throwing, so an unreadable folder shows up as an empty or shortened listing.
 */
#include "platform/media/media_browser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/os/utf16.h"

namespace fs = std::filesystem;

namespace platform::media {

namespace {

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through untouched.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameLess(const MediaEntry& a, const MediaEntry& b) {
    const std::string& x = a.hostName;
    const std::string& y = b.hostName;
    const bool less = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                   [](char p, char q) { return Lower(p) < Lower(q); });
    if (less) return true;
    const bool more = std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(),
                                                   [](char p, char q) { return Lower(p) < Lower(q); });
    // Reached with more false when the names differ in case at most. The byte comparison then
    // fixes their order, so "Song.mp3" comes before "song.mp3" on every scan whatever order the
    // disk returns.
    return !more && x < y;
}

MediaEntry EntryOf(const std::string& hostName) {
    return {hostName, os::FromUtf8(hostName)};
}

}  // namespace

// A dot at the very start does not count as an extension: ".hidden" stays whole, while "a.b.mp3"
// becomes "a.b".
std::u16string WithoutExtension(const std::u16string& name) {
    const size_t dot = name.rfind(u'.');
    return (dot == std::u16string::npos || dot == 0) ? name : name.substr(0, dot);
}

// A root that is empty or not a folder also drops the former root and its listing, so after false
// there is nothing left to browse.
bool MediaBrowser::SetRoot(const std::string& hostRoot) {
    std::error_code ec;
    if (hostRoot.empty() || !fs::is_directory(hostRoot, ec)) {
        ClearRoot();
        return false;
    }
    m_root = hostRoot;
    GoRoot();
    return true;
}

void MediaBrowser::ClearRoot() {
    m_root.clear();
    m_path.clear();
    m_dirs.clear();
    m_files.clear();
}

// Extensions are given without the dot, since Matches compares the text behind it. They are
// lowered here because Matches lowers just the file's side. The current listing is not rebuilt, so
// a new filter shows in it from the next Rescan on.
void MediaBrowser::SetFilter(bool video, std::vector<std::string> extensions) {
    for (std::string& e : extensions) std::transform(e.begin(), e.end(), e.begin(), Lower);
    (video ? m_videoExt : m_audioExt) = std::move(extensions);
}

void MediaBrowser::SetVideoKind(bool video) {
    m_video = video;
    Rescan();
}

std::u16string MediaBrowser::CurrentName() const {
    return m_path.empty() ? std::u16string() : os::FromUtf8(m_path.back());
}

// The text behind the last dot decides: "a.b.MP3" is tested as "mp3". A name without a dot, or
// with its sole dot in front, does not match.
bool MediaBrowser::Matches(const std::string& hostName, bool video) const {
    const size_t dot = hostName.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = hostName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), Lower);
    const auto& list = video ? m_videoExt : m_audioExt;
    return std::find(list.begin(), list.end(), ext) != list.end();
}

std::string MediaBrowser::HostFolder(const std::vector<std::string>& path) const {
    fs::path p(m_root);
    for (const std::string& part : path) p /= part;
    return p.string();
}

// Takes the folder and kind as arguments, so another folder can be listed without moving the
// browser or changing m_video.
std::vector<MediaEntry> MediaBrowser::ListFiles(const std::vector<std::string>& path, bool video) const {
    std::vector<MediaEntry> files;
    if (m_root.empty()) return files;
    std::error_code ec;
    for (fs::directory_iterator it(HostFolder(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Separate from ec, so that an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code kindError;
        if (it->is_regular_file(kindError) && Matches(name, video)) files.push_back(EntryOf(name));
    }
    std::sort(files.begin(), files.end(), NameLess);
    return files;
}

void MediaBrowser::Rescan() {
    m_dirs.clear();
    m_files.clear();
    if (m_root.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(HostFolder(m_path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        // Links are not followed out of the card: only real folders are entered.
        if (it->is_directory(kindError) && !it->is_symlink(kindError)) {
            m_dirs.push_back(EntryOf(name));
        } else if (it->is_regular_file(kindError) && Matches(name, m_video)) {
            m_files.push_back(EntryOf(name));
        }
    }
    std::sort(m_dirs.begin(), m_dirs.end(), NameLess);
    std::sort(m_files.begin(), m_files.end(), NameLess);
}

// The index refers to the sorted m_dirs of the latest scan. The name is copied into m_path before
// Rescan clears that list.
bool MediaBrowser::EnterChild(uint32_t index) {
    if (index >= m_dirs.size()) return false;
    m_path.push_back(m_dirs[index].hostName);
    Rescan();
    return true;
}

bool MediaBrowser::Parent() {
    if (m_path.empty()) return false;
    m_path.pop_back();
    Rescan();
    return true;
}

void MediaBrowser::GoRoot() {
    m_path.clear();
    Rescan();
}

// The target is tested before m_path changes, so a failed call leaves position and listing as they
// were.
bool MediaBrowser::GoTo(const std::vector<std::string>& path) {
    std::error_code ec;
    if (m_root.empty() || !fs::is_directory(HostFolder(path), ec)) return false;
    m_path = path;
    Rescan();
    return true;
}

// Walks the tree with a stack instead of recursion and stops at the first match. maxFolders bounds
// the work and counts the root: with 1, only files directly in the root are seen. False can
// therefore also mean that the limit was reached first.
bool MediaBrowser::TreeHasFiles(bool video, unsigned maxFolders) const {
    if (m_root.empty()) return false;
    std::vector<std::string> pending{m_root};
    unsigned visited = 0;
    while (!pending.empty() && visited < maxFolders) {
        const std::string folder = pending.back();
        pending.pop_back();
        ++visited;
        // Fresh for each folder, so one that cannot be opened does not end the search of the
        // others.
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kindError;
            if (it->is_directory(kindError) && !it->is_symlink(kindError)) {
                // Linked folders are not queued, which keeps a link to a parent folder from
                // sending the walk round in circles.
                pending.push_back(it->path().string());
            } else if (it->is_regular_file(kindError) && Matches(it->path().filename().string(), video)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace platform::media
