#pragma once
// HomeView: the home screen (screen 70). The layout draws the menu as pages of icons (front pages, a
// rear-zone page, a custom page and a short-cut bar) and asks the view, through the script object
// "HomeView", which program stands at each icon position, whether it can be used now, which icon has
// the focus, and to open a program; the user can rearrange the icons, and the arrangement lives in the
// settings file (HOME_LAYOUT_RECORD). The view also owns the availability test of a program id that the
// UI manager, the media view and the overlay's short-cut menu use, and the opening of a program from
// the short-cut bar.
//
// A program id (u8) is what an icon stands for: 1 to 24 a source (opening it asks the MCU for it);
// 19, 69, 71 to 76, 78, 79, 85 to 89 a system screen; 66 and 67 show the front or the rear page; 68
// rear zone off; 70 the home screen; 94 display off; 96 the MCU's front-panel sources 128 to 134 as one
// icon; 0 an empty slot; every other value is handled like a source.
//
// The record and the two page flags are static: there is one home menu, and its script methods work
// without the view object, which holds nothing of its own. Everything runs on the main thread.
#include <cstdint>

#include "app/home/home_layout.h"
#include "app/base/view_base.h"
#include "platform/os/types.h"
#include "platform/uiengine/script_value.h"

// Program ids with a meaning of their own.
inline constexpr uint8_t kProgramNone = 0;
inline constexpr uint8_t kProgramFrontPage = 66;
inline constexpr uint8_t kProgramRearPage = 67;
inline constexpr uint8_t kProgramRearOff = 68;
inline constexpr uint8_t kProgramHome = 70;
inline constexpr uint8_t kProgramDisplayOff = 94;
inline constexpr uint8_t kProgramFrontPanel = 96;

// Act of OpenProgram: 0 asks (beeps the answer), 1 opens.
inline constexpr int kProgramProbe = 0;
inline constexpr int kProgramOpen = 1;

class HomeView : public ViewBase {
public:
    // Clears the rear-page flag and loads the record from the settings file; when nothing can be
    // loaded, builds the defaults and saves them (ResetLayout).
    HomeView();
    ~HomeView() override = default;

    void OpenView() override;
    void CloseView() override;
    // Hands the key to the view that plays the current source, then to the layout (10504). Answers 1:
    // on the home screen every key has been passed on.
    BOOL KeyHandle(KeyCode key, KeyState state) override;

    // Whether program id can be used now (forRear: as the rear zone's source).
    static BOOL IsProgramAvailable(uint8_t id, BOOL forRear);
    // Opens (act 1) or probes (act 0: beeps whether it could be opened) program id. The answer is the
    // program's availability; a program that cannot be used is refused with the error beep and 0.
    static BOOL OpenProgram(int id, int act);
    // Opens a program from the short-cut bar or menu: always on the front zone. 0 while a source
    // switch is blocked.
    static BOOL ShortCutEntrySource(uint8_t id);
    // The rear source that follows current in the rear list (0: rear zone off).
    static uint8_t GetNextRearSource(uint8_t current);
    // Rebuilds the record from the defaults and saves it; the save's answer.
    static BOOL ResetLayout();
    // Asks the MCU for source id (1 to 4, 8, 11 to 13) on the zone of the page shown. Answers 1.
    static BOOL RequestSource(int act, uint8_t id);

    // --- what the layout asks through the script methods ---

    // Non-zero ids on the front page (rear 0) or the rear list (rear not 0).
    static int32_t GetProgramTotal(int32_t rear);
    // The id in slot 0 to 49, 0 for any other index.
    static uint8_t GetIDByIndex(int32_t slot);
    // Front page: the first slot 0 to 19 holding id; rear page: the first slot 20 to 49 holding it,
    // minus 20. -1 when not found.
    static int32_t GetIdxByID(uint8_t id);
    // Swaps two icons of the page shown and saves; nothing when a equals b.
    static void SaveHomePos(uint8_t a, uint8_t b);
    // Stores id in the short-cut list (index 0 to 9, or the slot 40 to 49) and saves; the save's answer.
    static BOOL SaveShortCutPos(uint8_t index, uint8_t id);
    // The id of the icon that has the focus.
    static uint8_t GetFocusPro(int32_t rear);
    // The menu page to show: 5 the rear page, 2 and up the front pages of six icons.
    static int32_t GetFocusPage();
    // 2 when id is the current source of the page shown, else 1 or 0 as IsProgramAvailable(id, 0).
    static int32_t GetHomeBTStatus(int32_t id);

    static const HOME_LAYOUT_RECORD& Layout() { return s_layout; }
    static bool IsRearPage() { return s_rearPage != 0; }

private:
    static HOME_LAYOUT_RECORD s_layout;
    static uint8_t s_rearPage;       // 0 front page, 1 rear page
    static uint8_t s_shortCutEntry;  // 1 only while ShortCutEntrySource runs
};

// The handler of "GetOsdLanguageCode": the OSD language (two letters, first * 256 + second). The setup
// view registers "GetOsdLang" with it too.
BOOL HomeViewGetOsdLanguageCode(uint32_t argc, const ScriptValue* argv, ScriptValue* result);
