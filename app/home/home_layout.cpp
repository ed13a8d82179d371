/*
 * Keeps the home icon arrangement in the settings store and builds it anew from system.ini.
 * Loading goes from store bytes to record to clamped counts; saving turns the record into bytes
 * again. BuildHomeLayoutDefaults changes the record in memory alone, so its caller must save it
 * afterwards.
 */
#include "app/home/home_layout.h"

#include <iterator>
#include <string>

#include "app/home/parse_byte_list.h"
#include "platform/ini/ini_file.h"
#include "platform/os/utf16.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

namespace {

using platform::ini::kSystemIni;
// The defaults are read into a buffer of this many characters.
constexpr uint32_t kDefaultsTextSize = 200;

// The list value picks both the slot range and the count that the parsed ids go to.
struct DefaultList {
    const char16_t* key;
    const char16_t* value;  // used when the key is missing
    HomeList list;
};

// In reading order: an empty Front value ends the reading.
constexpr DefaultList kDefaultLists[] = {
    {u"Front", u"5,18,15,1,7,16,4,2,24,22,12,13,17,94", kHomeFrontList},
    {u"Rear", u"1,4,12,13,68", kHomeRearList},
    {u"Custom", u"71,72,93,85,86,87", kHomeCustomList},
    {u"ShortCut", u"5,1,18,15,4", kHomeShortCutList},
};
static_assert(std::size(kDefaultLists) == kHomeListCount);

// The value of key, its length in characters.
uint32_t ReadDefault(CSystemData* root, const char16_t* section, const DefaultList& entry,
                     char16_t (&text)[kDefaultsTextSize]) {
    if (root)
        return root->GetSectionKeyString(section, entry.key, entry.value, text, kDefaultsTextSize,
                                         kSystemIni);
    // Without root there is no reader for the ini file, so the built-in value is copied instead.
    return static_cast<uint32_t>(platform::os::StrCopy(text, kDefaultsTextSize, entry.value));
}

}  // namespace

// Writes 4 counts, 50 slots and the reserved byte, 55 in all. HomeLayoutFromBytes must read in the
// same order, or stored layouts come back shifted.
HomeLayoutBytes HomeLayoutToBytes(const HOME_LAYOUT_RECORD& record) {
    HomeLayoutBytes bytes{};
    size_t at = 0;
    for (uint8_t count : record.abyCount) bytes[at++] = count;
    for (uint8_t id : record.abySlot) bytes[at++] = id;
    bytes[at++] = record.byReserved;
    return bytes;
}

HOME_LAYOUT_RECORD HomeLayoutFromBytes(const HomeLayoutBytes& bytes) {
    HOME_LAYOUT_RECORD record{};
    size_t at = 0;
    for (uint8_t& count : record.abyCount) count = bytes[at++];
    for (uint8_t& id : record.abySlot) id = bytes[at++];
    record.byReserved = bytes[at++];
    return record;
}

bool ClampHomeLayoutCounts(HOME_LAYOUT_RECORD& record) {
    bool cut = false;
    for (unsigned list = 0; list < kHomeListCount; ++list) {
        // A rear count of 12, for example, becomes 10, while a front count of 12 stays because
        // that list has 20 slots.
        if (record.abyCount[list] > kHomeListPlaces[list].slots) {
            record.abyCount[list] = kHomeListPlaces[list].slots;
            cut = true;
        }
    }
    return cut;
}

BOOL LoadHomeLayout(HOME_LAYOUT_RECORD& record) {
    CDataManager* store = GetDataManagerPointer();
    if (!store) return 0;
    HomeLayoutBytes bytes{};
    // Loads into a local buffer, so that a failed load leaves the caller's record untouched.
    if (!store->LoadData(kHomeLayoutBlock, kHomeLayoutOffset, kHomeLayoutSize, bytes.data())) return 0;
    record = HomeLayoutFromBytes(bytes);
    ClampHomeLayoutCounts(record);
    return 1;
}

BOOL SaveHomeLayout(const HOME_LAYOUT_RECORD& record) {
    CDataManager* store = GetDataManagerPointer();
    if (!store) return 0;
    const HomeLayoutBytes bytes = HomeLayoutToBytes(record);
    return store->SaveData(kHomeLayoutBlock, kHomeLayoutOffset, kHomeLayoutSize, bytes.data());
}

// Model 2 with area 1 gives "SourceMenuIcon_2_1".
std::u16string HomeLayoutSection(uint8_t module, uint8_t area) {
    const std::string name = "SourceMenuIcon_" + std::to_string(module) + "_" + std::to_string(area);
    return platform::os::FromUtf8(name);
}

void BuildHomeLayoutDefaults(HOME_LAYOUT_RECORD& record, CSystemData* root) {
    const std::u16string section = HomeLayoutSection(root ? root->m_byModule : 0, root ? root->m_byArea : 0);
    // Starts at zero, so places that a short list does not fill end up as empty slots.
    uint8_t slots[kHomeSlotCount] = {};
    for (const DefaultList& entry : kDefaultLists) {
        char16_t text[kDefaultsTextSize] = {};
        const uint32_t length = ReadDefault(root, section.c_str(), entry, text);
        const HomeListPlace place = kHomeListPlaces[entry.list];
        uint32_t count = 0;
        // For the front list a failed parse ends the loop before its count is stored. For the
        // other lists the result is ignored: their count is stored and the reading goes on.
        if (!ParseByteList(slots + place.firstSlot, place.slots, &count, text, length) &&
            entry.list == kHomeFrontList) {
            break;  // no front list: nothing more is read
        }
        record.abyCount[entry.list] = static_cast<uint8_t>(count);
    }
    // Also reached after the break, so the old slots are replaced in either case.
    for (unsigned i = 0; i < kHomeSlotCount; ++i) record.abySlot[i] = slots[i];
}
