/*
 * Builds the record from two tables: ModelOf picks the model row for the sale area, the client
 * decides which texts of that row are used, and a last loop sets each capability bit whose
 * predicate holds. A new area or capability is therefore a new row, with BuildAccessoryInfo
 * unchanged.
 */
#include "protocol/ipod/accessory_info.h"

#include <span>

namespace {

struct AreaModel {
    int area;  // -1: any other
    const char16_t* iPodModel;
    const char16_t* pandoraName;
};

// The -1 row must stay last: no uint8_t area equals -1, and ModelOf answers the last row when
// nothing matches.
constexpr AreaModel kAreaModels[] = {
    {0, u"RV410", u"RV410"},
    {1, u"RV310E", u"RV310"},
    {-1, u"RV310A", u"RV310"},
};

struct CapabilityBit {
    uint32_t bit;
    bool (*set)(AccessoryFunction function, uint8_t module, uint8_t area);
};

constexpr CapabilityBit kCapabilityBits[] = {
    {1u << 0, [](AccessoryFunction, uint8_t m, uint8_t a) { return (m == 1 || m == 2) && a == 0; }},
    {1u << 1, [](AccessoryFunction f, uint8_t, uint8_t) { return f == AccessoryFunction::iPod; }},
    {1u << 2, [](AccessoryFunction, uint8_t m, uint8_t a) { return a == 0 || m == 3; }},
    {1u << 3, [](AccessoryFunction, uint8_t, uint8_t) { return true; }},
    {1u << 4, [](AccessoryFunction, uint8_t, uint8_t) { return true; }},
};

const AreaModel& ModelOf(uint8_t area) {
    for (const AreaModel& m : kAreaModels)
        if (m.area == area) return m;
    return kAreaModels[std::size(kAreaModels) - 1];
}

}  // namespace

platform::docking::AccInfo BuildAccessoryInfo(AccessoryFunction function, uint8_t module, uint8_t area) {
    platform::docking::AccInfo info;
    const AreaModel& model = ModelOf(area);
    const bool pandora = function == AccessoryFunction::Pandora;
    info.name = pandora ? model.pandoraName : u"CarNavigationSystem";
    info.manufacturer = u"Vantrel";
    info.model = pandora ? u"TK5807" : model.iPodModel;
    info.identifier = module == 3 ? u"A4F0E657" : u"3D7C40B2";
    info.value = 200;
    if (!pandora) info.options = {1, 0, 0, 1, 0, 0};
    // Example: the iPod client with module 3 and area 1 gets bits 1 to 4, 0x1E; bit 0 needs area
    // 0.
    for (const CapabilityBit& c : kCapabilityBits)
        if (c.set(function, module, area)) info.capabilities |= c.bit;
    return info;
}
