#pragma once
// CDvdBar: the control bar over DVD video (OSD mode 10, VideoBarKind 0) with five sub-bars: the main
// bar, options, more options, the menu pad that steers a disc menu, and the direct-entry keypad for
// title and chapter numbers. Its buttons are the disc view's keys; it runs on the OSD tick.
#include <cstdint>
#include <string>

#include "osd/bars/video_bar_base.h"

inline constexpr uint8_t kDvdBarKind = 0;

class CDvdBar : public CVideoBarBase {
public:
    // Sub-bars, as the owner's sub-bar index.
    enum SubBar : uint8_t { kMain = 0, kOptions = 1, kMoreOptions = 2, kMenuPad = 3, kKeypad = 4 };
    // The entry editor's operations.
    enum EntryOp : uint8_t { kAppend = 0, kClear = 1, kReset = 3 };

    static CDvdBar* GetInstance();
    CDvdBar();

    // The main bar.
    BOOL Show(int32_t, int32_t, int32_t) override;
    void OnTimer() override;
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    BOOL DoButton(uint32_t index, uint32_t phase) override;

    BOOL ShowOptions();
    BOOL ShowMoreOptions();
    BOOL ShowMenuPad();
    BOOL ShowKeypad();
    // A remote key for the keypad: 32 to 41 digits, 44 close (or open), 49 OK, 50 clear, 51 title or
    // chapter. FALSE for any other code.
    BOOL KeypadKey(uint32_t code);

    // Which table is in place (255 for none).
    uint8_t CurrentSubBar() const;
    const std::u16string& EntryText() const { return m_entryText; }
    BOOL TitleMode() const { return m_bTitleMode; }
    BOOL ChapterMode() const { return m_bChapterMode; }
    uint8_t RepeatMode() const { return m_byRepeatMode; }
    uint8_t Wide() const { return m_byWide; }
    BOOL MainRowEnabled(uint8_t row) const { return row < kMainRows ? m_main[row].enabled : 0; }
    BOOL OptionRowEnabled(uint8_t row) const { return row < kOptionRows ? m_options[row].enabled : 0; }

    static constexpr uint8_t kMainRows = 8;
    static constexpr uint8_t kOptionRows = 8;

private:
    BOOL xShowSub(SubBar sub, const OsdLabelButton* table, uint8_t count);
    void xDrawMain(uint8_t index, uint32_t state);
    void xDrawOptions(uint8_t index, uint32_t state);
    void xDrawMoreOptions(uint8_t index, uint32_t state);
    void xDrawKeypadRow(uint8_t index, uint32_t state);
    void xMainAction(uint8_t row);
    void xOptionsAction(uint8_t row);
    void xMoreOptionsAction(uint8_t row);
    void xMenuPadAction(uint8_t row);
    void xKeypadAction(uint8_t row);
    void xLeaveMenuPadAndHide();
    // The entry editor; digit only for kAppend. The box is drawn again and presented.
    void xEntry(EntryOp op, char16_t digit = 0);
    void xDrawEntryBox();
    void xRedraw(uint8_t row);

    // The main and options tables change their enabled flags at run time.
    OsdLabelButton m_main[kMainRows];
    OsdLabelButton m_options[kOptionRows];
    std::u16string m_entryText;
    std::u16string m_titleText;
    std::u16string m_chapterText;
    BOOL m_bChapterMode = 0;
    BOOL m_bTitleMode = 0;
    uint8_t m_byRepeatMode = 0;
    uint8_t m_byWide = 1;
    uint8_t m_bySub = 255;
};
