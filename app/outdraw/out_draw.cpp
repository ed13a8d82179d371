/*
 * Builds each out-draw element as a chain: a named memory mapping, a surface over its pixels, and
 * an image element over that surface. The three are filed as one record in a global map keyed by
 * the element handle, through which destruction and alpha reversal find them again. Release takes
 * the chain apart in reverse.
 */
#include "app/outdraw/out_draw.h"

#include <memory>

#include "platform/uiengine/ui_engine_api.h"

using platform::uiengine::ElementHandle;
using platform::uiengine::NamedSharedMemory;

OutDrawElementMap g_OutDrawElements;

OutDrawElementMap::~OutDrawElementMap() {
    for (auto& [element, record] : records) delete record.mapping;
    records.clear();
}

namespace {

// Works from the user to the used: the surface points into the mapping, so the pixels are unmapped
// last. Null handles are skipped, so a caller can clear a field first to keep that object from
// being released here.
void Release(OUTDRAW_RECORD& record) {
    if (record.element) UIEReleaseImageElement(record.element);
    record.element = nullptr;
    if (record.surface) UIEReleaseSurface(record.surface);
    record.surface = nullptr;
    delete record.mapping;  // unmaps and closes
    record.mapping = nullptr;
    record.pixels = nullptr;
}

}  // namespace

ElementHandle CreateOutDrawElement(std::u16string_view name, int32_t width, int32_t height) {
    if (!NamedSharedMemory::IsValidName(name)) return nullptr;
    if (width < 1 || width > kOutDrawMaxSide || height < 1 || height > kOutDrawMaxSide) return nullptr;
    // The side limits above cap this at 4096 x 4096 x 4 = 67,108,864 bytes.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // Owns the block until release() hands it to the record, so each early return below also
    // unmaps it.
    auto mapping = std::make_unique<NamedSharedMemory>();
    if (mapping->Open(name, static_cast<size_t>(bytes)) == NamedSharedMemory::Result::Failed) return nullptr;
    const platform::uiengine::SurfaceHandle surface =
        UIECreateSharedSurface(width, height, width * 4, mapping->Data());
    if (!surface) return nullptr;
    const ElementHandle element = UIECreateImageElement(surface, 0);
    if (!element) {
        UIEReleaseSurface(surface);
        return nullptr;
    }
    const auto old = g_OutDrawElements.records.find(element);
    if (old != g_OutDrawElements.records.end()) {
        // The engine handed the element out again: its old image element is gone, the rest is released.
        old->second.element = nullptr;
        Release(old->second);
        g_OutDrawElements.records.erase(old);
    }
    OUTDRAW_RECORD record;
    record.pixels = mapping->Data();
    record.mapping = mapping.release();
    record.surface = surface;
    record.element = element;
    g_OutDrawElements.records.emplace(element, record);
    return element;
}

void DestroyOutDrawElement(ElementHandle element) {
    const auto it = g_OutDrawElements.records.find(element);
    if (it == g_OutDrawElements.records.end()) return;
    Release(it->second);
    g_OutDrawElements.records.erase(it);
}

void ReverseOutDrawAlpha(ElementHandle element) {
    const auto it = g_OutDrawElements.records.find(element);
    if (it != g_OutDrawElements.records.end() && it->second.surface) UIEReverseAlpha(it->second.surface);
}
