/*
 * Keeps a small sorted set of layer numbers in a fixed array by shifting the slots in place on
 * insertion and removal.
 */
#include "osd/miniwin/mini_win_layers.h"

bool MiniWinLayers::Contains(uint8_t layer) const {
    if (layer == 0) return false;
    for (uint8_t s : m_slots)
        if (s == layer) return true;
    return false;
}

void MiniWinLayers::Add(uint8_t layer) {
    if (layer == 0 || Contains(layer) || m_slots[kSlots - 1] != 0) return;
    unsigned at = 0;
    while (at < kSlots && m_slots[at] != 0 && m_slots[at] < layer) ++at;
    // Shifts from the back so that no slot is overwritten before it is copied: adding 3 to 1, 4, 5
    // gives 1, 3, 4, 5.
    for (unsigned i = kSlots - 1; i > at; --i) m_slots[i] = m_slots[i - 1];
    m_slots[at] = layer;
}

void MiniWinLayers::Remove(uint8_t layer) {
    if (layer == 0) return;
    for (unsigned i = 0; i < kSlots; ++i) {
        if (m_slots[i] != layer) continue;
        for (unsigned j = i; j + 1 < kSlots; ++j) m_slots[j] = m_slots[j + 1];
        m_slots[kSlots - 1] = 0;
        return;
    }
}

uint8_t MiniWinLayers::Top() const {
    uint8_t top = 0;
    for (uint8_t s : m_slots)
        if (s > top) top = s;
    return top;
}
