#pragma once
// Test helper: the test controls of the simulated satellite-radio library (its call journal and
// reset), resolved from the same SiriusXm.so that the face under test loads. Holding it keeps that
// library loaded.
#include <string>

#include "platform/os/module_library.h"
#include "platform/sxm/sxm_api.h"

namespace test_support {

TK58_MODULE_FACE(SxmControlsFace, TK58_SXM_TEST_CONTROLS);

class SxmControls {
public:
    // folder: the program folder that holds SiriusXm.so (with its trailing slash).
    explicit SxmControls(const std::string& folder) { m_face.Load(folder + "SiriusXm.so"); }
    bool Ok() const { return m_face.Has(SxmControlsFace::kSxmJournal); }
    std::string Journal() const {
        const char* text = m_face.SxmJournal();
        return text ? text : "";
    }
    void Reset() const { m_face.SxmReset(); }
    bool HasLine(const std::string& line) const { return ("\n" + Journal()).find("\n" + line + "\n") != std::string::npos; }

private:
    SxmControlsFace m_face;
};

}  // namespace test_support
