#pragma once
// What the program asked of the layout: the layout script methods it called and the messages it
// delivered to elements. Bounded: the latest kCapacity entries of each kind are kept.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/uiengine/console_value.h"
#include "platform/uiengine/script_value.h"

namespace platform::uiengine {

struct LayoutCall {
    ElementHandle element = nullptr;
    std::string method;              // UTF-8
    std::vector<ConsoleValue> args;  // strings copied, elements by name
};

struct ElementMessage {
    ElementHandle element = nullptr;
    uint32_t message = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

class LayoutJournal {
public:
    static constexpr size_t kCapacity = 4096;

    void Add(LayoutCall call);
    void Add(const ElementMessage& message);
    std::vector<LayoutCall> Calls() const { return {m_calls.begin(), m_calls.end()}; }
    std::vector<ElementMessage> Messages() const { return {m_messages.begin(), m_messages.end()}; }
    void Clear();

private:
    std::deque<LayoutCall> m_calls;
    std::deque<ElementMessage> m_messages;
};

}  // namespace platform::uiengine
