#pragma once
// Test fake of what the EQ view asks of the program: the layout's messages recorded instead of sent,
// with a settable answer.
#include <cstdint>
#include <ostream>
#include <vector>

#include "app/eq/eq_view.h"

struct EqMessage {
    uint32_t id, a, b, c;
    bool operator==(const EqMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const EqMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << ", " << m.c << "}";
}

class FakeEQViewHost : public EQViewHost {
public:
    BOOL ViewSendMessage(ViewMessageId id, uint32_t a, uint32_t b, uint32_t c) override {
        messages.push_back({id, a, b, c});
        return answer;
    }

    std::vector<EqMessage> messages;
    BOOL answer = 1;
};
