// The upgrade view's Bluetooth item over the module library's test fake: the module's reports reach
// the layout through the UI manager, the item ends with key 163 after step 6, and an update that ends
// without step 6 fails the item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/upgrade/upgrade_view.h"
#include "platform/bluetooth/fake_bluetooth_controls.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "tests/app/settings/settings_page_fixture.h"
#include "tests/app/upgrade/fake_upgrade_view_host.h"
#include "tests/support/signing_key.h"

namespace {

using namespace settings_test;

// Index of the module flag that stands for a running update. The tests set and clear it by hand,
// and the view takes its clearing as the end of the update.
constexpr int kFlagUpgrading = 5;
// Index of the flag that a module callback raises and the view's tick clears once it has taken the
// report.
constexpr int kFlagReport = 26;

// Builds the expected command 12 request: the code, then the value's low byte, then its high byte.
// Key(162, 4 << 8) gives the data 162, 0, 4, 0, 0.
Request Key(uint8_t code, uint32_t value) {
    return {12, {code, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0}};
}

// One callback of the module. The view turns kind 3 into message 7904, kind 2 into 7902 and kind 1
// into 7905; for kind 1 the value is split, so 1 | 3 << 16 arrives as 1 and 3.
struct Report {
    uint32_t kind;
    uint32_t value;
};

class UpgradeBTTest : public SettingsPageTest {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder("");
        const std::string folder = platform::os::ProgramFolder() + "fake_bluetooth/all/";
        ASSERT_TRUE(m_fake.Load(folder + "Bluetooth.so")) << folder;
        // Has to come before the base set-up, after which the Bluetooth data object must exist and
        // work with the fake library in this folder.
        platform::os::SetProgramFolder(folder);
        SettingsPageTest::SetUp();
        ASSERT_NE(m_root->m_pBTData, nullptr);
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        m_fake.FakeBluetoothKeepFlags(true);
        // The step and both delays are globals, so values left by an earlier test would shift the
        // tick counts here.
        g_byUpgradeStep = 0;
        g_byLogoDelay = 0;
        g_byFinishDelay = 0;
        // The UI manager holds the upgrade view: the module's reports reach it through the manager.
        m_screen.emplace(m_device->Path(), u"UpgradeBTTestWindow");
        ASSERT_TRUE(m_screen->Ok());
        // Only the upgrade view is real, and it talks to the recording host; the other kinds get a
        // plain base view.
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Upgrade) return std::make_unique<UpgradeView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        m_view = m_ui->UpgradeObject();
        ASSERT_NE(m_view, nullptr);
        m_view->OpenView();
        // A signed card with the module's files.
        m_device->WriteFile("FlashDisk/TK58/system.ini", "[Upgrade]\nPublicKey=" + m_key.PublicHex() + "\n");
        // Both the files on the card and the signed manifest are made from this list, so they stay
        // in agreement when an entry changes. The key that signs is the one whose public half was
        // just written to system.ini.
        const std::vector<std::pair<std::string, std::string>> files = {{"BT.bin", "image"},
                                                                        {"bootloader.bin", "loader"},
                                                                        {"flasher.bin", "flasher"},
                                                                        {"BTVer.bin", "v2"}};
        for (const auto& [path, bytes] : files) m_device->WriteFile("Storage Card/" + path, bytes);
        const std::string manifest = test_support::SigningKey::Manifest(files);
        m_device->WriteFile("Storage Card/TK58/Upgrade.manifest", manifest);
        m_device->WriteFile("Storage Card/TK58/Upgrade.manifest.sig", m_key.Sign(manifest));
    }
    void TearDown() override {
        // The view was handed to the manager by the factory, so this pointer is dropped before the
        // base fixture tears down.
        m_view = nullptr;
        SettingsPageTest::TearDown();
        platform::os::SetProgramFolder("");
    }

    CBTData& BT() { return *m_root->m_pBTData; }
    // The module tells one report as the library does and the view's next tick takes it.
    void Tell(const Report& r) {
        // The callback only raises the report flag; the layout hears nothing until the tick.
        // Telling one report per tick gives each its own message.
        ASSERT_TRUE(m_fake.FakeBluetoothCallback(7, r.kind, r.value));
        ASSERT_TRUE(BT().GetBluetoothFlag(kFlagReport));
        m_view->UpdateView();
        EXPECT_FALSE(BT().GetBluetoothFlag(kFlagReport)) << "the report was taken";
    }

    platform::os::ScopedFakeClock m_clock;
    FakeUpgradeViewHost m_host;
    platform::bluetooth::FakeBluetoothControls m_fake;
    test_support::SigningKey m_key;
    UpgradeView* m_view = nullptr;
};

