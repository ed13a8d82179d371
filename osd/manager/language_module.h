#pragma once
// A language module: the translated texts of the OSD by text id. Modules are data files of the flash
// disk, read by a strict parser and never run:
//   "TK58-LANG 1" LF, then one line per text: decimal id, TAB, UTF-8 text, LF.
// Ids ascend strictly; a text holds at most 260 UTF-16 units and no control character; the file is
// at most 1 MiB. A file that breaks any rule is refused as a whole.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kLanguageModuleMaxBytes = 1u << 20;
inline constexpr size_t kLanguageTextMax = 260;
inline constexpr std::string_view kLanguageModuleHeader = "TK58-LANG 1";

class LanguageModule {
public:
    // Null when the bytes are not a valid module.
    static std::unique_ptr<LanguageModule> Parse(std::span<const uint8_t> bytes);
    // Loads by device path; null when missing, too large or invalid.
    static std::unique_ptr<LanguageModule> Load(std::u16string_view devicePath, std::u16string name);

    // The text of id, nothing when the module has none.
    std::optional<std::u16string_view> Text(uint32_t id) const;
    size_t Size() const { return m_ids.size(); }
    const std::u16string& Name() const { return m_name; }

private:
    std::vector<uint32_t> m_ids;
    std::vector<std::u16string> m_texts;
    std::u16string m_name;
};
