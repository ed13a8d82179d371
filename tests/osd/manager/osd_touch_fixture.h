/*
 * Runs the real overlay manager against fakes and turns what it calls into lines of text that a
 * test can compare. The helpers send pen messages and ticks to the manager, which finds a page in
 * kRows or an operation in kHooks; the fakes then write to one shared journal, and Take hands that
 * over and empties it. The table entries are plain functions without a captured object, so they
 * reach the running fixture through s_self, which must be set before the manager can call them.
 * Teardown takes the tables out before the fakes they lead to are destroyed.
 */
#pragma once
// Fixture of the overlay's touches, tick and built-in screens: a device root with a skin folder, the
// library's root object (its MCU queue shows the beeps), a main window with the headless engine, a UI
// whose views are fakes (the disc view records its keys), the fake clock, and recording fakes in the
// manager's page table: one page per bar, a mini window and the strip operations.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "app/main_window.h"
#include "app/ui/key_globals.h"
#include "app/ui/ui.h"
#include "osd/manager/draw_control.h"
#include "osd/manager/osd_page_hooks.h"
#include "osd/manager/string_table.h"
#include "osd/page/draw_page.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/os/fake_clock.h"
#include "platform/os/utf16.h"
#include "platform/win/font_resource.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/osd/manager/draw_control_fixture.h"
#include "tests/support/headless_ui.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"

namespace osd_test {

using Lines = std::vector<std::string>;

// Unpacks a position with x in the low 16 bits and y in the high 16, so At(10, 20), which is
// 1310730, reads "10,20".
inline std::string Point(uint32_t p) {
    return std::to_string(p & 0xFFFF) + "," + std::to_string(p >> 16);
}
// Both values must lie between 0 and 65535; a negative or larger x would spill into the half that
// holds y.
inline uint32_t At(int x, int y) {
    return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16);
}

// A test fake page: journals each operation as "NAME Op [x,y]".
class FakeRecordingPage : public CDDrawPage {
public:
    // The journal is borrowed, not owned, and must outlive the page. The name goes in front of
    // each line, which is how pages sharing one journal are told apart.
    FakeRecordingPage(std::string name, Lines* journal) : m_name(std::move(name)), m_journal(journal) {}
    BOOL Show(int32_t, int32_t, int32_t) override {
        Note("Show");
        return 1;
    }
    // Ticks are always counted but journalled only on request, since a line per tick would bury
    // the calls a test compares.
    void OnTimer() override {
        ++ticks;
        if (journalTicks) Note("OnTimer");
    }
    void Poll() override { Note("Poll"); }
    void OnTouch(uint32_t p) override { Note("OnTouch " + Point(p)); }
    void OnPenUp(uint32_t p) override { Note("OnPenUp " + Point(p)); }
    void OnPenDown(uint32_t p) override { Note("OnPenDown " + Point(p)); }

    int ticks = 0;
    bool journalTicks = false;
    // This and compact matter on the mini window's fake alone, where the hooks read them to answer
    // the manager's questions.
    uint32_t topLayer = 1;
    bool compact = false;

private:
    void Note(const std::string& what) { m_journal->push_back(m_name + " " + what); }
    std::string m_name;
    Lines* m_journal;
};

// A test fake view: the disc view records the keys it is given.
class FakeKeyView : public ViewBase {
public:
    explicit FakeKeyView(Lines* keys) : m_keys(keys) {}
    // The key is reported as handled even when there is no list to record it in, which is the case
    // for every view but the disc view.
    BOOL KeyHandle(KeyCode key, KeyState state) override {
        if (m_keys) m_keys->push_back("key " + std::to_string(key) + " " + std::to_string(state));
        return 1;
    }

private:
    Lines* m_keys;
};

class OsdTouchTest : public ::testing::Test {
protected:
    // The font is loaded once for the whole suite and released after its last test, not for each
    // test.
    static void SetUpTestSuite() { platform::win::AddFontResource(TK58_BIN_DIR "/arial-uni2.1.ttf"); }
    static void TearDownTestSuite() { platform::win::ReleaseFontResources(); }

