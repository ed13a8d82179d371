#pragma once
// The element object of the engine's interface. The program turns a handle into the object and takes
// the handle that the layout operations want from it; here both handles are the same number.
#include "platform/uiengine/script_value.h"

class CUIElement {
public:
    explicit CUIElement(platform::uiengine::ElementHandle handle) : m_handle(handle) {}

    // The object of a live element, or null for an unknown handle. The object lives until the element
    // is released or the engine is uninitialised.
    static CUIElement* FromHandle(platform::uiengine::ElementHandle handle);
    // The handle that UIECallMethod, UIESendElementMessage and the other layout operations take.
    platform::uiengine::ElementHandle Handle() const { return m_handle; }

private:
    platform::uiengine::ElementHandle m_handle;
};
