#pragma once
// The layout's elements: named, created on first use, with the two switches of each element and,
// for image elements, the surface they show. Handles are numbers that are never reused.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uiengine/script_value.h"
#include "platform/uiengine/ui_element.h"

namespace platform::uiengine {

struct SurfaceObject;
using SurfaceHandle = SurfaceObject*;

class ElementTable {
public:
    struct Element {
        std::string name;
        ElementHandle parent = nullptr;
        std::vector<ElementHandle> children;
        bool stateA = false;
        bool stateB = false;
        SurfaceHandle surface = nullptr;  // image elements only
        std::unique_ptr<CUIElement> object;
    };

    // The element of that name, made (below parent) when it does not exist yet. Null when the name is
    // not an element name.
    ElementHandle Obtain(std::string_view name, ElementHandle parent);
    ElementHandle Find(std::string_view name) const;
    Element* Get(ElementHandle handle);
    const Element* Get(ElementHandle handle) const;
    ElementHandle Child(ElementHandle handle, uint32_t index) const;
    bool Remove(ElementHandle handle);
    void Clear();
    // A fresh name "<prefix><n>" that no element has.
    std::string FreshName(std::string_view prefix);

private:
    std::map<uintptr_t, Element> m_elements;
    std::map<std::string, uintptr_t, std::less<>> m_byName;
    uintptr_t m_nextId = 1;
    uint32_t m_nextSuffix = 1;
};

}  // namespace platform::uiengine
