#pragma once
// Out-draw elements: pictures that program code draws into named shared memory (32-bit pixels, rows
// top-down, width x 4 bytes each) and the layout shows through an image element of the UI engine over
// those pixels. Any code that knows the name opens the same block (NamedSharedMemory) and draws.
//
// Sizes are 1 to 4096 pixels a side; an existing block of the name that is smaller than asked is
// refused rather than overrun. A record created under an element that already has one releases the
// old record first.
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/uiengine/script_value.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/uiengine/ui_engine.h"

inline constexpr int32_t kOutDrawMaxSide = 4096;

// One element's objects; pointer-sized fields.
struct OUTDRAW_RECORD {
    platform::uiengine::NamedSharedMemory* mapping = nullptr;  // owned by the record
    uint8_t* pixels = nullptr;
    platform::uiengine::SurfaceHandle surface = nullptr;
    platform::uiengine::ElementHandle element = nullptr;
};

// The records by element. At exit it closes the mappings without releasing the engine's objects
// (the engine has been stopped by then).
class OutDrawElementMap {
public:
    OutDrawElementMap() = default;
    ~OutDrawElementMap();
    OutDrawElementMap(const OutDrawElementMap&) = delete;
    OutDrawElementMap& operator=(const OutDrawElementMap&) = delete;

    std::map<platform::uiengine::ElementHandle, OUTDRAW_RECORD> records;
};
extern OutDrawElementMap g_OutDrawElements;

// Creates the block, the surface and the image element; null (nothing created) for a refused name or
// size, or when any part cannot be created.
platform::uiengine::ElementHandle CreateOutDrawElement(std::u16string_view name, int32_t width,
                                                       int32_t height);
// Releases the element's image element, surface and mapping; unknown elements are ignored.
void DestroyOutDrawElement(platform::uiengine::ElementHandle element);
// Reverses the alpha bytes of a known element's surface.
void ReverseOutDrawAlpha(platform::uiengine::ElementHandle element);
