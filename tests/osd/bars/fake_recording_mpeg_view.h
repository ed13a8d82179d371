#pragma once
// Test fake of the disc view: a real MpegView (its read-outs and flags read the library's CMPEG) whose
// key handler records each key instead of passing it on.
#include <cstdint>
#include <vector>

#include "tests/views/disc/fake_mpeg_view_host.h"
#include "views/disc/mpeg_view.h"

struct BarKey {
    uint32_t key;
    uint32_t state;
    bool operator==(const BarKey&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const BarKey& k) {
    return os << "{" << k.key << ", " << k.state << "}";
}

class FakeRecordingMpegView : public MpegView {
public:
    explicit FakeRecordingMpegView(FakeMpegViewHost* host) : MpegView(host) {}
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        keys.push_back({key, state});
        return 1;
    }
    std::vector<BarKey> Take() {
        std::vector<BarKey> out;
        out.swap(keys);
        return out;
    }
    std::vector<BarKey> keys;
};
