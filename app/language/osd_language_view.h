#pragma once
// OsdLanguageView: the screen on which the user picks the on-screen language when the MCU asks for it
// at the first start (screen 65). Once a language is chosen the home screen follows.
#include <cstdint>

#include "app/base/view_base.h"
#include "platform/os/types.h"

inline constexpr uint8_t kViewOsdLanguage = 65;
inline constexpr uint32_t kOsdLanguageMsgKey = 5002;  // {key, state, 0}

class OsdLanguageView : public ViewBase {
public:
    // Hands the key to the layout and answers what the message did.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // "SetOsdLanguage": reports the start to the MCU, keeps the language (two letters, the first in
    // the high byte) and opens the home screen.
    static int32_t SetLanguage(uint32_t code);
};
