#include "protocol/ipod/ipod_volume_table.h"

namespace {

// Three steep steps, then 1308 per level up to 26, then 654 per level up to 40 (65535).
constexpr std::array<uint16_t, kiPodVolumeLevels> MakeTable() {
    std::array<uint16_t, kiPodVolumeLevels> t{0, 13215, 19755, 24987};
    for (int level = 4; level <= 26; ++level) t[level] = static_cast<uint16_t>(27603 + 1308 * (level - 4));
    for (int level = 26; level <= 40; ++level) t[level] = static_cast<uint16_t>(56379 + 654 * (level - 26));
    return t;
}

constexpr auto kTable = MakeTable();
static_assert(kTable[40] == 65535);
static_assert(kTable[26] == 56379);

}  // namespace

const std::array<uint16_t, kiPodVolumeLevels>& iPodVolumeTable() {
    return kTable;
}
