#pragma once
// The mini window's open layers: up to five layer numbers 1 to 5, kept in ascending order over the
// occupied slots with the free slots (0) behind them, so that the first free slot, the top layer and
// a removal never depend on how the set was filled.
#include <array>
#include <cstdint>

class MiniWinLayers {
public:
    static constexpr unsigned kSlots = 5;

    // Inserts layer in order; nothing when it is there, 0, or the set is full.
    void Add(uint8_t layer);
    // Removes layer and moves the slots behind it forward; nothing when it is not there.
    void Remove(uint8_t layer);
    void Clear() { m_slots = {}; }
    bool Empty() const { return m_slots[0] == 0; }
    bool Contains(uint8_t layer) const;
    // The highest open layer, 0 when none.
    uint8_t Top() const;
    const std::array<uint8_t, kSlots>& Slots() const { return m_slots; }

private:
    std::array<uint8_t, kSlots> m_slots{};
};
