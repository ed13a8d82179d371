#pragma once
// Test fake of what the illumination view asks of the program: messages recorded instead of sent to
// the layout, a settable current screen and a model of the test's own.
#include <cstdint>
#include <ostream>
#include <vector>

#include "app/illumination/light_view.h"

struct LightMessage {
    uint32_t id;
    uint32_t a;
    bool operator==(const LightMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const LightMessage& m) {
    return os << "{" << m.id << ", " << m.a << "}";
}

class FakeLightViewHost : public LightViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a) override { messages.push_back({id, a}); }
    uint8_t ViewID() override { return viewId; }
    CLightData* Model() override { return model; }

    std::vector<LightMessage> messages;
    uint8_t viewId = kViewIllumination;
    CLightData* model = nullptr;
};
