#pragma once
// The phone book and the four call lists the module downloads from the connected phone: list 0 the
// phone book, 1 dialled, 2 received, 3 missed, 4 every call. An entry has a name, one or more numbers
// with their types, and (call lists) a date and a time. Not thread-safe: the module guards it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::bluetooth {

struct BtNumber {
    std::u16string number;
    uint8_t type = 0;  // 0 other, 1 mobile, 2 home, 3 work
};

struct BtEntry {
    std::u16string name;
    std::vector<BtNumber> numbers;
    std::u16string date;
    std::u16string time;
};

class BtPhoneBook {
public:
    static constexpr int kLists = 5;
    static constexpr size_t kMaxEntries = 5000;
    static constexpr size_t kMaxNumbers = 8;
    static constexpr uint8_t kFirstNumber = 255;

    static bool ValidList(int list) { return list >= 0 && list < kLists; }

    void Clear(int list);
    // Adds an entry (false when the list is full or the entry has no name and no number).
    bool Add(int list, BtEntry entry);
    int Total(int list) const;
    const BtEntry* Entry(int list, int index) const;
    // The number at index (kFirstNumber: the first) of an entry, or nullptr.
    const BtNumber* Number(int list, int index, uint8_t number) const;

    // The first entry of the phone book whose name begins with prefix (ASCII letters without regard to
    // case), or -1.
    int FindPrefix(std::u16string_view prefix) const;

private:
    std::vector<BtEntry> m_lists[kLists];
};

}  // namespace platform::bluetooth
