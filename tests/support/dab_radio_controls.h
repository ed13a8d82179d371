#pragma once
// Test helper: the test controls of the simulated DAB library (its call journal and reset), resolved
// from the same DABRadio.so that the face under test loads. Holding it keeps that library loaded.
#include <string>

#include "platform/dab/dab_api.h"
#include "platform/os/module_library.h"

namespace test_support {

TK58_MODULE_FACE(DabRadioControlsFace, TK58_DAB_TEST_CONTROLS);

class DabRadioControls {
public:
    // folder: the program folder that holds DABRadio.so (with its trailing slash).
    explicit DabRadioControls(const std::string& folder) { m_face.Load(folder + "DABRadio.so"); }
    bool Ok() const { return m_face.Has(DabRadioControlsFace::kDabRadioJournal); }
    std::string Journal() const {
        const char* text = m_face.DabRadioJournal();
        return text ? text : "";
    }
    void Reset() const { m_face.DabRadioReset(); }
    // Whether a journal line starts with text.
    bool HasLine(const std::string& start) const {
        const std::string journal = "\n" + Journal();
        return journal.find("\n" + start) != std::string::npos;
    }

private:
    DabRadioControlsFace m_face;
};

}  // namespace test_support