    void SetUp() override {
        s_self = this;
        m_device.emplace("osdtouch");
        // Skin writes into this folder, and opening a file for output does not create missing
        // directories.
        std::filesystem::create_directories(m_device->RootPath() + "/FlashDisk/TK58/DDrawResource");
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        platform::ddraw::PrimarySurface().Fill(0u);
        m_clock->SetSleepAdvances(true);
        m_root = test_support::OwnRootObject();
        ASSERT_NE(RootProtocol(), nullptr);
        m_screen.emplace(m_device->RootPath(), u"OsdTouchTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        g_hMainWnd = m_screen->Window();
        // The factory captures the fixture, so the UI has to be gone before the fixture is;
        // TearDown resets it explicitly.
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            return std::make_unique<FakeKeyView>(kind == ViewKind::Disc ? &m_keys : nullptr);
        });
        g_pUI = m_ui.get();
        ASSERT_NE(CDDrawControl::PeekInstance(), nullptr);
        InstallOsdPages(kRows, &kHooks);
        g_bBeepGate = 1;
        SetSys(kSysStartupDone, true);  // the MCU takes requests (the beeps)
        // Comes last so that beeps and lines caused by the setup itself are not counted in a test.
        Drain();
    }

    void TearDown() override {
        InstallOsdPages({}, nullptr);
        // The check is needed because TearDown also runs when SetUp stopped early at a failed
        // assertion. Clearing the page pointer keeps the manager from holding one of the fakes,
        // which are members of this fixture, while it is being deleted.
        if (CDDrawControl* osd = CDDrawControl::PeekInstance())
            osd->m_pCurrentPage = nullptr;  // fakes are ours
        g_pUI = nullptr;
        m_ui.reset();
        delete CDDrawControl::PeekInstance();
        g_hMainWnd = nullptr;
        g_bTouchRegionActive = 0;
        g_hBoardDevice = 0;
        m_screen.reset();
        test_support::DropRootObject(m_root);
        platform::ddraw::DisplayDriver::Instance().ResetControls();
        m_device.reset();
        s_self = nullptr;
    }

    CDDrawControl& Osd() { return *CDDrawControl::PeekInstance(); }
    UI& Ui() { return *m_ui; }
    SYSTEM_SETTINGS& Settings() { return m_root->m_pProtocol->m_SysSettings; }
    void SetSys(uint32_t bits, bool on) {
        Settings().dwSysStatus = on ? (Settings().dwSysStatus | bits) : (Settings().dwSysStatus & ~bits);
    }
    // The clock moves before the timer runs, so the first tick already sees a time 100 ms later
    // than the touch that came before it.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            m_clock->Advance(100);
            Osd().OnTimer();
        }
    }
    // 513, 512 and 514 are the Win32 messages for left button down, mouse move and left button up.
    // The result is passed on because -1 asks the caller to hide the overlay.
    int32_t Down(int x, int y) { return Osd().WndEventProc(513, 1, At(x, y)); }
    int32_t Move(int x, int y) { return Osd().WndEventProc(512, 1, At(x, y)); }
    int32_t Up(int x, int y) { return Osd().WndEventProc(514, 0, At(x, y)); }
    // A shown OSD in mode with VideoBarKind kind, without drawing any screen.
    void Shown(uint8_t mode, uint8_t kind = 0) {
        // A failed assertion here leaves this helper, not the test that called it. The mode and
        // kind are written after the call, so they replace whatever showing the overlay has set.
        ASSERT_TRUE(Osd().ShowOverlay(1));
        Osd().m_byOsdMode = mode;
        Osd().m_byVideoBarKind = kind;
    }
    void SetMedia(uint8_t mediaType, uint8_t fileKind) {
        ASSERT_NE(m_root->m_pMPEG, nullptr);
        m_root->m_pMPEG->m_byMediaType = mediaType;
        m_root->m_pMPEG->m_byFileKind = fileKind;
    }

    // A solid 24-bit skin bitmap for string-table id.
    void Skin(uint32_t id, uint32_t colour, int width, int height) {
        const std::string name = platform::os::ToUtf8(std::u16string(LoadProgramString(id)));
        ASSERT_FALSE(name.empty()) << id;
        const auto bytes = MakeBmp24(width, height, [colour](int, int) { return colour; });
        // The stream is a temporary that closes at the end of the statement, so the bitmap is
        // complete on disk before a screen can load it.
        std::ofstream(m_device->RootPath() + "/FlashDisk/TK58/DDrawResource/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The mask drops the top byte, so results compare directly with 24-bit colours such as
    // 0xFF00FF.
    uint32_t DrawnAt(int x, int y) { return Osd().DrawingSurface()->View().Get(x, y) & 0xFFFFFF; }

    // The beeps (0 normal, 1 error) sent to the MCU since the last call.
    std::vector<int> Beeps() {
        std::vector<int> out;
        uint8_t slot[kQueueSlotSize];
        // Empties the queue completely: messages that are not beeps are taken out and dropped too,
        // so a test cannot look for them afterwards.
        while (m_root->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot)) {
            if (slot[5] == 12 && slot[6] == 165) out.push_back(slot[7]);
        }
        return out;
    }
    void Drain() {
        // Called for its side effect of emptying the queue; the returned list is not used.
        Beeps();
        m_journal.clear();
        m_keys.clear();
    }
    Lines Take() {
        Lines out;
        // The swap returns the lines and leaves the journal empty, so the next call gives only
        // what happened in between.
        out.swap(m_journal);
        return out;
    }
    Lines TakeKeys() {
        Lines out;
        out.swap(m_keys);
        return out;
    }

    // The journal is declared further down and does not exist yet at this point, which is fine
    // because the page merely stores its address.
    FakeRecordingPage m_dvd{"dvd", &m_journal};
    FakeRecordingPage m_usb{"usb", &m_journal};
    FakeRecordingPage m_disc{"disc", &m_journal};
    FakeRecordingPage m_discVideo{"discvideo", &m_journal};
    FakeRecordingPage m_dvbt{"dvbt", &m_journal};
    FakeRecordingPage m_ipod{"ipod", &m_journal};
    FakeRecordingPage m_sd{"sd", &m_journal};
    FakeRecordingPage m_mini{"mini", &m_journal};
    bool m_miniExists = true;

    std::optional<test_support::TempDeviceRoot> m_device;
    platform::os::ScopedFakeClock m_clock;
    std::unique_ptr<CSystemData> m_root;
    std::optional<test_support::HeadlessUi> m_screen;
    std::unique_ptr<UI> m_ui;
    Lines m_journal;
    Lines m_keys;

    static inline OsdTouchTest* s_self = nullptr;
    static void Note(const std::string& line) { s_self->m_journal.push_back(line); }
    // Looks the page up on the running fixture at the time of the call, so one constant table
    // serves each test's own fakes.
    static FakeRecordingPage* Self(FakeRecordingPage OsdTouchTest::*page) { return &(s_self->*page); }

    // A pair without a row has no page, so mode 7, or mode 10 with kind 5, sends its touches
    // nowhere. Rows with kAnyBarKind ignore the kind: mode 15 with kind 4 still reaches the sd
    // page.
    static constexpr OsdPageRow kRows[] = {
        {5, kAnyBarKind, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_dvbt); }},
        {6, kAnyBarKind, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_ipod); }},
        {10, 0, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_dvd); }},
        {10, 1, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_usb); }},
        {10, 2, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_disc); }},
        {10, 6, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_discVideo); }},
        {15, kAnyBarKind, [](CDDrawControl&) -> CDDrawPage* { return Self(&OsdTouchTest::m_sd); }},
    };
    static OsdPageHookTable MakeHooks() {
        OsdPageHookTable h;
        // Returning null lets a test set the mini window's flag while no such object exists.
        h.miniWin = [](CDDrawControl&) -> CDDrawPage* {
            return s_self->m_miniExists ? Self(&OsdTouchTest::m_mini) : nullptr;
        };
        h.miniWinTopLayer = [](CDDrawControl&) { return s_self->m_mini.topLayer; };
        h.miniWinRefresh = [](CDDrawControl&, BOOL all) { Note("mini Refresh " + std::to_string(all)); };
        h.miniWinCompact = [](CDDrawControl&) -> BOOL { return s_self->m_mini.compact; };
        h.iPodBarShow = [](CDDrawControl&) -> BOOL {
            Note("ipod Show");
            return 1;
        };
        h.dvbtShowScanProgress = [](CDDrawControl&) -> BOOL {
            Note("dvbt ScanProgress");
            return 1;
        };
        h.dvbtStripRefresh = [](CDDrawControl&) -> BOOL {
            Note("dvbt StripRefresh");
            return 1;
        };
        h.dvbtSubBar3 = [](CDDrawControl&) -> BOOL {
            Note("dvbt SubBar3");
            return 1;
        };
        h.dvdSubBar3 = [](CDDrawControl&) -> BOOL {
            Note("dvd SubBar3");
            return 1;
        };
        h.showInfoStrip = [](CDDrawControl&, uint32_t code, uint32_t, uint32_t) -> BOOL {
            Note("strip Info " + std::to_string(code));
            return 1;
        };
        h.drawClock = [](CDDrawControl&) { Note("strip Clock"); };
        h.toggleAfIcon = [](CDDrawControl&) { Note("strip AF"); };
        h.playTimePanel = [](CDDrawControl&, uint8_t kind) -> BOOL {
            Note("strip PlayTime " + std::to_string(kind));
            return 1;
        };
        return h;
    }
    // Built once, before a fixture exists; this works because the hooks read s_self when they are
    // called and not when the table is made.
    static inline const OsdPageHookTable kHooks = MakeHooks();
};

}  // namespace osd_test
