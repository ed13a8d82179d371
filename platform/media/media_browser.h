#pragma once
// MediaBrowser: the folder walk of the media library over one device root (the card's folder on the
// host). A folder lists its sub-folders first, then the files whose extension (without case) is in
// the filter of the current kind; both lists are in a stable name order (case-blind, then bytewise),
// so that indices given to the layout mean the same entry on every read.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

struct MediaEntry {
    std::string hostName;  // the name on the host file system
    std::u16string name;   // the name shown (UTF-16)
};

class MediaBrowser {
public:
    // Sets the host folder of the root and goes to it; false when it is not a folder.
    bool SetRoot(const std::string& hostRoot);
    void ClearRoot();
    bool HasRoot() const { return !m_root.empty(); }
    const std::string& Root() const { return m_root; }
    // The extensions of each kind, without the dot (compared without case).
    void SetFilter(bool video, std::vector<std::string> extensions);
    void SetVideoKind(bool video);
    bool VideoKind() const { return m_video; }

    bool IsRoot() const { return m_path.empty(); }
    // The path below the root, components by host name.
    const std::vector<std::string>& Path() const { return m_path; }
    // The last component of the folder shown; empty at the root.
    std::u16string CurrentName() const;
    const std::vector<MediaEntry>& Dirs() const { return m_dirs; }
    const std::vector<MediaEntry>& Files() const { return m_files; }
    bool EnterChild(uint32_t index);
    bool Parent();
    void GoRoot();
    // Goes to a path below the root (the playing folder); false when it no longer exists.
    bool GoTo(const std::vector<std::string>& path);
    // Reads the folder shown again.
    void Rescan();
    // Whether the whole tree holds a file of the kind (at most maxFolders folders are visited).
    bool TreeHasFiles(bool video, unsigned maxFolders = 4096) const;

    std::string HostFolder(const std::vector<std::string>& path) const;
    // Files of the kind in a folder below the root, in list order.
    std::vector<MediaEntry> ListFiles(const std::vector<std::string>& path, bool video) const;
    bool Matches(const std::string& hostName, bool video) const;

private:
    std::string m_root;
    std::vector<std::string> m_path;
    std::vector<MediaEntry> m_dirs;
    std::vector<MediaEntry> m_files;
    std::vector<std::string> m_audioExt;
    std::vector<std::string> m_videoExt;
    bool m_video = false;
};

// The name without its extension (the last dot on).
std::u16string WithoutExtension(const std::u16string& name);

}  // namespace platform::media
