#pragma once
// The Bluetooth view's program-wide state: one instance each, read by the view, its script object and
// the mini window. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr size_t kBTDialMax = 33;     // characters of the number being dialled
inline constexpr size_t kBTAlphaMax = 50;    // letters, or UTF-8 bytes, of the phone-book search
inline constexpr uint8_t kBTPageCount = 19;  // pages 0 to 18

// Hours, minutes, seconds of a call.
struct BTTalkTime {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    void Clear() { *this = {}; }
    // Adds s seconds, carrying into minutes and hours.
    void Advance(uint32_t s);
};

extern uint8_t g_byBTViewMode;     // page group: 0 telephone, 1 Bluetooth audio, 2 dial-up networking
extern uint8_t g_byBTDeviceIndex;  // the device picked in a list
extern uint8_t g_byBTPBList;       // phone-book list shown, 0 to 3
extern uint8_t g_byDialLen;
extern uint32_t g_dwBTPBFocus;
extern BTTalkTime g_BTTalkTime;        // the current call
extern BTTalkTime g_BTTalkTimeSecond;  // the second call
extern uint8_t g_byAlphaLen;
extern uint8_t g_byBTStatusTimer;  // seconds until the status line is cleared
extern uint8_t g_byBTPage13Timer;  // seconds spent on page 13
extern uint8_t g_bBTAudioResume;
extern char g_szBTDialBuffer[kBTDialMax + 1];
extern char g_szBTAlphaBuffer[kBTAlphaMax + 1];
extern uint8_t g_byBTConnectPosition;

// Dial buffer: always the last kBTDialMax characters typed.
void BTDialAppend(char c);
void BTDialRemoveLast();
void BTDialClear();
// Search buffer of letters; false (and unchanged) when full.
bool BTAlphaAppend(char c);
void BTAlphaRemoveLast();
void BTAlphaClear();
// The search buffer becomes text cut at the last whole UTF-8 character within kBTAlphaMax bytes;
// g_byAlphaLen is its byte count.
void BTAlphaSetUtf8(std::string_view text);
// Everything the constructor starts from.
void BTResetViewState();
