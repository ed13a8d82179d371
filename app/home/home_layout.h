#pragma once
// HOME_LAYOUT_RECORD: the arrangement of the home menu's icons, kept in the settings file (block 2 at
// offset 1036, 55 bytes). The record crosses into the store library, so it travels as bytes written
// and read one by one (HomeLayoutToBytes, HomeLayoutFromBytes), never as the struct.
//
//   bytes 0 to 3    counts of ids read into the front, rear, custom and short-cut lists when the
//                   defaults were built; the rear count bounds the rear-source rotation
//   bytes 4 to 53   50 slots of program ids: 0 to 19 front, 20 to 29 rear, 30 to 39 custom,
//                   40 to 49 short-cut (an id 0 is an empty slot)
//   byte 54         reserved; never written by the program
#include <array>
#include <cstdint>
#include <string>

#include "platform/os/types.h"

class CSystemData;

inline constexpr uint32_t kHomeLayoutBlock = 2;
inline constexpr uint32_t kHomeLayoutOffset = 1036;
inline constexpr uint32_t kHomeLayoutSize = 55;
inline constexpr unsigned kHomeSlotCount = 50;

enum HomeList : uint8_t {
    kHomeFrontList,
    kHomeRearList,
    kHomeCustomList,
    kHomeShortCutList,
};
inline constexpr unsigned kHomeListCount = 4;

// Where each list lies among the slots.
struct HomeListPlace {
    uint8_t firstSlot;
    uint8_t slots;
};
inline constexpr HomeListPlace kHomeListPlaces[kHomeListCount] = {{0, 20}, {20, 10}, {30, 10}, {40, 10}};

struct HOME_LAYOUT_RECORD {
    uint8_t abyCount[kHomeListCount];  // by HomeList
    uint8_t abySlot[kHomeSlotCount];
    uint8_t byReserved;

    uint8_t* List(HomeList list) { return abySlot + kHomeListPlaces[list].firstSlot; }
    const uint8_t* List(HomeList list) const { return abySlot + kHomeListPlaces[list].firstSlot; }
    bool operator==(const HOME_LAYOUT_RECORD&) const = default;
};
static_assert(sizeof(HOME_LAYOUT_RECORD) == kHomeLayoutSize);

using HomeLayoutBytes = std::array<uint8_t, kHomeLayoutSize>;

HomeLayoutBytes HomeLayoutToBytes(const HOME_LAYOUT_RECORD& record);
HOME_LAYOUT_RECORD HomeLayoutFromBytes(const HomeLayoutBytes& bytes);

// A count larger than its list would let the rear rotation read past the list: each count is cut to
// its list's slots. True when a count had to be cut.
bool ClampHomeLayoutCounts(HOME_LAYOUT_RECORD& record);

// Loads the record from the settings file through the library's settings store; the loaded counts are
// clamped (ClampHomeLayoutCounts). On failure (no store, nothing stored) record is left as it was.
BOOL LoadHomeLayout(HOME_LAYOUT_RECORD& record);
// Saves the whole record; the store's answer.
BOOL SaveHomeLayout(const HOME_LAYOUT_RECORD& record);

// The section of "\FlashDisk\TK58\system.ini" that holds the defaults for this model and sale area:
// "SourceMenuIcon_<Module>_<Area>".
std::u16string HomeLayoutSection(uint8_t module, uint8_t area);

// Builds the four lists from the defaults ("Front", "Rear", "Custom", "ShortCut" of the model's
// section, with built-in values for missing keys) and puts them over the slots; each count is set as
// its list is read. An empty Front value stops the reading: all slots empty, the counts as they were.
// Ids beyond a list's slots are dropped. Without root the built-in values of model 0, area 0 are used.
void BuildHomeLayoutDefaults(HOME_LAYOUT_RECORD& record, CSystemData* root);
