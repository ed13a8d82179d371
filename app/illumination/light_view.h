#pragma once
// LightView: the illumination screen (screen 85). It answers the layout's script methods from the
// colour model CLightData, draws the swatches the layout shows, turns the model's event flags into
// the messages 9800 to 9810 and drives the colour scan, which runs whatever screen is shown.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"

class CLightData;

inline constexpr uint8_t kViewIllumination = 85;

// ViewMessageIds: {a, 0, 0}.
inline constexpr uint32_t kLightMsgCellApplied = 9800;  // {0}
inline constexpr uint32_t kLightMsgStep = 9801;         // {step index}
inline constexpr uint32_t kLightMsgPreviewLit = 9802;   // {0}
inline constexpr uint32_t kLightMsgRed = 9803;          // {0}; 9804 green, 9805 blue
inline constexpr uint32_t kLightMsgCellMoved = 9806;    // {palette cell}
inline constexpr uint32_t kLightMsgKeyboard = 9807;     // {0}
inline constexpr uint32_t kLightMsgDefault = 9808;      // {0}
inline constexpr uint32_t kLightMsgCustom = 9809;       // {0}
inline constexpr uint32_t kLightMsgMode = 9810;         // {0}

// UpdateView calls (100 ms) per round of the slower flags, and PollData calls (50 ms) per scan step.
inline constexpr uint8_t kLightUpdateRound = 6;
inline constexpr uint8_t kLightScanRound = 41;

// What the view asks of the program: the layout's messages, the screen shown and the model. The base
// is the program's own path; tests put one of their own in its place.
class LightViewHost {
public:
    virtual ~LightViewHost() = default;
    virtual void ViewSendMessage(uint32_t id, uint32_t a);
    virtual uint8_t ViewID();
    virtual CLightData* Model();  // null while the library has none
};

class LightView : public ViewBase {
public:
    explicit LightView(LightViewHost* host = nullptr);
    ~LightView() override = default;

    void UpdateView() override;
    void PollData() override;
    // Every key counts as handled while the screen is current.
    BOOL KeyHandle(KeyCode /*key*/, KeyState /*state*/) override { return 1; }
    BOOL AudioOffProc(uint32_t /*ctrl*/) override { return 1; }

    CLightData* Model() { return m_pHost->Model(); }
    // The swatches of the layout; indices out of range draw nothing.
    void DrawStepSwatch(uint32_t step);
    void DrawCustomSwatch(uint32_t i);
    void DrawPreviewSwatch();
    // One text for the six text methods: each call overwrites the last answer.
    const char16_t* NumberText(uint32_t value);

private:
    void Send(uint32_t id, uint32_t a = 0) { m_pHost->ViewSendMessage(id, a); }
    // Clears flag n when it is set; true when it was.
    static bool TakeFlag(CLightData& model, uint8_t n);

    LightViewHost m_programHost;
    LightViewHost* m_pHost;
    uint8_t m_byUpdateCount = 0;
    uint8_t m_byScanCount = 0;
    char16_t m_szText[4] = {};
};
