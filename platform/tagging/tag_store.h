#pragma once
// TagStore: one source's file of saved song tags below the device root. Read once and kept until
// Close; every change writes the whole file anew beside the old one and renames it over it, so that a
// power cut leaves either the old or the new file. A file that is not valid counts as empty.
// Thread-safe: the module library's thread adds tags while the program reads the count.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/tagging/tag_file.h"

namespace platform::tagging {

class TagStore {
public:
    explicit TagStore(std::u16string devicePath) : m_path(std::move(devicePath)) {}

    uint32_t Count();
    std::vector<TagRecord> Records();
    // False when the file cannot be written or max tags are kept already; the tags kept stay as
    // they were.
    bool Add(const TagRecord& record, uint32_t max = kTagRecordsMax);
    // Removes the tag at index; false when there is no such tag or the file cannot be written.
    bool Delete(uint32_t index);
    bool Clear();
    // Forgets what was read; the next call reads the file again.
    void Close();

private:
    void LoadLocked();
    bool WriteLocked(const std::vector<TagRecord>& records);

    std::mutex m_mutex;
    const std::u16string m_path;
    bool m_loaded = false;
    std::string m_loadedFrom;  // the host file the records were read from
    std::vector<TagRecord> m_records;
};

}  // namespace platform::tagging
