/*
 * Keeps the elements in two maps, from handle number to element and from name to handle number.
 * Obtain, Remove and Clear change both together, so a name that is found leads to a live element.
 * Parent and child links are handles and not pointers, and are looked up through Get when
 * followed.
 */
#include "platform/uiengine/element_table.h"

#include <algorithm>

#include "platform/uiengine/console_value.h"

namespace platform::uiengine {
namespace {
uintptr_t Key(ElementHandle handle) {
    return reinterpret_cast<uintptr_t>(handle);
}
}  // namespace

// An existing element is returned as it is; parent is then ignored and nothing is moved. An
// unknown parent leaves the new element without one.
ElementHandle ElementTable::Obtain(std::string_view name, ElementHandle parent) {
    if (const ElementHandle found = Find(name)) return found;
    if (!IsElementName(name)) return nullptr;
    // Numbers start at 1, so a null handle matches no element.
    const auto handle = reinterpret_cast<ElementHandle>(m_nextId++);
    Element& e = m_elements[Key(handle)];
    e.name = std::string(name);
    e.object = std::make_unique<CUIElement>(handle);
    if (Element* p = Get(parent)) {
        e.parent = parent;
        p->children.push_back(handle);
    }
    m_byName.emplace(e.name, Key(handle));
    return handle;
}

ElementHandle ElementTable::Find(std::string_view name) const {
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : reinterpret_cast<ElementHandle>(it->second);
}

ElementTable::Element* ElementTable::Get(ElementHandle handle) {
    const auto it = m_elements.find(Key(handle));
    return it == m_elements.end() ? nullptr : &it->second;
}

const ElementTable::Element* ElementTable::Get(ElementHandle handle) const {
    const auto it = m_elements.find(Key(handle));
    return it == m_elements.end() ? nullptr : &it->second;
}

ElementHandle ElementTable::Child(ElementHandle handle, uint32_t index) const {
    const Element* e = Get(handle);
    return e && index < e->children.size() ? e->children[index] : nullptr;
}

// Children are not removed with their element; they stay in the table without a parent.
bool ElementTable::Remove(ElementHandle handle) {
    const auto it = m_elements.find(Key(handle));
    if (it == m_elements.end()) return false;
    if (Element* p = Get(it->second.parent)) std::erase(p->children, handle);
    for (const ElementHandle child : it->second.children)
        if (Element* c = Get(child)) c->parent = nullptr;
    // The name is read from the element itself, so this has to come before the element is erased.
    m_byName.erase(it->second.name);
    m_elements.erase(it);
    return true;
}

void ElementTable::Clear() {
    // m_nextId is not reset, so handles given out earlier stay unknown.
    m_elements.clear();
    m_byName.clear();
}

// Does not reserve the name. The counter is shared by all prefixes: after a1, the prefix b gets b2
// if that is free.
std::string ElementTable::FreshName(std::string_view prefix) {
    for (;;) {
        std::string name = std::string(prefix) + std::to_string(m_nextSuffix++);
        if (!Find(name)) return name;
    }
}

}  // namespace platform::uiengine
