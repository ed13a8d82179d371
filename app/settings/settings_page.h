#pragma once
// The shared pattern of the settings pages: each page is a constant table of items (which bits of
// which SYSTEM_SETTINGS field, stored inverted or not, the request that carries a change to the MCU,
// when the page hides the item) walked by one getter and one setter.
//
// Every change is made under CProtocol::m_csLock and stored through the settings layout's
// width-aware store, so that a field keeps only what its settings group carries: what a getter
// answers is what the MCU got.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "protocol/mcu/protocol.h"
#include "protocol/mcu/settings_layout.h"

// A field of SYSTEM_SETTINGS for a page's table.
#define TK58_SETTING(member)                                                      \
    settings_layout::FieldRef {                                                   \
        static_cast<uint16_t>(offsetof(SYSTEM_SETTINGS, member)),                 \
            static_cast<uint8_t>(sizeof(std::declval<SYSTEM_SETTINGS&>().member)) \
    }

// The value a getter answers for an item the page does not show.
inline constexpr int32_t kItemHidden = 255;

enum class ItemGet : uint8_t {
    kValue,   // the stored bits (1 when clear for an inverted bit)
    kHidden,  // 255
    kZero,    // 0
};

enum class ItemStore : uint8_t {
    kNone,    // nothing stored
    kWhole,   // the value, cut to the field's width
    kBool,    // one bit: set when the value is not 0 (inverted: when it is 0)
    kLowBit,  // one bit: the lowest bit of the value
    kMasked,  // width bits: the value's low bits
};

enum class ItemRequest : uint8_t {
    kNone,
    kGroup,   // TxMcuSetSettingReq(arg, 0)
    kFad,     // TxMcuSetFadReq
    kFilter,  // TxMcuSetFilterSetting
    kKey,     // TxMcuKeyReq(arg, value), or keyValue when that is not 0
};

struct PageItem {
    uint32_t item;
    settings_layout::FieldRef field{0, 0};
    uint8_t bit = 0;
    uint8_t width = 1;
    ItemStore store = ItemStore::kNone;
    bool inverted = false;
    ItemGet get = ItemGet::kValue;
    ItemRequest request = ItemRequest::kNone;
    uint8_t arg = 0;
    uint32_t keyValue = 0;
    // The setter's answer.
    int32_t answer = 1;
    // When set and true, the getter answers 255.
    bool (*hidden)(const SYSTEM_SETTINGS&) = nullptr;
    // When set: the getter's answer in place of the stored bits.
    int32_t (*read)(const SYSTEM_SETTINGS&) = nullptr;
    // When set and false, the setter changes nothing, sends nothing and answers refusedAnswer.
    bool (*allow)(const SYSTEM_SETTINGS&, int32_t value) = nullptr;
    int32_t refusedAnswer = 0;
    // Under the lock, after the store: the item's own change (value as given, stored as cut).
    void (*underLock)(SYSTEM_SETTINGS&, int32_t value) = nullptr;
    // After the request, without the lock: the item's effect elsewhere. changed: the stored bits moved.
    void (*after)(const SYSTEM_SETTINGS&, int32_t value, bool changed) = nullptr;
};

class SettingsPage {
public:
    // The settings block every page works on: set to the protocol's block when the views are made;
    // null until then (every page then answers 0 and changes nothing).
    static void SetSettings(SYSTEM_SETTINGS* settings) { s_pSettings = settings; }
    static SYSTEM_SETTINGS* Settings() { return s_pSettings; }
    // The protocol whose lock guards the block and whose requests carry a change.
    static CProtocol* Protocol();

    // The item of a table, null when the table has none.
    static const PageItem* Find(std::span<const PageItem> table, uint32_t item);
    // The getter: 0 for an item outside the table.
    static int32_t Get(std::span<const PageItem> table, int32_t item);
    // The setter: 0 for an item outside the table (nothing changes), else the item's answer.
    static int32_t Set(std::span<const PageItem> table, int32_t item, int32_t value);
    // The request of one item.
    static void Send(const PageItem& row, int32_t value);

private:
    static SYSTEM_SETTINGS* s_pSettings;
};
