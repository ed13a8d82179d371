// UI: messages to the layout's elements and the layout's key-value store. Both tables are changed by
// script methods on the main thread only and read by the senders, which run there too: no lock.
#include <cstring>

#include "app/ui/sorted_array.h"
#include "app/ui/ui.h"
#include "platform/uiengine/ui_engine_api.h"
#include "protocol/system_data.h"

namespace {

constexpr uint32_t kElementRecordSize = sizeof(MsgElementRecord);
constexpr uint32_t kDataRecordSize = sizeof(ScriptDataRecord);

// Copies the found record, so the caller keeps no pointer into a table that a later insert or
// remove may change. If nothing is found, out is left untouched.
template <typename Record>
bool FindRecord(const SortedArray& table, const Record& key, Record* out) {
    BOOL found = 0;
    const uint32_t index = SortedArray::Find(table.begin, table.Count(sizeof(Record)), sizeof(Record), &key,
                                             CompareRecordKey, &found);
    if (!found) return false;
    std::memcpy(out, table.At(index, sizeof(Record)), sizeof(Record));
    return true;
}

}  // namespace

// Looks up the element registered for this message id and sends to it. The result is 0 without a
// UI object or a registered element, so callers may send before the layout has registered
// anything; the attempt is logged even then.
BOOL UI::ViewSendMessage(ViewMessageId id, uint32_t a, uint32_t b, uint32_t c) {
    if (!g_pUI) return 0;
    MsgElementRecord record{id, 0};
    const uintptr_t element =
        FindRecord(g_MsgElementTable, MsgElementRecord{id, 0}, &record) ? record.element : 0;
    CSystemData::WriteLog("UI::ViewSendMessage( message = %d ).\n", static_cast<int>(id));
    if (!element) return 0;
    return UIESendElementMessage(reinterpret_cast<platform::uiengine::ElementHandle>(element), id, a, b, c);
}

BOOL UI::RegisteMsgElement(uint32_t id, platform::uiengine::ElementHandle element) {
    const MsgElementRecord record{id, reinterpret_cast<uintptr_t>(element)};
    // A null element means unregister, and that returns 1 whether or not an entry existed.
    if (!element) {
        g_MsgElementTable.Remove(kElementRecordSize, &record, CompareRecordKey);
        return 1;
    }
    return g_MsgElementTable.Insert(kElementRecordSize, &record, CompareRecordKey, kSortedArrayGranularity);
}

BOOL UI::SetSystemData(uint32_t key, uint32_t value) {
    const ScriptDataRecord record{key, value};
    return g_ScriptDataTable.Insert(kDataRecordSize, &record, CompareRecordKey, kSortedArrayGranularity);
}

// An unknown key gives 0, which the caller cannot tell from a stored 0.
uint32_t UI::GetSystemData(uint32_t key) {
    ScriptDataRecord record{key, 0};
    return FindRecord(g_ScriptDataTable, ScriptDataRecord{key, 0}, &record) ? record.value : 0;
}
