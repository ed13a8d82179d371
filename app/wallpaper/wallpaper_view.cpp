/*
 * Keeps the lists of pictures on offer and the three chosen paths, and turns script calls into
 * draw requests. A request goes through Queue to the draw thread, whose result is posted to the
 * main window; OnDrawResult then turns it into layout messages, the last of them delayed by a
 * timer. The built-in list is made once in the constructor, while the device list is filled on
 * demand and emptied when the view closes or the device folder has no entries. Script methods
 * address pictures by index into these lists, so their order matters.
 */
#include "app/wallpaper/wallpaper_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "app/base/view_message_id.h"
#include "app/main_window.h"
#include "app/ui/ui.h"
#include "platform/gdi/dib.h"
#include "platform/os/device_path.h"
#include "platform/os/utf16.h"
#include "platform/win/window.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kBuiltInFolder[] = u"\\FlashDisk\\TK58\\Wallpaper\\";
constexpr char16_t kImportFolder[] = u"\\data\\TK58\\Wallpaper\\";
constexpr char16_t kDeviceFolder[] = u"\\SDMMC\\";
constexpr char16_t kImportNames[3][18] = {u"Import Image1.jpg", u"Import Image2.jpg", u"Import Image3.jpg"};
constexpr int32_t kFirstImportSlot = 3;
constexpr int32_t kLastImportSlot = 5;
constexpr uint32_t kLateMessageMs = 100;
// The 7012 value that follows 7013 for the front, rear and custom wallpapers.
constexpr uint32_t kDrawnValue[3] = {4, 5, 3};

// Needs at least one character before the extension: ".jpg" alone is refused, "a.JPG" passes.
bool IsJpgName(const std::string& name) {
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".jpg";
}

// Folds only A to Z; other characters sort by their code unit.
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// The "*.jpg" files directly in a device folder (ending in '\'), as device paths, sorted by name
// ignoring case.
std::vector<std::u16string> ListJpegFiles(const std::u16string& folder) {
    std::vector<std::u16string> paths;
    // The last character is cut off as the separator, so the folder must not be empty.
    const auto host =
        platform::os::ResolveDevicePath(std::u16string_view(folder).substr(0, folder.size() - 1));
    if (!host) return paths;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an end iterator, and the list comes back
    // empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(*host, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !IsJpgName(name)) continue;
        paths.push_back(folder + platform::os::FromUtf8(name));
    }
    std::sort(paths.begin(), paths.end(),
              [](const std::u16string& a, const std::u16string& b) { return Lower(a) < Lower(b); });
    return paths;
}

// Counts entries of every sort, subfolders included, so CanImportFromDevice can answer 1 while
// GetImageFilesFromDevice finds no JPEG and answers -1.
bool FolderHasEntries(const std::u16string& folder) {
    const auto host =
        platform::os::ResolveDevicePath(std::u16string_view(folder).substr(0, folder.size() - 1));
    if (!host) return false;
    std::error_code ec;
    return fs::directory_iterator(*host, ec) != fs::directory_iterator();
}

bool CanOpen(const std::u16string& path) {
    if (path.empty()) return false;
    const auto host = platform::os::ResolveDevicePath(path);
    return host && std::ifstream(*host, std::ios::binary).good();
}

// The delayed 7012 of each pending timer.
std::mutex g_lateMutex;
// Keyed by timer id. OnDrawResult adds an entry and SendLateMessage takes it out, so several draws
// can each have their own message pending.
std::map<uintptr_t, uint32_t> g_lateMessages;

// Killing the timer first makes it fire once. The value is copied out and the lock released before
// the message goes to the layout, so whatever the layout does in response cannot block on
// g_lateMutex.
void SendLateMessage(platform::win::WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    platform::win::KillTimer(nullptr, id);
    uint32_t value = 0;
    {
        std::lock_guard lock(g_lateMutex);
        const auto it = g_lateMessages.find(id);
        if (it == g_lateMessages.end()) return;
        value = it->second;
        g_lateMessages.erase(it);
    }
    UI::ViewSendMessage(kWallpaperViewMessages.first, value, 0, 0);
}

// Runs on the draw thread, so it only posts. The cast through uint32_t keeps a negative result in
// the low 32 bits: -5 travels as 0xFFFFFFFB.
void PostToMainWindow(const WallpaperRequest&, int32_t result) {
    platform::win::PostMessage(platform::win::GetMainWindow(), kMsgWallpaperDrawn,
                               static_cast<platform::win::WParam>(static_cast<uint32_t>(result)), 0);
}

}  // namespace

