#pragma once
// What the colour model asks of the rest of the library: its record in settings block 10 and the
// key-light request to the MCU. The base is the library's own path through the root object; tests and
// the fuzzer put one of their own in its place.
#include <cstdint>

#include "platform/os/types.h"
#include "protocol/light/light_record.h"

inline constexpr uint8_t kKeyLightRequest = 177;

class CSystemData;

class LightLink {
public:
    // root: the root object being built (the model is made inside its constructor, before the
    // library's global points to it); null for whatever root the library has.
    explicit LightLink(CSystemData* root = nullptr) : m_pRoot(root) {}
    virtual ~LightLink() = default;
    // 0 when the block cannot be read (no store, no file).
    virtual BOOL LoadRecord(LightRecordBytes& bytes);
    virtual BOOL SaveRecord(const LightRecordBytes& bytes);
    // Key request 177 with value; 0 when nothing went out (no root, no protocol, start-up not done).
    virtual BOOL SendKeyLight(uint32_t value);
    // The MCU of this model lights the keys; the module 2 of sale area 4 has no key lighting.
    virtual bool KeysLit();

private:
    CSystemData* Root() const;
    CSystemData* m_pRoot;
};
