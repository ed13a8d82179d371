#pragma once
// CDvbtBar: the overlay page that controls DVB-T television over the full-screen picture (OsdMode 5,
// VideoBarKind 5). Along the bottom: the main bar (channel steps, search mode, list, EPG, options),
// the options sub-bar (languages, country, channel scan) and the EPG remote bar; above them at most
// one popup: the scan prompt with the scan progress, or the country list. The TV view drives it
// through its script methods and its polls; the manager calls its touches and ticks.
//
// Everything runs on the main thread. The manager's sub-bar index (0 main, 1 options, 3 EPG), its two
// popup flags and its scan flags are the bar's state in the manager.
#include <array>
#include <cstdint>

#include "osd/page/draw_bar_page.h"
#include "osd/page/osd_button.h"
#include "platform/os/types.h"

class CDVBTData;

inline constexpr uint8_t kDvbtOsdMode = 5;
inline constexpr uint8_t kDvbtBarKind = 5;
inline constexpr uint8_t kDvbtSubBarMain = 0;
inline constexpr uint8_t kDvbtSubBarOptions = 1;
inline constexpr uint8_t kDvbtSubBarEpg = 3;
inline constexpr uint8_t kDvbtScanFinished = 100;
inline constexpr uint8_t kDvbtCountryPages = 4;
inline constexpr uint32_t kDvbtReinitDelayMs = 500;  // after a finished scan, before the start-up requests
// The progress bar's fill: 5 pixels a transponder, 7 high, never wider than its bitmap.
inline constexpr int32_t kDvbtProgressStep = 5;
inline constexpr int32_t kDvbtProgressHeight = 7;
inline constexpr uint16_t kOsdLanguageGreek = 0x656C;  // "el"

class CDvbtBar : public CDDrawBarPage {
public:
    CDvbtBar();
    static CDvbtBar* GetInstance();

    // The main bar, or the EPG bar while the module's guide is open.
    BOOL Show(int32_t, int32_t, int32_t) override;
    void OnTimer() override;
    void OnTouch(uint32_t point) override;
    void OnPenUp(uint32_t point) override;
    // The current sub-bar's drawing routine.
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    // The current sub-bar's action.
    BOOL DoButton(uint32_t index, uint32_t phase) override;

    BOOL StartScan();
    BOOL StopScan();
    // Ends a scan; the module's start-up requests follow kDvbtReinitDelayMs later (CheckReinit).
    BOOL FinishScan();
    BOOL ChangeChannel(uint8_t direction);
    BOOL ChangeLanguage(uint8_t list);
    // Commands 0-7 of the module's programme guide.
    BOOL EpgControl(uint8_t command);
    BOOL ChangeMode();
    BOOL OpenChannelList();
    // The refresh requests: 0 channel name, 1 programme text.
    uint32_t GetInfoChanged(uint8_t index) const;
    void SetInfoChanged(uint8_t index, uint32_t on);
    BOOL ShowOptions();
    BOOL UpdateScanProgress(uint8_t index);
    BOOL ShowScanProgress();

    // The transponder last shown, kDvbtScanFinished once a scan has finished.
    uint8_t GetScanStep() const { return m_byScanStep; }
    void SetScanStep(uint8_t step) { m_byScanStep = step; }
    // Runs the start-up requests once their time after a finished scan has come (the TV view's 50 ms
    // poll); true when it did.
    bool CheckReinit();
    bool ReinitPending() const { return m_bReinitArmed; }

    // The popup table and its indexes (255 = none).
    const OsdButton* Popup() const { return m_pPopup; }
    uint8_t PopupCount() const { return m_byPopupCount; }
    uint8_t PopupPressed() const { return m_byPopupPressed; }
    uint8_t PopupPrevious() const { return m_byPopupPrevious; }
    uint8_t SelectedCountry() const { return m_bySelectedCountry; }
    uint8_t CountryPage() const { return m_byCountryPage; }

private:
    static CDVBTData* Data();
    bool ScanPromptShown() const;
    bool CountryListShown() const;
    bool Blocked() const;
    static bool NaviOnTopOrCamera();
    uint8_t SubBar() const;
    // The smaller font for Greek.
    uint32_t LabelFont() const;

    // Shows a sub-bar: enter the page, install its table, draw its rows, present and show.
    void xShowSubBar(uint8_t subBar, const OsdLabelButton* table, uint8_t count);
    void xShowEpg();
    void xShowInfoStrip();
    void xHide();
    void xInstallPopup(const OsdButton* table, uint8_t count);
    void xShowScanPrompt();
    void xShowScanTip();
    void xShowCountryList();

    // Drawing routines (dvbt_bar_draw.cpp).
    void xDrawMainRow(uint8_t row, uint32_t state);
    void xDrawOptionsRow(uint8_t row, uint32_t state);
    void xDrawEpgRow(uint8_t row, uint32_t state);
    void xDrawPromptRow(uint8_t row, uint32_t state);
    void xDrawCountryRow(uint8_t row, uint32_t state);
    void xDrawPopupRow(uint8_t row, uint32_t state);
    void xDrawScrollBar();
    void xDrawCountryRows();
    void xDrawLabel(const OsdLabelButton* table, uint8_t row);
    void xDrawProgress(uint8_t index, bool finished);
    void xFillWhite(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Actions.
    void xMainAction(uint8_t row);
    void xOptionsAction(uint8_t row);
    void xEpgAction(uint8_t row);
    void xPromptAction(uint8_t row);
    void xCountryAction(uint8_t row);
    void xQueueInfoRequests();

    // The popup's own tracking.
    bool xPopupTouch(uint32_t point);
    bool xPopupPenUp(uint32_t point);

    // The options table is writable: row 5's label says Stop while a scan runs.
    std::array<OsdLabelButton, 7> m_options;
    const OsdButton* m_pPopup = nullptr;
    uint8_t m_byPopupCount = 0;
    uint8_t m_byPopupPressed = kNoButton;
    uint8_t m_byPopupPrevious = kNoButton;
    uint8_t m_bySelectedCountry = 0;
    uint8_t m_byCountryPage = 0;
    bool m_bCountryRead = false;
    uint8_t m_byScanStep = 0;
    uint32_t m_adwInfoChanged[2] = {};
    bool m_bReinitArmed = false;
    uint32_t m_dwReinitDue = 0;
};
