#pragma once
// AuxView: the screen of the AV inputs (and of every screen id without a view of its own). The video
// window switches the picture; this view tells the layout whether the input carries a signal
// (message 6000 {1 no signal / 0 signal, 0, 0}).
#include <cstdint>

#include "app/base/view_base.h"

inline constexpr uint32_t kMsgAuxNoSignal = 6000;

class AuxView : public ViewBase {
public:
    AuxView() = default;
    ~AuxView() override = default;

    void ViewEnter() override { m_byNoSignal = 0; }
    void OpenView() override;
    void CloseView() override {}
    void ViewExit() override {}
    // 100 ms: a changed signal is reported only while the AV screen is the one shown.
    void UpdateView() override;

    uint8_t NoSignal() const { return m_byNoSignal; }

private:
    uint8_t m_byNoSignal = 0;  // the state last sent: 1 no signal, 0 signal
};
