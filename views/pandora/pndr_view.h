#pragma once
// PndrView: the screen of the Pandora source (screen 22). It installs the Pandora client's notify
// callback so that the client's notices 9300 to 9306 reach the layout, turns keys and the layout's
// commands into Pandora keys, and answers the layout's 20 script methods (pndr_view_script.cpp) from
// the client. It has no data poll: the client's notices drive the screen.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "views/pandora/pndr_view_host.h"

class CPndrData;

inline constexpr uint8_t kPndrViewId = 22;
inline constexpr uint8_t kPndrKeyLimit = 12;  // keys from here on are not Pandora keys

class PndrView : public ViewBase {
public:
    // host: the client and the program's services; null for the program's own.
    explicit PndrView(PndrViewHost* host = nullptr);
    ~PndrView() override = default;

    void OpenView() override;
    void ViewExit() override;
    void UpdateView() override;
    BOOL KeyHandle(KeyCode key, KeyState state) override;
    BOOL AudioOffProc(uint32_t ctrl) override;

    // A Pandora key: 0 without a ready connection; the failure beep when the client refuses it.
    BOOL SendKey(uint32_t key, uint32_t value);

    CPndrData* Data() const;
    PndrViewHost& Host() const { return *m_pHost; }

    // The client's notify function: every notice goes to the layout as UI::ViewSendMessage (id, a, b, 0).
    static void ViewSendMessageCallback(uint32_t message, uint32_t wParam, intptr_t lParam);

private:
    PndrViewHost* m_pHost;
};