TEST_F(UpgradeBTTest, TheModuleUpdateEndsWithStepSixOrFails) {
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::vector<UpgradeMessage> messages;  // after the reports, before the module lets go
        std::vector<UpgradeMessage> atEnd;     // on the tick after the module let go (flag 5 clear)
        int ticksToKey;                        // further ticks until key 163 (20 after step 6)
    };
    // Success and failure differ only in whether step 6 was reported before flag 5 cleared.
    // Without it the tick after the release sends 7903 and key 163 at once; with it no 7903 comes
    // and the key waits for the finish delay.
    const Case cases[] = {
        {"step 6",
         {{3, 1}, {1, 1 | 3u << 16}, {2, 50}, {2, 100}, {3, 5}, {3, 6}},
         {{7904, 1, 0}, {7905, 1, 3}, {7902, 50, 0}, {7902, 100, 0}, {7904, 5, 0}, {7904, 6, 0}},
         {},
         19},
        {"ended without step 6",
         {{3, 1}, {1, 1 | 3u << 16}, {3, 4}, {3, 0}},
         {{7904, 1, 0}, {7905, 1, 3}, {7904, 4, 0}, {7904, 0, 0}},
         {{7903, 0, 0}},
         0},
        {"ended before any report", {}, {}, {{7903, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.messages.clear();
        Take();
        ASSERT_EQ(m_view->UpgradeSoft(3), 1);
        ASSERT_NE(m_fake.FakeBluetoothJournal(), nullptr);
        EXPECT_NE(std::string(m_fake.FakeBluetoothJournal()).find("StartUpgradeBT"), std::string::npos);
        EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 4 << 8)}));
        // Set only after UpgradeSoft has started the item. In the last case no report follows, so
        // this flag alone shows that an update ran.
        BT().SetBluetoothFlag(kFlagUpgrading, true);  // the module runs its update
        for (const Report& r : c.reports) Tell(r);
        EXPECT_EQ(m_host.messages, c.messages);
        EXPECT_TRUE(Take().empty()) << "no key while the module works";
        BT().SetBluetoothFlag(kFlagUpgrading, false);
        // Leaves only the messages of the release tick to compare with atEnd.
        m_host.messages.clear();
        m_view->UpdateView();
        EXPECT_EQ(m_host.messages, c.atEnd);
        // For step 6 the release tick above is the first, this loop adds 18 and the tick below is
        // the 20th, which sends the key. With ticksToKey 0 the loop does not run and the key is
        // already queued.
        for (int tick = 1; tick < c.ticksToKey; ++tick) m_view->UpdateView();
        if (c.ticksToKey > 0) {
            EXPECT_TRUE(Take().empty()) << "the finish delay runs";
            m_view->UpdateView();
        }
        EXPECT_EQ(Take(), (std::vector<Request>{Key(163, 0)}));
        EXPECT_EQ(g_byUpgradeStep, 0);
        EXPECT_EQ(Settings().dwMpuStatus & (kMpuUpgradeRequested | kMpuUpgradeOnly), 0u);
        // Later ticks send nothing more.
        for (int tick = 0; tick < 30; ++tick) m_view->UpdateView();
        // Thirty ticks outlast the finish delay of 20, so a delay that started again would show
        // here as a second key.
        EXPECT_TRUE(Take().empty());
        m_fake.FakeBluetoothReset(true, 0, u"fake");
        m_fake.FakeBluetoothKeepFlags(true);
    }
}

TEST_F(UpgradeBTTest, TheItemReachesItsEndWhileAnotherScreenIsShown) {
    ASSERT_EQ(m_view->UpgradeSoft(3), 1);
    // Removes the start key 162, so that finding one later would mean the item had been started
    // again.
    Take();
    BT().SetBluetoothFlag(kFlagUpgrading, true);
    // The card was taken out: the layout went home.
    ASSERT_NE(m_ui->m_pHomeView, nullptr);
    m_ui->CurrentViewObj = m_ui->m_pHomeView;
    ASSERT_TRUE(m_fake.FakeBluetoothCallback(7, 3, 1));
    // The tick goes through the manager, not straight to the view as in Tell, because the point is
    // that the manager still serves the upgrade view when it is not the current one.
    m_ui->TimerTick();
    EXPECT_EQ(m_host.messages, (std::vector<UpgradeMessage>{{7904, 1, 0}}));
    BT().SetBluetoothFlag(kFlagUpgrading, false);
    m_ui->TimerTick();
    EXPECT_EQ(m_host.messages.back(), (UpgradeMessage{7903, 0, 0}));
    std::vector<Request> keys;
    // Other requests may be queued while the manager ticks, so only the start and end keys are
    // compared.
    for (const Request& r : Take())
        if (r.cmd == 12 && (r.data[0] == 162 || r.data[0] == 163)) keys.push_back(r);
    EXPECT_EQ(keys, (std::vector<Request>{Key(163, 0)}));
    EXPECT_EQ(g_byUpgradeStep, 0);
}

TEST_F(UpgradeBTTest, AModuleThatRefusesTheUpdateEndsTheItem) {
    m_fake.FakeBluetoothAnswer("StartUpgradeBT", false);
    // A refusal is settled inside the call: the failure message and both keys, start and end, are
    // out without a single tick.
    EXPECT_EQ(m_view->UpgradeSoft(3), 0);
    EXPECT_EQ(m_host.messages, (std::vector<UpgradeMessage>{{7903, 0, 0}}));
    EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 4 << 8), Key(163, 0)}));
    EXPECT_EQ(g_byUpgradeStep, 0);
}

}  // namespace
