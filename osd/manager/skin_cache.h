#pragma once
// SkinCache: decoded skin bitmaps by string-table id, so that a bar shown again (or redrawn row by
// row) does not read and decode its files again. An entry serves only while its file is the one that
// was decoded (same host path, device, inode, size and change times); another device root or a
// replaced file loads anew. The least recently drawn bitmaps go first when the budget is full.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/bitmap.h"

class SkinCache {
public:
    // Decoded pixels kept at most (the backgrounds of a few bars and their buttons).
    static constexpr size_t kDefaultBudgetBytes = 8u << 20;

    explicit SkinCache(size_t budgetBytes = kDefaultBudgetBytes) : m_budget(budgetBytes) {}

    // The bitmap of skin id at devicePath; null when the file is missing, unreadable or refused
    // (nothing is kept for it then).
    std::shared_ptr<platform::gdi::Bitmap> Get(uint32_t id, std::u16string_view devicePath);
    void Clear();

    size_t Count() const;
    size_t Bytes() const;
    // Files read and decoded since construction.
    uint64_t Loads() const;

    // What tells one file from another without reading it.
    struct FileStamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    struct Entry {
        std::string hostPath;
        FileStamp stamp;
        std::shared_ptr<platform::gdi::Bitmap> bitmap;
        size_t bytes = 0;
        std::list<uint32_t>::iterator recent;
    };

    void xDrop(std::unordered_map<uint32_t, Entry>::iterator at);

    const size_t m_budget;
    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, Entry> m_entries;
    std::list<uint32_t> m_recent;  // most recently drawn first
    size_t m_bytes = 0;
    uint64_t m_loads = 0;
};
