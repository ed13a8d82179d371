/*
 * Holds the Bluetooth screens' shared state and edits its two text buffers. Each buffer goes with
 * a length variable, and the functions change both together, keeping a zero byte behind the last
 * character. Code that writes a buffer directly must do the same.
 */
#include "views/bt/bt_view_state.h"

#include <cstring>

uint8_t g_byBTViewMode = 0;
uint8_t g_byBTDeviceIndex = 0;
uint8_t g_byBTPBList = 0;
uint8_t g_byDialLen = 0;
uint32_t g_dwBTPBFocus = 0;
BTTalkTime g_BTTalkTime;
BTTalkTime g_BTTalkTimeSecond;
uint8_t g_byAlphaLen = 0;
uint8_t g_byBTStatusTimer = 0;
uint8_t g_byBTPage13Timer = 0;
uint8_t g_bBTAudioResume = 0;
char g_szBTDialBuffer[kBTDialMax + 1] = {};
char g_szBTAlphaBuffer[kBTAlphaMax + 1] = {};
uint8_t g_byBTConnectPosition = 0;

// 0:59:50 plus 15 seconds gives 65 seconds, then 60 minutes, and ends as 1:00:05.
void BTTalkTime::Advance(uint32_t s) {
    uint32_t sec = seconds + s;
    uint32_t min = minutes;
    uint32_t hour = hours;
    while (sec >= 60) {
        sec -= 60;
        ++min;
    }
    while (min >= 60) {
        min -= 60;
        ++hour;
    }
    seconds = static_cast<uint8_t>(sec);
    minutes = static_cast<uint8_t>(min);
    hours = static_cast<uint8_t>(hour);
}

void BTDialAppend(char c) {
    if (g_byDialLen >= kBTDialMax) {
        // When full, the oldest character drops out: the other 32 move down and the new one takes
        // index 32.
        std::memmove(g_szBTDialBuffer, g_szBTDialBuffer + 1, kBTDialMax - 1);
        g_byDialLen = kBTDialMax - 1;
    }
    g_szBTDialBuffer[g_byDialLen++] = c;
    g_szBTDialBuffer[g_byDialLen] = '\0';
}

void BTDialRemoveLast() {
    if (g_byDialLen == 0) return;
    g_szBTDialBuffer[--g_byDialLen] = '\0';
}

void BTDialClear() {
    g_byDialLen = 0;
    std::memset(g_szBTDialBuffer, 0, sizeof g_szBTDialBuffer);
}

bool BTAlphaAppend(char c) {
    if (g_byAlphaLen >= kBTAlphaMax) return false;
    g_szBTAlphaBuffer[g_byAlphaLen++] = c;
    g_szBTAlphaBuffer[g_byAlphaLen] = '\0';
    return true;
}

void BTAlphaRemoveLast() {
    if (g_byAlphaLen == 0) return;
    g_szBTAlphaBuffer[--g_byAlphaLen] = '\0';
}

void BTAlphaClear() {
    g_byAlphaLen = 0;
    std::memset(g_szBTAlphaBuffer, 0, sizeof g_szBTAlphaBuffer);
}

void BTAlphaSetUtf8(std::string_view text) {
    // A three-byte character at bytes 49 to 51 is left out whole, so n becomes 49.
    size_t n = text.size() < kBTAlphaMax ? text.size() : kBTAlphaMax;
    // A cut inside a character backs up to its lead byte.
    if (n < text.size()) {
        while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    }
    // Clearing first leaves the zero byte behind the copy, so text must not point into this
    // buffer.
    BTAlphaClear();
    std::memcpy(g_szBTAlphaBuffer, text.data(), n);
    g_byAlphaLen = static_cast<uint8_t>(n);
}

void BTResetViewState() {
    g_BTTalkTime.Clear();
    g_BTTalkTimeSecond.Clear();
    g_dwBTPBFocus = 0;
    BTAlphaClear();
    BTDialClear();
}
