#pragma once
// The bytes that the docking library reads and writes through the callback record on its own
// threads: the status byte and the six resume bytes. One instance for the program, under a lock of its
// own that is held across no other call.
#include <array>
#include <cstdint>
#include <mutex>

#include "platform/docking/docking_records.h"

class DockingSharedState {
public:
    using Resume = std::array<uint8_t, platform::docking::kResumeBytes>;

    static DockingSharedState& Instance();

    uint8_t Status();
    void SetStatus(uint8_t status);
    Resume GetResume();
    void SetResume(const Resume& bytes);
    void Clear();  // resume bytes and status

    // The callback record that hands these to the library.
    static const platform::docking::IpodCallbackFunctions& Callbacks();

private:
    std::mutex m_mutex;
    uint8_t m_status = 0;
    Resume m_resume{};
};
