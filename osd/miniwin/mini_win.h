#pragma once
// CMiniWin: the strip at the top of the overlay (232,11 to 797,70) over every screen: a small player
// of the current source, or one of the interrupt layers (navigation guidance, a traffic announcement
// or alarm, a telephone call). A layer is shown only when no higher one is open; closing one brings
// the highest remaining back. It collapses to one icon at the top right and opens again.
//
// One object (GetInstance), main thread only; the OSD tick (OnTimer) and the 50 ms poll drive it.
// m_csLayers guards adding to the layer set and the whole redraw of the text panel.
#include <cstdint>
#include <string>
#include <vector>

#include "osd/miniwin/mini_win_layers.h"
#include "osd/miniwin/mini_win_layouts.h"
#include "osd/miniwin/mini_win_source.h"
#include "osd/page/draw_page.h"
#include "platform/gdi/device_context.h"
#include "platform/os/recursive_lock.h"

// One line of the text panel: its text, rectangle, centred or left, and the end ellipsis.
struct MiniWinTextLine {
    std::u16string text;
    platform::gdi::GdiRect rect{};
    bool centred = false;
    bool ellipsis = false;
};

class CMiniWin : public CDDrawPage {
public:
    static CMiniWin* GetInstance();
    // The object when it exists (no creation).
    static CMiniWin* PeekInstance();
    CMiniWin();
    ~CMiniWin() override;

    // The page's own Show stays reachable beside the window's.
    using CDDrawPage::Show;
    BOOL Show(uint8_t kind, BOOL compact, uint8_t param, BOOL force);
    BOOL ShowLayer(uint8_t kind, BOOL compact, uint8_t param, BOOL force);
    void Refresh(BOOL reshowTop);
    // 0 all, 1 to 5 one layer, 6 only hides the window.
    void CloseLayer(uint8_t layer, BOOL reshow);
    void PushLayer(uint8_t layer);
    static uint8_t TopLayer(const MiniWinLayers& layers) { return layers.Top(); }
    uint8_t TopLayer() const { return m_layers.Top(); }
    BOOL IsShowing(uint8_t kind, BOOL compact);
    BOOL IsShowingParam(uint8_t kind, BOOL compact, uint8_t param);

    // The slots of the page.
    void OnTimer() override;
    void Poll() override;
    void OnTouch(uint32_t point) override;
    void OnPenUp(uint32_t point) override;
    BOOL DrawButton(uint32_t index, uint32_t state) override;
    BOOL DoButton(uint32_t index, uint32_t phase) override;

    // The lines of the text panel for the current kind (empty when it draws none).
    std::vector<MiniWinTextLine> ComposeText();
    void DrawTextPanel();

    // Another path to the sources (tests); null brings the program's own back.
    void SetSource(MiniWinSource* source) { m_pSource = source; }

    uint8_t Kind() const { return m_byKind; }
    BOOL Compact() const { return m_bCompact; }
    uint8_t Param() const { return m_byParam; }
    uint8_t Pressed() const { return m_byPressed; }
    uint8_t CallParam() const { return m_byCallParam; }
    uint8_t TrafficParam() const { return m_byTrafficParam; }
    uint32_t CallDismissed() const { return m_dwCallDismissed; }
    void ClearCallDismissed() { m_dwCallDismissed = 0; }
    const MiniWinLayers& Layers() const { return m_layers; }
    const platform::gdi::GdiRect& WindowRect() const { return m_rcWindow; }
    uint8_t ButtonCount() const { return m_byButtonCount; }

private:
    MiniWinSource& Source() { return m_pSource ? *m_pSource : MiniWinProgramSource(); }
    // May kind be shown over the open layers?
    bool xMayShow(uint8_t kind) const;
    void xPrepare(bool keypadOnly);
    void xEraseForShow(bool allowShortcutMode);
    void xEnter(uint8_t kind, BOOL compact, uint8_t param);
    void xDrawRows(bool pressedHeld);
    void xPresentAndShow();
    void xSourceIcon();
    void xOpenVideoBar();
    // DoButton's parts.
    void xIconAction();
    void xCollapse();
    bool xSourceAction(uint8_t row, uint32_t touchState);
    void xLayerAction(uint8_t row);
    void xDrawText(const MiniWinTextLine& line);

    MiniWinSource* m_pSource = nullptr;
    uint8_t m_byKind = 0;
    BOOL m_bCompact = 0;
    uint8_t m_byParam = 0;
    const OsdButton* m_pButtons = nullptr;
    uint8_t m_byButtonCount = 0;
    platform::gdi::GdiRect m_rcWindow{};
    uint8_t m_byPressed = 255;
    uint32_t m_dwLastBitmap = 0;
    uint16_t m_wLastX = 0;
    uint16_t m_wLastY = 0;
    uint8_t m_byCallParam = 255;
    uint8_t m_byTrafficParam = 0;
    uint8_t m_bySourceKind = 0;
    BOOL m_bSourceCompact = 0;
    uint8_t m_byLayerKind = 0;
    BOOL m_bLayerCompact = 0;
    uint32_t m_dwCallDismissed = 0;
    MiniWinLayers m_layers;
    platform::os::RecursiveLock m_csLayers;
};
