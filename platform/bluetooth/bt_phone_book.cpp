/*
 * Keeps downloaded contacts and calls in one capped vector per list, answering a bad list or index
 * with false, 0 or nullptr. Number relies on Entry for its bounds checks, and the pointers both
 * return lead into the vectors, so a later Add or Clear on that list can invalidate them.
 */
#include "platform/bluetooth/bt_phone_book.h"

namespace platform::bluetooth {

namespace {

// Only a to z change; accented letters must match exactly.
char16_t Fold(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

}  // namespace

void BtPhoneBook::Clear(int list) {
    if (ValidList(list)) m_lists[list].clear();
}

bool BtPhoneBook::Add(int list, BtEntry entry) {
    if (!ValidList(list) || m_lists[list].size() >= kMaxEntries) return false;
    if (entry.name.empty() && entry.numbers.empty()) return false;
    // Surplus numbers are dropped but the entry is kept: ten numbers become the first eight.
    if (entry.numbers.size() > kMaxNumbers) entry.numbers.resize(kMaxNumbers);
    m_lists[list].push_back(std::move(entry));
    return true;
}

int BtPhoneBook::Total(int list) const {
    return ValidList(list) ? static_cast<int>(m_lists[list].size()) : 0;
}

const BtEntry* BtPhoneBook::Entry(int list, int index) const {
    if (!ValidList(list) || index < 0 || static_cast<size_t>(index) >= m_lists[list].size()) return nullptr;
    return &m_lists[list][static_cast<size_t>(index)];
}

const BtNumber* BtPhoneBook::Number(int list, int index, uint8_t number) const {
    const BtEntry* e = Entry(list, index);
    if (!e || e->numbers.empty()) return nullptr;
    // 255 cannot clash with a real index, since Add caps the numbers at eight.
    const size_t i = number == kFirstNumber ? 0 : number;
    return i < e->numbers.size() ? &e->numbers[i] : nullptr;
}

int BtPhoneBook::FindPrefix(std::u16string_view prefix) const {
    if (prefix.empty()) return -1;
    const std::vector<BtEntry>& book = m_lists[0];
    for (size_t i = 0; i < book.size(); ++i) {
        const std::u16string& name = book[i].name;
        // Keeps name[k] in range in the loop below.
        if (name.size() < prefix.size()) continue;
        size_t k = 0;
        while (k < prefix.size() && Fold(name[k]) == Fold(prefix[k])) ++k;
        if (k == prefix.size()) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform::bluetooth
