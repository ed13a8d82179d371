/*
 * Runs the text and geometry rules of the strips on plain values, without a manager or a drawing
 * surface. Tables of cases go through the StripFormat calls, and the returned structs are compared
 * field by field. InfoText also changes a sticky status passed by reference, so its tests check
 * the value before and after; 255 there means nothing is sticky. The fake texts answer with their
 * own numbers, which makes a composed string show what was asked and in which order.
 */
#include "osd/strips/strip_format.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/utf16.h"

namespace {

std::string U8(const std::u16string& s) {
    return platform::os::ToUtf8(s);
}

// Item 1 reads "i1" and text 3010 reads "t3010". The run of spaces in the TV line must come
// through unchanged.
InfoStripTexts FakeTexts() {
    InfoStripTexts t;
    t.videoInfo = [](unsigned item) { return u"i" + platform::os::FromUtf8(std::to_string(item)); };
    t.text = [](uint32_t id) { return u"t" + platform::os::FromUtf8(std::to_string(id)); };
    t.tvLine = [] { return std::u16string(u"007 One   News"); };
    return t;
}

// In order: view id, default view, bar kind, and whether the navigation program is in front. The
// iPod table needs both default view 16 and bar kind 3.
constexpr InfoStripView kDisc{5, 1, 2, false};
constexpr InfoStripView kiPod{5, 16, 3, false};
constexpr InfoStripView kTv{8, 5, 0, false};

TEST(StripFormatTest, InfoTextAndStickyByViewAndCode) {
    struct Case {
        InfoStripView view;
        uint32_t code;
        uint32_t sub;
        uint8_t stickyBefore;
        uint32_t textId;
        uint8_t stickyAfter;
    };
    // A code can store itself as sticky (18), clear the status (17) or leave it alone (20 keeps
    // 19). Code 255 asks for a redraw: with 18 sticky it gives 3004 again, the text of code 18. An
    // unknown code gives text 0 and keeps the status.
    const Case cases[] = {
        {kDisc, 18, 0, 255, 3004, 18},   // Pause stays
        {kDisc, 255, 0, 18, 3004, 18},   // redrawn from the sticky status
        {kDisc, 17, 0, 18, 3003, 255},   // Play clears it
        {kDisc, 255, 0, 255, 0, 255},    // nothing sticky: no text
        {kDisc, 24, 0, 255, 3028, 24},   // >> X8
        {kDisc, 29, 0, 255, 3033, 29},   // << X20
        {kDisc, 20, 0, 19, 3059, 19},    // Next keeps Stop
        {kDisc, 39, 0, 255, 3066, 255},  // Zoom Max
        {kDisc, 44, 0, 255, 3034, 44},
        {kDisc, 51, 0, 255, 3067, 255},
        {kDisc, 55, 0, 255, 3164, 55},
        {kDisc, 56, 0, 255, 3186, 255},
        {kDisc, 57, 0, 18, 0, 18},  // unknown code
        {kiPod, 4, 1, 255, 3067, 255},
        {kiPod, 4, 2, 255, 3008, 255},
        {kiPod, 4, 3, 255, 0, 255},  // a sub outside the three
        {kiPod, 7, 0, 255, 3004, 7},
        {kiPod, 255, 0, 7, 3004, 7},
        {kiPod, 6, 0, 7, 3003, 255},
        {kiPod, 11, 0, 255, 3078, 11},
        {kiPod, 18, 0, 255, 0, 255},             // a disc code means nothing on the iPod
        {{5, 16, 0, false}, 7, 0, 255, 0, 255},  // iPod source without its bar kind
        {kTv, 18, 0, 255, 0, 255},
        {{8, 2, 0, false}, 18, 0, 255, 3004, 18},  // disc wins over TV
    };
    for (const Case& c : cases) {
        // A fresh copy per case, because InfoText writes to it.
        uint8_t sticky = c.stickyBefore;
        const InfoStripContent got = StripFormat::InfoText(c.view, FakeTexts(), c.code, c.sub, sticky);
        const std::string where = "view " + std::to_string(c.view.viewId) + "/" +
                                  std::to_string(c.view.defaultView) + " code " + std::to_string(c.code);
        // These results name a text by id; composed is true only when the string itself is built.
        EXPECT_FALSE(got.composed) << where;
        EXPECT_EQ(got.textId, c.textId) << where;
        EXPECT_EQ(sticky, c.stickyAfter) << where;
    }
}

TEST(StripFormatTest, ComposedTextsAndTheTvLine) {
    struct Case {
        InfoStripView view;
        uint32_t code;
        const char* text;
        uint8_t stickyAfter;
    };
    // Code 40 joins items 1, 2 and 0 with text 3010 and a star: "i1/i2 i0t3010*". The disc's
    // composed texts leave nothing sticky, while the TV line stores its code 1.
    const Case cases[] = {
        {kDisc, 40, "i1/i2 i0t3010*", 255}, {kDisc, 42, "i15/i16 t3012*", 255},
        {kDisc, 43, "i6/i7 i5t3011*", 255}, {kTv, 1, "007 One   News", 1},
        {{8, 5, 0, true}, 1, "", 255},  // the navigation program in front: not the TV's strip
    };
    for (const Case& c : cases) {
        uint8_t sticky = 255;
        const InfoStripContent got = StripFormat::InfoText(c.view, FakeTexts(), c.code, 0, sticky);
        EXPECT_EQ(U8(got.text), c.text) << c.code;
        EXPECT_EQ(got.composed, c.text[0] != 0) << c.code;
        EXPECT_EQ(sticky, c.stickyAfter) << c.code;
    }
}

TEST(StripFormatTest, ClockByHourAndFormat) {
    struct Case {
        uint8_t hour;
        uint8_t minute;
        uint32_t flags;
        const char* h;
        const char* m;
        uint32_t icon;
    };
    // With flags 1, hour 0 reads "12" and 13 reads 13 - 12 = "01"; icon 706 goes with hours before
    // noon and 707 from 12 on. With flags 0 the hour stays as it is, padded to two digits, with
    // icon 708.
    const Case cases[] = {
        {0, 7, 1, "12", "07", 706},   {13, 5, 1, "01", "05", 707}, {12, 0, 1, "12", "00", 707},
        {11, 59, 1, "11", "59", 706}, {0, 7, 0, "00", "07", 708},  {13, 5, 0, "13", "05", 708},
    };
    for (const Case& c : cases) {
        const ClockTexts got = StripFormat::Clock(c.hour, c.minute, c.flags);
        EXPECT_EQ(U8(got.hour), c.h) << int(c.hour);
        EXPECT_EQ(U8(got.minute), c.m) << int(c.hour);
        EXPECT_EQ(got.iconId, c.icon) << int(c.hour);
    }
}

TEST(StripFormatTest, TimesAndCounters) {
    // 3725 is 1 x 3600 + 2 x 60 + 5. Minutes and seconds are padded to two digits, hours are not.
    EXPECT_EQ(U8(StripFormat::PlayTime(3725)), "1:02:05");
    EXPECT_EQ(U8(StripFormat::PlayTime(3909)), "1:05:09");
    EXPECT_EQ(U8(StripFormat::PlayTime(59)), "0:00:59");
    EXPECT_EQ(U8(StripFormat::PlayTime(36000)), "10:00:00");
    // File number 0 turns both numbers into dashes, even with a total of 12. In the last counter
    // below, 0x00020005 - 2 is 0x00020003, whose low 16 bits give 3.
    EXPECT_EQ(U8(StripFormat::FileCounter(0, 12)), "    -- / --");
    EXPECT_EQ(U8(StripFormat::FileCounter(3, 12)), "    3 / 12");
    // M is the low 16 bits of T - (T >> 16).
    EXPECT_EQ(U8(StripFormat::FileCounter(1, 0x00020005)), "    1 / 3");
}

TEST(StripFormatTest, ProgressPieces) {
    struct Case {
        uint32_t value;
        uint32_t max;
        bool iPod;
        bool leftEnd;
        int32_t fill;
        bool fullFill;
        int32_t point;
        int32_t pointX;
        bool rightEnd;
    };
    // Half of 100 gives 50 x 209 / 100 = 104 and a point at 284 + 104 = 388. A full bar reports
    // fullFill with fillWidth 0, and its point stands at 284 + 209 = 493. A point of -1 means
    // none. A zero maximum must not be divided by: a nonzero value then gives the left end and no
    // fill.
    const Case cases[] = {
        {50, 100, false, true, 104, false, 5, 388, false},  // half
        {100, 100, false, true, 0, true, 9, 493, false},    // at the maximum
        {150, 100, false, true, 0, true, 9, 493, false},    // limited to it
        {100, 100, true, true, 0, true, -1, -1, true},      // the iPod's right end
        {50, 100, true, true, 104, false, -1, -1, false},
        {0, 100, false, false, 0, false, -1, -1, false},  // empty bar only
        {7, 0, false, true, 0, false, 0, 284, false},     // no maximum: left end and point 0
        {7, 0, true, true, 0, false, -1, -1, false},
        {0, 0, false, false, 0, false, -1, -1, false},
        {65535, 65535 + 1, false, true, 208, false, 9, 492, false},
    };
    for (const Case& c : cases) {
        const ProgressPieces p = StripFormat::Progress(c.value, c.max, c.iPod);
        const std::string where =
            std::to_string(c.value) + "/" + std::to_string(c.max) + (c.iPod ? " iPod" : "");
        EXPECT_EQ(p.leftEnd, c.leftEnd) << where;
        EXPECT_EQ(p.fillWidth, c.fill) << where;
        EXPECT_EQ(p.fullFill, c.fullFill) << where;
        EXPECT_EQ(p.point, c.point) << where;
        EXPECT_EQ(p.pointX, c.pointX) << where;
        EXPECT_EQ(p.rightEnd, c.rightEnd) << where;
    }
}

TEST(StripFormatTest, PictureValuesAndKnob) {
    // Without the flag the shown number is the value less 10, so 3 reads "-7"; with it the value
    // is shown as it is.
    EXPECT_EQ(U8(StripFormat::PictureText(10, false)), "0");
    EXPECT_EQ(U8(StripFormat::PictureText(11, false)), "+1");
    EXPECT_EQ(U8(StripFormat::PictureText(3, false)), "-7");
    EXPECT_EQ(U8(StripFormat::PictureText(19, true)), "+19");
    // The second argument is the lowest value allowed. A value outside the range becomes 10, not
    // the nearest limit: 130 gives 10, and so does 0 when the lowest is 1.
    EXPECT_EQ(StripFormat::PictureInRange(130, 0), 10);
    EXPECT_EQ(StripFormat::PictureInRange(0, 1), 10);
    EXPECT_EQ(StripFormat::PictureInRange(0, 0), 0);
    EXPECT_EQ(StripFormat::PictureInRange(20, 1), 20);
    // The first step is 6 pixels, from 527 to 533; the 19 steps from 1 to 20 cover 95, which is 5
    // each on average.
    EXPECT_EQ(StripFormat::KnobX(0), 527);
    EXPECT_EQ(StripFormat::KnobX(1), 533);
    EXPECT_EQ(StripFormat::KnobX(20), 628);
}

}  // namespace
