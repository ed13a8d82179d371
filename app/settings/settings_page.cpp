/*
 * Reads and changes settings through table rows: the item number finds a row, and the row names
 * the field's bits, how they are stored and which request follows. Get decodes the field under the
 * protocol's lock. Set merges the value with Stored and writes it under the same lock, then lets
 * go of the lock before Send and the row's after callback run. Both work on the shared s_pSettings
 * and answer 0 while it is null.
 */
#include "app/settings/settings_page.h"

#include "platform/os/recursive_lock.h"
#include "protocol/system_data.h"

using platform::os::LockGuard;

SYSTEM_SETTINGS* SettingsPage::s_pSettings = nullptr;

namespace {

uint32_t Mask(uint8_t width) {
    // Width 2 gives 3. Width 32 needs its own case, because shifting a 32-bit value by 32 is
    // undefined.
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// The field's bits as the page stores them for value.
uint32_t Stored(const PageItem& row, uint32_t old, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    uint32_t bits = 0;
    switch (row.store) {
        case ItemStore::kNone:
            return old;
        case ItemStore::kWhole:
            // Returned uncut and without regard to bit and width; StoreField does the cutting to
            // the field.
            return v;
        case ItemStore::kBool:
            bits = ((value != 0) != row.inverted) ? 1u : 0u;
            break;
        case ItemStore::kLowBit:
            bits = v & 1u;
            break;
        case ItemStore::kMasked:
            bits = v & Mask(row.width);
            break;
    }
    const uint32_t mask = Mask(row.width) << row.bit;
    // Only the row's bits move: with old 0b1001, bit 1, width 2 and value 2, the mask is 0b0110
    // and the result 0b1101.
    return (old & ~mask) | ((bits << row.bit) & mask);
}

}  // namespace

CProtocol* SettingsPage::Protocol() {
    return RootProtocol();
}

const PageItem* SettingsPage::Find(std::span<const PageItem> table, uint32_t item) {
    for (const PageItem& row : table) {
        if (row.item == item) return &row;
    }
    return nullptr;
}

int32_t SettingsPage::Get(std::span<const PageItem> table, int32_t item) {
    // A negative item turns into a large unsigned number, -1 into 4294967295, and so finds no row
    // in a table of small item numbers.
    const PageItem* row = Find(table, static_cast<uint32_t>(item));
    SYSTEM_SETTINGS* s = s_pSettings;
    CProtocol* protocol = Protocol();
    if (!row || !s || !protocol) return 0;
    // Read under the lock: the MCU's answers write the block on the tick.
    LockGuard guard(protocol->m_csLock);
    if (row->get == ItemGet::kHidden) return kItemHidden;
    if (row->get == ItemGet::kZero) return 0;
    if (row->hidden && row->hidden(*s)) return kItemHidden;
    if (row->read) return row->read(*s);
    const uint32_t field = settings_layout::ReadField(*s, row->field);
    if (row->store == ItemStore::kWhole) return static_cast<int32_t>(field);
    const uint32_t bits = (field >> row->bit) & Mask(row->width);
    if (row->inverted) return bits == 0 ? 1 : 0;
    return static_cast<int32_t>(bits);
}

int32_t SettingsPage::Set(std::span<const PageItem> table, int32_t item, int32_t value) {
    const PageItem* row = Find(table, static_cast<uint32_t>(item));
    SYSTEM_SETTINGS* s = s_pSettings;
    CProtocol* protocol = Protocol();
    if (!row || !s || !protocol) return 0;
    bool changed = false;
    {
        LockGuard guard(protocol->m_csLock);
        // Leaves before the store and before Send, so a refusal has no effect beyond its answer.
        if (row->allow && !row->allow(*s, value)) return row->refusedAnswer;
        if (row->store != ItemStore::kNone) {
            const uint32_t old = settings_layout::ReadField(*s, row->field);
            settings_layout::StoreField(*s, row->field, Stored(*row, old, value));
            // Compares what the field reads back, not the value asked for, so bits lost in the
            // store do not count as a change.
            changed = settings_layout::ReadField(*s, row->field) != old;
        }
        if (row->underLock) row->underLock(*s, value);
    }
    Send(*row, value);
    if (row->after) row->after(*s, value, changed);
    return row->answer;
}

void SettingsPage::Send(const PageItem& row, int32_t value) {
    CProtocol* protocol = Protocol();
    if (!protocol) return;
    switch (row.request) {
        case ItemRequest::kNone:
            break;
        case ItemRequest::kGroup:
            protocol->TxMcuSetSettingReq(row.arg, 0);
            break;
        case ItemRequest::kFad:
            protocol->TxMcuSetFadReq();
            break;
        case ItemRequest::kFilter:
            protocol->TxMcuSetFilterSetting();
            break;
        case ItemRequest::kKey:
            // A row with keyValue 4 sends 4 whatever the caller passed; with keyValue 0 the
            // caller's value goes out.
            protocol->TxMcuKeyReq(row.arg, row.keyValue != 0 ? row.keyValue : static_cast<uint32_t>(value));
            break;
    }
}
