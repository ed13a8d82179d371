#pragma once
// StripFormat: what the strips and panels show, worked out apart from the drawing: the strip's text
// by view and code with its sticky play status, the clock, times, the file counter, the progress bar's
// pieces and the picture values.
#include <cstdint>
#include <functional>
#include <string>

inline constexpr uint8_t kNoPlayStatus = 255;

// The views that choose the strip's text.
struct InfoStripView {
    uint8_t viewId = 0;
    uint8_t defaultView = 0;
    uint8_t videoBarKind = 0;
    bool naviOnTop = false;
};

// Where the composed texts come from.
struct InfoStripTexts {
    std::function<std::u16string(unsigned item)> videoInfo;  // the disc view's information items
    std::function<std::u16string(uint32_t textId)> text;     // a text of the language
    std::function<std::u16string()> tvLine;                  // "%03d name   programme"
};

// A text id (0 = none) or a composed text.
struct InfoStripContent {
    uint32_t textId = 0;
    bool composed = false;
    std::u16string text;
};

struct ClockTexts {
    std::u16string hour;
    std::u16string minute;
    uint32_t iconId = 0;
};

// The pieces of a progress bar; -1 for a piece not drawn.
struct ProgressPieces {
    bool leftEnd = false;
    int32_t fillWidth = 0;  // a part of the filled bitmap this wide
    bool fullFill = false;  // the whole filled bitmap
    int32_t point = -1;     // index 0 to 9 of the point bitmap
    int32_t pointX = -1;
    bool rightEnd = false;
};

class StripFormat {
public:
    // The strip's text for code (255: the sticky status); sticky is updated as the code asks.
    static InfoStripContent InfoText(const InfoStripView& view, const InfoStripTexts& texts, uint32_t code,
                                     uint32_t sub, uint8_t& sticky);
    // dwTimeFlags bit 0 set: 12 hours.
    static ClockTexts Clock(uint8_t hour, uint8_t minute, uint32_t timeFlags);
    // h:mm:ss, the hours unpadded.
    static std::u16string PlayTime(uint32_t seconds);
    // "    N / M", or "    -- / --" for N 0.
    static std::u16string FileCounter(uint32_t number, uint32_t total);
    static ProgressPieces Progress(uint32_t value, uint32_t max, bool iPod);
    // A picture value outside its range counts as 10.
    static int32_t PictureInRange(int32_t value, int32_t lowest);
    // "+v" for the backlight; v - 10 with "+" from 1 up for the others.
    static std::u16string PictureText(int32_t value, bool backlight);
    static int32_t KnobX(int32_t value);
};