// Nothing is drawn here: the wallpapers appear once InitializeWallpaper queues them. When no
// record can be loaded, the defaults are taken and saved at once.
WallpaperView::WallpaperView(WallpaperDrawQueue::ResultSink sink, WallpaperDrawQueue::DrawFunction draw) {
    platform::os::CreateParentFolders(std::u16string(kImportFolder) + kImportNames[0]);
    BuildBuiltInList();
    m_queue =
        std::make_unique<WallpaperDrawQueue>(std::move(draw), sink ? std::move(sink) : &PostToMainWindow);
    if (!LoadWallpaperPaths(m_paths)) {
        m_paths = DefaultWallpaperPaths();
        SaveWallpaperPaths(m_paths);
    }
}

WallpaperView::~WallpaperView() {
    m_queue.reset();  // stop flag, wake, join
}

// The import slots go in at the end whether or not their files exist. With 10 pictures the list
// has 13 entries, and slots 3, 4 and 5 sit at indexes 10, 11 and 12; DrawWallpaperPreview relies
// on this.
void WallpaperView::BuildBuiltInList() {
    if (!m_builtIn.empty()) return;
    m_builtIn = ListJpegFiles(kBuiltInFolder);
    if (m_builtIn.empty()) return;
    for (int32_t slot = kFirstImportSlot; slot <= kLastImportSlot; ++slot)
        m_builtIn.push_back(ImportPath(slot));
}

std::u16string WallpaperView::ImportPath(int32_t slot) {
    if (slot < kFirstImportSlot || slot > kLastImportSlot) return {};
    return std::u16string(kImportFolder) + kImportNames[slot - kFirstImportSlot];
}

// Forces GetImageFilesFromDevice to read the folder again after the view was closed.
void WallpaperView::CloseView() {
    m_device.clear();
}

int32_t WallpaperView::GetWallpaperListItemCount(int32_t list) const {
    if (list == 0) return static_cast<int32_t>(m_builtIn.size());
    if (list == 1) return static_cast<int32_t>(m_device.size());
    return 0;
}

// Cuts at the last backslash and then the last dot: "\SDMMC\Trip.day1.jpg" gives "Trip.day1". An
// unknown list or a bad index gives an empty name.
std::u16string WallpaperView::GetWallpaperListName(int32_t list, int32_t index) const {
    const std::vector<std::u16string>* entries = list == 0 ? &m_builtIn : list == 1 ? &m_device : nullptr;
    if (!entries || index < 0 || static_cast<size_t>(index) >= entries->size()) return {};
    std::u16string name = (*entries)[static_cast<size_t>(index)];
    const size_t slash = name.find_last_of(u'\\');
    if (slash != std::u16string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos) name.erase(dot);
    return name;
}

// A filled list is reused without reading the folder; an empty result is not remembered, so the
// next call looks again.
int32_t WallpaperView::GetImageFilesFromDevice() {
    if (!m_device.empty()) return static_cast<int32_t>(m_device.size());
    m_device = ListJpegFiles(kDeviceFolder);
    return m_device.empty() ? -1 : static_cast<int32_t>(m_device.size());
}

int32_t WallpaperView::CanImportFromDevice() const {
    return FolderHasEntries(kDeviceFolder) ? 1 : 0;
}

// Returns 1 when the slot was replaced, -1 for an index outside the device list, and 0 for a bad
// slot or a failed check or write. The device list must have been filled by
// GetImageFilesFromDevice first.
int32_t WallpaperView::ImportImageFromDevice(int32_t slot, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_device.size()) return -1;
    const std::u16string target = ImportPath(slot);
    if (target.empty()) return 0;
    // Only a JPEG picture of a sane size replaces the slot, and only whole.
    const auto bytes =
        platform::gdi::ReadDeviceFile(m_device[static_cast<size_t>(index)], kWallpaperImportMaxBytes);
    // A JPEG file starts with FF D8; the header must also be readable before anything is written.
    if (!bytes || bytes->size() < 2 || (*bytes)[0] != 0xFF || (*bytes)[1] != 0xD8 ||
        !platform::gdi::CDIB::ReadHeader(*bytes))
        return 0;
    if (!platform::os::CreateParentFolders(target)) return 0;
    const auto host = platform::os::ResolveDevicePath(target);
    if (!host) return 0;
    // The temporary file lies beside the target, so the rename stays within one folder and the old
    // picture remains until the new one is fully written.
    const std::string temporary = *host + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state tested
        // next.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return 0;
        }
    }
    std::error_code ec;
    fs::rename(temporary, *host, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}

int32_t WallpaperView::IsImageAlreadyExist(int32_t slot) const {
    return CanOpen(ImportPath(slot)) ? 1 : 0;
}

