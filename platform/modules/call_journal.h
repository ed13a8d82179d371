#pragma once
// CallJournal: the record a simulated module library keeps of the calls made into it, one line per
// call, for its test control ("...Journal"). Safe from any thread.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::modules {

class CallJournal {
public:
    // Past maxBytes the older half goes, at a line's end, so that a long run keeps its latest calls.
    explicit CallJournal(size_t maxBytes = SIZE_MAX) : m_max(maxBytes) {}

    // Adds text and a line break.
    void Add(std::string_view text);
    // The journal so far; the pointer stays valid until the next call of Answer.
    const char* Answer();
    void Clear();

private:
    const size_t m_max;
    std::mutex m_mutex;
    std::string m_text;
    std::string m_answer;
};

}  // namespace platform::modules
