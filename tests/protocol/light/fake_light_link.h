#pragma once
// Test fake of the colour model's link: a record held in memory instead of settings block 10, and the
// key-light requests recorded instead of sent. Requests are refused until mcuReady, as the MCU
// protocol refuses them before the start-up exchange.
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/light/light_link.h"

class FakeLightLink : public LightLink {
public:
    BOOL LoadRecord(LightRecordBytes& bytes) override {
        if (!stored) return 0;
        bytes = *stored;
        return 1;
    }
    BOOL SaveRecord(const LightRecordBytes& bytes) override {
        stored = bytes;
        saves.push_back(DecodeLightRecord(bytes));
        return 1;
    }
    BOOL SendKeyLight(uint32_t value) override {
        if (!mcuReady) return 0;
        sent.push_back(value);
        return 1;
    }
    bool KeysLit() override { return keysLit; }

    void Clear() {
        saves.clear();
        sent.clear();
    }

    std::optional<LightRecordBytes> stored;  // none: the block cannot be read
    std::vector<LIGHT_SAVE_RECORD> saves;
    std::vector<uint32_t> sent;
    bool mcuReady = true;
    bool keysLit = true;
};

// The key-light value of a colour: the low byte keep, then the colour inverted.
inline uint32_t KeyLightValue(uint8_t r, uint8_t g, uint8_t b, bool keep) {
    return (keep ? 1u : 0u) | uint32_t(255 - r) << 8 | uint32_t(255 - g) << 16 | uint32_t(255 - b) << 24;
}
inline uint32_t KeyLightValue(const LIGHT_COLOR_ENTRY& c, bool keep) {
    return KeyLightValue(c.byRed, c.byGreen, c.byBlue, keep);
}