// Returns 0 when a preview was queued, otherwise a code for the file that cannot be opened. Cases
// 3 to 5 give import number 1 to 3.
int32_t WallpaperView::DrawWallpaperPreview(int32_t what, int32_t index) {
    const size_t builtIn = m_builtIn.size();
    switch (what) {
        case 0:
            m_current = m_paths.front;
            break;
        case 1:
            m_current = m_paths.rear;
            break;
        case 2:
            m_current = m_paths.custom;
            break;
        case 3:
        case 4:
        case 5:
            if (!CanOpen(ImportPath(what))) return what - 2;
            m_current = ImportPath(what);
            break;
        case 6:
            if (index >= 0 && static_cast<size_t>(index) < builtIn) {
                // The same numbering seen from the list: with 13 entries, index 12 gives 12 - 13 +
                // 4 = 3, the third import. An ordinary picture gives 0 or less, for example -4 for
                // index 5.
                if (!CanOpen(m_builtIn[static_cast<size_t>(index)]))
                    return index - static_cast<int32_t>(builtIn) + 4;
                m_current = m_builtIn[static_cast<size_t>(index)];
            }
            break;
        case 7:
            if (index >= 0 && static_cast<size_t>(index) < m_device.size())
                m_current = m_device[static_cast<size_t>(index)];
            break;
        default:
            break;
    }
    // An index out of range leaves m_current as it was, so the previous picture is drawn again.
    Queue(m_current, kPreviewWidth, kPreviewHeight, -1);
    return 0;
}

// The index counts in the built-in list only; a device picture has to be imported into a slot
// before it can be chosen.
int32_t WallpaperView::SetCurrentWallpaper(int32_t kind, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_builtIn.size()) return -1;
    std::u16string* const slots[3] = {&m_paths.front, &m_paths.rear, &m_paths.custom};
    if (kind >= 0 && kind <= 2) {
        // Block 11 holds device paths of at most 100 characters.
        *slots[kind] = m_builtIn[static_cast<size_t>(index)].substr(0, kWallpaperPathChars);
    }
    SaveWallpaperPaths(m_paths);
    if (kind >= 0 && kind <= 2) {
        m_current = *slots[kind];
        // The list can name an import slot that has no file yet, and no draw is queued for that.
        if (CanOpen(m_current)) Queue(m_current, kWallpaperWidth, kWallpaperHeight, kind);
    }
    return 0;
}

// 0 draws the front wallpaper, any other value the rear and custom ones, so drawing all three
// takes two calls, as in ResetWallpapers.
int32_t WallpaperView::InitializeWallpaper(int32_t n) {
    if (n == 0) {
        Queue(m_paths.front, kWallpaperWidth, kWallpaperHeight, 0);
    } else {
        Queue(m_paths.rear, kWallpaperWidth, kWallpaperHeight, 1);
        Queue(m_paths.custom, kWallpaperWidth, kWallpaperHeight, 2);
    }
    return 0;
}

void WallpaperView::ResetWallpapers() {
    m_paths = DefaultWallpaperPaths();
    SaveWallpaperPaths(m_paths);
    InitializeWallpaper(0);
    InitializeWallpaper(1);
}

// Does nothing while the device folder still has entries. Once it has none, the stale list is
// dropped before the layout is told with value 2, so a count asked for in response is already 0.
void WallpaperView::OnDeviceChange() {
    if (FolderHasEntries(kDeviceFolder)) return;
    m_device.clear();
    UI::ViewSendMessage(kWallpaperViewMessages.first, 2, 0, 0);
}

void WallpaperView::Queue(const std::u16string& path, int32_t width, int32_t height, int32_t kind) {
    m_queue->Push({path, width, height, kind});
}

// Result 4, for instance, is kind 1: 7013 goes out with 1, then 7012 with 5 after the delay.
// Negative results send nothing.
void WallpaperView::OnDrawResult(int32_t result) {
    constexpr ViewMessageId kProgress = kWallpaperViewMessages.first;  // 7012
    constexpr ViewMessageId kDrawn = kWallpaperViewMessages.last;      // 7013
    if (result == kWallpaperPreviewDrawn) {
        UI::ViewSendMessage(kProgress, 1, 0, 0);
    } else if (result == kWallpaperTooLarge) {
        UI::ViewSendMessage(kProgress, 0, 0, 0);
    } else if (result >= 3 && result <= 5) {
        const int32_t kind = result - 3;
        UI::ViewSendMessage(kDrawn, static_cast<uint32_t>(kind), 0, 0);
        // Taken before the timer starts, so that SendLateMessage cannot look for the id before its
        // value is stored.
        std::lock_guard lock(g_lateMutex);
        const uintptr_t id = platform::win::SetTimer(nullptr, 0, kLateMessageMs, &SendLateMessage);
        if (id != 0) g_lateMessages[id] = kDrawnValue[kind];
    }
}
