/*
 * Wraps the one shared instance in four plain functions, which take no object and so go through
 * Instance(), and puts them in a constant record for the docking library. The accessors hold the
 * mutex for a single copy, so resume bytes are read whole, but a status read next may belong to a
 * later moment.
 */
#include "protocol/ipod/docking_shared_state.h"

#include <algorithm>

namespace {

uint8_t ReadStatus() {
    return DockingSharedState::Instance().Status();
}

bool StoreResume(const uint8_t* bytes) {
    if (!bytes) return false;
    DockingSharedState::Resume r{};
    // No length comes with the pointer, so the source must hold all r.size() bytes.
    std::copy(bytes, bytes + r.size(), r.begin());
    DockingSharedState::Instance().SetResume(r);
    return true;
}

bool FetchResume(uint8_t* bytes) {
    if (!bytes) return false;
    const auto r = DockingSharedState::Instance().GetResume();
    std::copy(r.begin(), r.end(), bytes);
    return true;
}

void ClearResume() {
    DockingSharedState::Instance().Clear();
}

constexpr platform::docking::IpodCallbackFunctions kCallbacks = [] {
    platform::docking::IpodCallbackFunctions c;
    c.readStatus = ReadStatus;
    c.storeResume = StoreResume;
    c.fetchResume = FetchResume;
    c.clearResume = ClearResume;
    return c;
}();

}  // namespace

DockingSharedState& DockingSharedState::Instance() {
    static DockingSharedState state;
    return state;
}

uint8_t DockingSharedState::Status() {
    std::lock_guard lock(m_mutex);
    return m_status;
}

void DockingSharedState::SetStatus(uint8_t status) {
    std::lock_guard lock(m_mutex);
    m_status = status;
}

DockingSharedState::Resume DockingSharedState::GetResume() {
    std::lock_guard lock(m_mutex);
    return m_resume;
}

void DockingSharedState::SetResume(const Resume& bytes) {
    std::lock_guard lock(m_mutex);
    m_resume = bytes;
}

void DockingSharedState::Clear() {
    std::lock_guard lock(m_mutex);
    m_resume.fill(0);
    // Reset under the same lock, so no old status follows cleared resume bytes.
    m_status = 0;
}

const platform::docking::IpodCallbackFunctions& DockingSharedState::Callbacks() {
    return kCallbacks;
}
