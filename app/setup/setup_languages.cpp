/*
 * Finds the table row for a model and area and cuts its letters into two-letter codes.
 */
#include "app/setup/setup_languages.h"

#include <string_view>

namespace {

// Two letters per language.
constexpr std::string_view kEurope = "endefritesnlsvplelcs";

struct LanguageRow {
    uint8_t moduleFirst;
    uint8_t moduleLast;
    uint8_t area;
    std::string_view letters;
};

constexpr LanguageRow kLanguageRows[] = {
    {0, 0, 1, kEurope},    {0, 0, 3, "en"}, {1, 3, 0, "enfres"},   {1, 3, 1, kEurope},
    {1, 3, 2, "eninmsth"}, {1, 3, 3, "en"}, {1, 3, 4, "enjafres"},
};

}  // namespace

std::vector<uint16_t> SetupLanguagesFor(uint8_t module, uint8_t area) {
    std::vector<uint16_t> codes;
    for (const LanguageRow& row : kLanguageRows) {
        // The first matching row wins. Module 2 with area 0 reaches "enfres" and yields 0x656E,
        // 0x6672, 0x6573; module 0 with area 2 matches no row and yields an empty list.
        if (module < row.moduleFirst || module > row.moduleLast || area != row.area) continue;
        for (size_t i = 0; i + 1 < row.letters.size(); i += 2)
            codes.push_back(LanguageCode(row.letters[i], row.letters[i + 1]));
        break;
    }
    return codes;
}
