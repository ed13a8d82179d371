#pragma once
// Test helper: the test controls of the simulated HD Radio library (its call journal, reset and parse
// hold), resolved from the same HDRadio.so that the face under test loads. Holding it keeps that
// library loaded.
#include <string>
#include <vector>

#include "platform/hdradio/hd_radio_api.h"
#include "platform/os/module_library.h"

namespace test_support {

TK58_MODULE_FACE(HdRadioControlsFace, TK58_HD_TEST_CONTROLS);

class HdRadioControls {
public:
    // folder: the program folder that holds HDRadio.so (with its trailing slash).
    explicit HdRadioControls(const std::string& folder) { m_face.Load(folder + "HDRadio.so"); }
    bool Ok() const { return m_face.Has(HdRadioControlsFace::kHdRadioJournal); }
    std::string Journal() const {
        const char* text = m_face.HdRadioJournal();
        return text ? text : "";
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string journal = Journal();
        size_t at = 0;
        while (at < journal.size()) {
            const size_t end = journal.find('\n', at);
            lines.push_back(journal.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    void Reset() const { m_face.HdRadioReset(); }
    void HoldParse(bool on) const { m_face.HdRadioHoldParse(on ? 1 : 0); }
    bool ParseHeld() const { return m_face.HdRadioParseHeld() != 0; }
    // Whether a journal line is a call of the entry point name.
    bool Called(const std::string& name) const {
        for (const std::string& line : Lines())
            if (line == name || line.rfind(name + " ", 0) == 0) return true;
        return false;
    }
    bool HasLine(const std::string& text) const {
        for (const std::string& line : Lines())
            if (line == text) return true;
        return false;
    }

private:
    HdRadioControlsFace m_face;
};

}  // namespace test_support
