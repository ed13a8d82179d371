#pragma once
// SwcView: the steering-wheel key learning screen (screen 75). The MCU measures the wheel's buttons;
// this screen pairs each of the 16 learned buttons with a function (an MCU key code), starts and ends
// learning steps and sends the whole key table back whenever a learned entry changes.
//
// The table lives in SYSTEM_SETTINGS right behind the steering-wheel event byte: seen from that
// byte p, entry i is p[1 + 2i] (learned flag) and p[2 + 2i] (key code).
#include <cstddef>
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"

inline constexpr uint8_t kViewSwc = 75;

// ViewMessageIds.
inline constexpr uint32_t kSwcMsgStep = 9001;  // {1, 0, 0}: the MCU reported a learning step
inline constexpr uint32_t kSwcMsgKey = 9002;   // {key, 0, 0}: key 45 to 49 released

inline constexpr size_t kSwcEntryCount = 16;
// Positions of the function table: 0 and 45 give no function, 1 to 44 the key codes.
inline constexpr uint32_t kSwcPositionCount = 46;

class SwcView : public ViewBase {
public:
    // Points the view at the event byte of the root's settings block (none without a library).
    SwcView();
    ~SwcView() override = default;

    // Takes a learning step the MCU reported (every 100 ms while the screen is current).
    void UpdateView() override;
    // Releases of keys 45 to 49 go to the layout; every key counts as handled.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // The key code at a position of the function table; 0 outside it.
    static uint8_t FunctionCode(uint32_t position);

    // The script methods' operations, answering what the layout reads.
    int32_t OpenLearning(int32_t on);
    int32_t Position(int32_t entry) const;
    int32_t SetFunction(int32_t entry, int32_t position);
    int32_t SetLearned(int32_t entry, int32_t flag);
    int32_t StartStep(uint8_t mode, uint8_t entry);
    int32_t ResetTable();

private:
    static bool IsEntry(int32_t entry) { return entry >= 0 && entry < static_cast<int32_t>(kSwcEntryCount); }
    static uint8_t& Learned(size_t entry) { return s_pEvent[1 + 2 * entry]; }
    static uint8_t& Code(size_t entry) { return s_pEvent[2 + 2 * entry]; }

    // The event byte of SYSTEM_SETTINGS, shared by every object of the view.
    static uint8_t* s_pEvent;
    uint32_t m_adwPosition[kSwcEntryCount] = {};
};
