/*
 * Drives UpgradeView on a temporary device tree with a fake host, and checks what it sends to the
 * MCU, what it tells the host and which files it leaves behind. UpgradeSoft(item) begins an
 * update, Answer() feeds MCU replies into the upgrade data object, and repeated UpdateView() calls
 * stand for the ticks that move progress and delays on. Take() hands over the requests sent since
 * the last call, so a test drains it before the step it wants to observe. The step and delay
 * counters are globals shared with the view, so they are reset before a test and checked to be
 * back at zero after an update.
 */
#include "app/upgrade/upgrade_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/upgrade/update_tmp_record.h"
#include "app/upgrade/upgrade_files.h"
#include "platform/os/fake_clock.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/upgrade/upgrade_data.h"
#include "tests/app/settings/settings_page_fixture.h"
#include "tests/app/upgrade/fake_upgrade_view_host.h"
#include "tests/support/bmp24.h"
#include "tests/support/signing_key.h"

namespace {

using namespace settings_test;
using Files = std::vector<std::pair<std::string, std::string>>;

// Builds a command 12 request with the low 16 bits of value placed low byte first; higher bits are
// dropped. Key(162, 2 << 8 | 1) gives the data {162, 1, 2, 0, 0}.
Request Key(uint8_t code, uint32_t value) {
    return {12, {code, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0}};
}

// An MCU image of n bytes whose last byte is the 8-bit sum of the others.
std::string McuImage(size_t n) {
    // n must be at least 1, because the checksum goes into image[n - 1].
    std::string image(n, '\0');
    uint8_t sum = 0;
    // Stops one short of the end, so the checksum byte is not part of its own sum.
    for (size_t i = 0; i + 1 < n; ++i) {
        // The bytes run 1, 14, 27 and so on, wrapping at 256, so neighbouring bytes differ and an
        // image is not one repeated value.
        image[i] = static_cast<char>(i * 13 + 1);
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(image[i]));
    }
    image[n - 1] = static_cast<char>(sum);
    return image;
}

class UpgradeViewTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        m_clock->SetSleepAdvances(true);
        // These globals outlive a test; a step left over from an earlier one would look like an
        // update still running.
        g_byUpgradeStep = 0;
        g_byLogoDelay = 0;
        g_byFinishDelay = 0;
        m_view = std::make_unique<UpgradeView>(&m_host);
        m_view->OpenView();
        SetKey(m_key.PublicHex());
    }
    void TearDown() override {
        // Fixture members are destroyed only after TearDown returns, so without this reset the
        // view would still exist while the base class tears down its part.
        m_view.reset();
        SettingsPageTest::TearDown();
    }

    // An empty hex leaves the PublicKey entry without a value, which is how the "no key" case is
    // made.
    void SetKey(const std::string& hex) {
        m_device->WriteFile("FlashDisk/TK58/system.ini", "[Upgrade]\nPublicKey=" + hex + "\n");
    }
    // The files on the card, and a manifest of those listed signed by signer.
    void Card(const Files& files, const Files& listed, const test_support::SigningKey* signer) {
        // files and listed are separate so that a test can put a file on the card that the
        // manifest omits or describes with other bytes.
        for (const auto& [path, bytes] : files) m_device->WriteFile("Storage Card/" + path, bytes);
        const std::string manifest = test_support::SigningKey::Manifest(listed);
        // A null signer leaves out the manifest as well as its signature; the files themselves are
        // already on the card.
        if (!signer) return;
        m_device->WriteFile("Storage Card/TK58/Upgrade.manifest", manifest);
        // The signature covers exactly the text written to the manifest file, so both come from
        // the same string.
        m_device->WriteFile("Storage Card/TK58/Upgrade.manifest.sig", signer->Sign(manifest));
    }
    // Either bit alone keeps the gate closed; both must be clear for it to count as open.
    bool GateOpen() { return (Settings().dwMpuStatus & (kMpuUpgradeRequested | kMpuUpgradeOnly)) == 0; }
    // Feeds one MCU reply to the upgrade data: the id first, then the data, then zeros up to 8
    // bytes. data may hold at most 7 bytes, the room left in the frame.
    void Answer(uint8_t id, std::vector<uint8_t> data = {}) {
        uint8_t frame[8] = {id};
        for (size_t i = 0; i < data.size(); ++i) frame[1 + i] = data[i];
        m_root->m_pUpgradeData->RxDataHandler(frame, 1);
    }

    platform::os::ScopedFakeClock m_clock;
    FakeUpgradeViewHost m_host;
    // Declared after m_host, whose address it was given, so it is also destroyed before the host.
    std::unique_ptr<UpgradeView> m_view;
    test_support::SigningKey m_key;
};

// Runs many refused starts through one view. UpgradeSoft must return 0 and leave the gate, the
// step and the link as they were before, or the next case would fail for the wrong reason.
TEST_F(UpgradeViewTest, FailedStartsTellTheMcuTheUpdateIsOver) {
    const std::string mcu = McuImage(32768);
    std::string badSum = mcu;
    // Changes just the checksum byte. The case that uses this image also lists it in the signed
    // manifest, so signature and hash agree and the checksum is what refuses it.
    badSum.back() = static_cast<char>(badSum.back() + 1);
    const std::string shortImage = McuImage(200);  // its checksum is right but 200 is no block layout
    test_support::SigningKey other;
    // The start key carries the item number plus one in its high byte: item 1 gives 2 << 8, item 0
    // gives 1 << 8 and item 3 gives 4 << 8.
    const Request mcuStart = Key(162, 2 << 8);
    // The same start value with the low byte set to 1 reports the failure; the MCU item sends it
    // before the end key, while the system and Bluetooth items go straight to the end key.
    const Request mcuFail = Key(162, 2 << 8 | 1);
    const Request end = Key(163, 0);
    struct Case {
        const char* what;
        uint32_t item;
        Files files;
        Files listed;
        const test_support::SigningKey* signer;
        std::string key;  // empty: the test's key
        std::vector<Request> requests;
        std::vector<UpgradeMessage> messages;
    };
    // Any non-empty text would do: the loop tests only whether key is empty and then writes an
    // empty key, not this text.
    const std::string none = "-";
    // The refused MCU cases expect no host message, whereas the system and Bluetooth ones expect
    // 7903 with 0. For those two items one unlisted file is enough to refuse the set, even when
    // the others are listed and signed. Item 4 sends nothing, not even the end key.
    const Case cases[] = {
        {"no image", 1, {}, {}, &m_key, "", {mcuStart, mcuFail, end}, {}},
        {"wrong checksum",
         1,
         {{"mcu.bin", badSum}},
         {{"MCU.bin", badSum}},
         &m_key,
         "",
         {mcuStart, mcuFail, end},
         {}},
        {"unsigned card", 1, {{"mcu.bin", mcu}}, {}, nullptr, "", {mcuStart, mcuFail, end}, {}},
        {"bad signature",
         1,
         {{"mcu.bin", mcu}},
         {{"MCU.bin", mcu}},
         &other,
         "",
         {mcuStart, mcuFail, end},
         {}},
        {"unlisted", 1, {{"mcu.bin", mcu}}, {{"BT.bin", mcu}}, &m_key, "", {mcuStart, mcuFail, end}, {}},
        {"wrong hash",
         1,
         {{"mcu.bin", mcu}},
         {{"MCU.bin", badSum}},
         &m_key,
         "",
         {mcuStart, mcuFail, end},
         {}},
        {"no key", 1, {{"mcu.bin", mcu}}, {{"MCU.bin", mcu}}, &m_key, none, {mcuStart, mcuFail, end}, {}},
        {"length off the blocks",
         1,
         {{"mcu.bin", shortImage}},
         {{"MCU.bin", shortImage}},
         &m_key,
         "",
         {mcuStart, mcuFail, end},
         {}},
        {"system software unsigned",
         0,
         {{"TK58/MPU.bin", "sys"}, {"TK58/Upgrade.exe", "#!/bin/sh\n"}},
         {},
         nullptr,
         "",
         {Key(162, 1 << 8), end},
         {{7903, 0, 0}}},
        {"updater not listed",
         0,
         {{"TK58/MPU.bin", "sys"}, {"TK58/Upgrade.exe", "#!/bin/sh\n"}},
         {{"TK58/MPU.bin", "sys"}},
         &m_key,
         "",
         {Key(162, 1 << 8), end},
         {{7903, 0, 0}}},
        {"Bluetooth files not listed",
         3,
         {{"BT.bin", "b"}, {"bootloader.bin", "l"}, {"flasher.bin", "f"}, {"BTVer.bin", "v"}},
         {{"BT.bin", "b"}, {"bootloader.bin", "l"}, {"flasher.bin", "f"}},
         &m_key,
         "",
         {Key(162, 4 << 8), end},
         {{7903, 0, 0}}},
        {"an item that starts nothing", 4, {}, {}, &m_key, "", {}, {}},
    };
    for (const Case& c : cases) {
        // Without this, files or a valid manifest from the previous case would still be on the
        // card.
        std::filesystem::remove_all(m_device->PathOf("Storage Card"));
        Card(c.files, c.listed, c.signer);
        SetKey(c.key.empty() ? m_key.PublicHex() : "");
        m_host.messages.clear();
        // Drops requests from the setup or the previous case, so that sent holds just what this
        // start caused.
        Take();
        EXPECT_EQ(m_view->UpgradeSoft(c.item), 0) << c.what;
        const std::vector<Request> sent = Take();
        EXPECT_EQ(sent, c.requests) << c.what << ": " << Describe(sent);
        EXPECT_EQ(m_host.messages, c.messages) << c.what;
        EXPECT_TRUE(GateOpen()) << c.what;
        EXPECT_EQ(g_byUpgradeStep, 0) << c.what;
        // The link carries settings again.
        EXPECT_TRUE(m_root->m_pProtocol->TxMcuSetSettingReq(0, 0)) << c.what;
        // Removes the settings request sent by the check above, so it does not reach the next
        // case.
        Take();
    }
    EXPECT_TRUE(m_host.fontHeld);
    // Two cases had an Upgrade.exe on the card; a refused one must not leave a copy in Data.
    EXPECT_FALSE(m_device->Exists("Data/TK58/Upgrade.exe"));
}

// Plays the MCU's side of a whole transfer. Command 20 is answered with 148, each block (command
// 21) with 149 and its number, and the checksum (command 22) with 150, where 0 means good and 1
// bad. The image of 32768 bytes goes out in 256 blocks, so 128 bytes a block.
TEST_F(UpgradeViewTest, McuTransferReportsEveryTwentyOneBlocksAndEndsWithTheKey) {
    const std::string mcu = McuImage(32768);
    // The card and the manifest spell the name in different case; the start succeeds only if the
    // lookup ignores that.
    Card({{"MCU.bin", mcu}}, {{"mcu.bin", mcu}}, &m_key);
    ASSERT_EQ(m_view->UpgradeSoft(1), 1);
    EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 2 << 8), {20, {}}}));
    EXPECT_EQ(m_view->UpgradeSoft(1), 0) << "a second start while one runs";
    EXPECT_TRUE(Take().empty());

    // An early checksum answer (before this image's checksum was asked) is forgotten.
    Answer(150, {0});
    m_view->UpdateView();
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(m_root->m_pUpgradeData->m_bFinished, 0);

    // This answer brings out the first block, so each pass of the loop finds exactly one block
    // waiting before it acknowledges it.
    Answer(148);
    std::vector<UpgradeMessage> expected;
    uint32_t last = 0;
    for (uint16_t block = 0; block < 256; ++block) {
        const std::vector<Request> sent = Take();
        ASSERT_EQ(sent.size(), 1u) << block;
        ASSERT_EQ(sent[0].cmd, 21) << block;
        // The block number goes high byte first, unlike the value in Key().
        Answer(149, {static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)});
        m_view->UpdateView();
        const CUpgradeData& u = *m_root->m_pUpgradeData;
        // Rebuilds the expected reports from the transfer's own counters. Reports come at blocks
        // 21, 42 and so on up to 252, which makes 12. The scale stops at 99, so 100 is left for
        // the end: with half the image remaining, 16384 * 99 / 32768 gives 49.
        if (u.m_nBlockNo >= last + 21) {
            last = u.m_nBlockNo;
            expected.push_back({7902, static_cast<uint32_t>((32768 - u.m_nRemain) * 99 / 32768), 0});
        }
    }
    EXPECT_EQ(expected.size(), 12u);
    EXPECT_EQ(m_host.messages, expected);
    const std::vector<Request> sum = Take();
    ASSERT_EQ(sum.size(), 1u);
    // The last byte of the image is its checksum, so the request must carry that byte. The cast
    // keeps a byte of 128 or more from turning negative where char is signed.
    EXPECT_EQ(sum[0], (Request{22, {0, static_cast<uint8_t>(mcu.back())}}));

    // A failed check starts the update again; a good one ends it.
    m_host.messages.clear();
    Answer(150, {1});
    m_view->UpdateView();
    // The value is 100 here, while a start that is refused reports 7903 with 0. The transfer
    // begins again at command 20 without a second start key, because the update has not ended.
    EXPECT_EQ(m_host.messages, (std::vector<UpgradeMessage>{{7903, 100, 0}}));
    EXPECT_EQ(Take(), (std::vector<Request>{{20, {}}}));
    Answer(148);
    // No UpdateView runs in this round, so the good end that follows shows that the blocks move on
    // with the MCU's answers and not with the view's ticks.
    for (uint16_t block = 0; block < 256; ++block) {
        Take();
        Answer(149, {static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)});
    }
    // Takes away the checksum request, so that the end key stands alone in the check below.
    Take();
    m_host.messages.clear();
    Answer(150, {0});
    m_view->UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<UpgradeMessage>{{7902, 100, 0}}));
    EXPECT_EQ(Take(), (std::vector<Request>{Key(163, 0)}));
    EXPECT_EQ(g_byUpgradeStep, 0);
    // The transfer let its image go: a late block answer sends nothing.
    Answer(149, {0, 255});
    EXPECT_TRUE(Take().empty());
}

// Follows a successful start of item 0 up to the running updater, which is a real child process
// here. Its script records what it finds, so the test can tell what was in place at the moment it
// ran.
TEST_F(UpgradeViewTest, SystemSoftwareRunsTheCheckedCopyAfterWritingTheHandOver) {
    // Copies the hand-over record first and writes the argument count last, so once args.txt
    // exists the copy is complete. Finding the record also shows that it was written before the
    // updater started.
    const std::string updater = "#!/bin/sh\ncp Data/Update.tmp recorded.tmp\necho \"$#\" > args.txt\n";
    Card({{"TK58/MPU.bin", "system"}, {"TK58/Upgrade.exe", updater}},
         {{"TK58/MPU.bin", "system"}, {"TK58/Upgrade.exe", updater}}, &m_key);
    // Reading this text must stop at the end of the field by itself.
    std::memcpy(Settings().szNewSystemVersion, "10702.00AB", 10);  // no terminator in the field
    // Expected again below as "Area=3" in the system.ini on the card.
    m_root->m_byArea = 3;
    // The text is the first five characters, "10702", with a dot in place of the third.
    EXPECT_EQ(std::u16string(m_view->GetUpgradeText(1)), u"10.02");
    ASSERT_EQ(m_view->UpgradeSoft(0), 1);
    EXPECT_EQ(m_host.quits, 1);
    EXPECT_FALSE(m_host.fontHeld);
    EXPECT_FALSE(m_host.mediaControl);
    // No end key follows: the updater takes over while the update is still open.
    EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 1 << 8)}));
    // The child runs in real time, which the fake clock does not move, so this polls for up to 500
    // * 20 ms = 10 seconds and stops as soon as the file appears.
    for (int i = 0; i < 500 && !m_device->Exists("args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(m_device->Exists("args.txt")) << "the updater did not run";
    EXPECT_EQ(m_device->ReadFile("args.txt"), "0\n");
    const std::string record = m_device->ReadFile("recorded.tmp");
    // 16 version characters and 10 port characters of two bytes each: 32 + 20 = 52.
    ASSERT_EQ(record.size(), 52u);
    const char16_t version[] = u"10.02";
    const char16_t port[] = u"COM7:";
    // Checks the whole field, low byte first: after the five characters of the version the
    // remaining eleven must be zero and not leftover memory.
    for (size_t i = 0; i < 16; ++i) {
        const char16_t c = i < 5 ? version[i] : 0;
        EXPECT_EQ(static_cast<uint8_t>(record[2 * i]), c & 0xFF) << i;
        EXPECT_EQ(static_cast<uint8_t>(record[2 * i + 1]), c >> 8) << i;
    }
    // The port field starts at byte 32, right after the version, and is zero-filled in the same
    // way.
    for (size_t i = 0; i < 10; ++i) {
        const char16_t c = i < 5 ? port[i] : 0;
        EXPECT_EQ(static_cast<uint8_t>(record[32 + 2 * i]), c) << i;
        EXPECT_EQ(record[32 + 2 * i + 1], 0) << i;
    }
    EXPECT_NE(m_device->ReadFile("Storage Card/TK58/system.ini").find("Area=3"), std::string::npos);
    EXPECT_EQ(m_device->ReadFile("Data/TK58/Upgrade.exe"), updater);
}

TEST_F(UpgradeViewTest, AnUpdaterThatCannotStartUndoesTheHandOver) {
    // The file is listed and signed correctly, so it passes the checks; starting it fails because
    // its interpreter does not exist. That puts the failure after the hand-over has begun.
    const std::string updater = "#!/nonexistent/interpreter\n";
    Card({{"TK58/MPU.bin", "system"}, {"TK58/Upgrade.exe", updater}},
         {{"TK58/MPU.bin", "system"}, {"TK58/Upgrade.exe", updater}}, &m_key);
    EXPECT_EQ(m_view->UpgradeSoft(0), 0);
    EXPECT_EQ(m_host.quits, 0);
    EXPECT_TRUE(m_host.fontHeld);
    EXPECT_TRUE(m_host.mediaControl);
    // A record left here would describe an update that never ran.
    EXPECT_FALSE(m_device->Exists("Data/Update.tmp"));
    EXPECT_EQ(m_host.messages, (std::vector<UpgradeMessage>{{7903, 0, 0}}));
    // The end key follows directly, without the failure value that the MCU item sends in between.
    EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 1 << 8), Key(163, 0)}));
    EXPECT_TRUE(GateOpen());
}

// The decoder update has no answer to wait for: the view counts ticks and watches the decoder's
// ready flag and restart counter. The second pass uses the same view, so it also shows that the
// first one left nothing behind.
TEST_F(UpgradeViewTest, DecoderStepEndsWhenTheDecoderIsBackOrGivesUp) {
    CMPEG* mpeg = m_root->m_pMPEG;
    ASSERT_NE(mpeg, nullptr);
    for (bool comesBack : {true, false}) {
        // Ready from the start, so that the ready flag alone cannot be taken for the end.
        mpeg->m_dwStatusFlags |= kMpegReady;
        m_host.messages.clear();
        Take();
        ASSERT_EQ(m_view->UpgradeSoft(2), 1);
        EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 3 << 8)}));
        for (int i = 0; i < 10; ++i) m_view->UpdateView();
        // Ready all along is not the end: the update ends with a restart.
        EXPECT_EQ(m_host.messages.back(), (UpgradeMessage{7902, 10 * 100 / 270, 0}));
        mpeg->m_dwStatusFlags &= ~kMpegReady;  // writing its firmware: the link lost it
        for (int i = 0; i < 20; ++i) m_view->UpdateView();
        // Progress goes by ticks, ready or not: 10 + 20 = 30 ticks, and 30 * 100 / 270 is 11 in
        // whole numbers.
        EXPECT_EQ(m_host.messages.back(), (UpgradeMessage{7902, 30 * 100 / 270, 0}));
        if (comesBack) {
            // The link saw the restart and has the decoder ready again within one tick.
            ++mpeg->m_dwRestarts;
            mpeg->m_dwStatusFlags |= kMpegReady;
            m_view->UpdateView();
            EXPECT_EQ(m_host.messages.back(), (UpgradeMessage{7904, 100, 0}));
            // The delay is 20 ticks: 19 pass in silence and the next one sends the end key.
            for (int i = 0; i < 19; ++i) m_view->UpdateView();
            EXPECT_TRUE(Take().empty()) << "the finish delay runs";
            m_view->UpdateView();
        } else {
            mpeg->m_dwStatusFlags |= kMpegReady;  // back without the restart: not this update's end
            // 30 ticks have already run, so these 510 bring the count to 540, twice the 270 that
            // stand for full progress, where the view gives up.
            for (int i = 0; i < 540 - 30; ++i) m_view->UpdateView();
            EXPECT_EQ(m_host.messages.back(), (UpgradeMessage{7903, 0, 0}));
        }
        EXPECT_EQ(Take(), (std::vector<Request>{Key(163, 0)})) << comesBack;
        EXPECT_EQ(g_byUpgradeStep, 0);
    }
}

TEST_F(UpgradeViewTest, BluetoothProgressKinds) {
    struct Case {
        uint32_t kind;
        uint32_t value;
        std::vector<UpgradeMessage> messages;
        uint8_t finishDelay;
    };
    // Kind 1 packs two numbers: 0x00030105 yields 5 from the low byte and 3 from bits 16 up, while
    // the 1 between them is not passed on. Kind 3 starts the finish delay for value 6 but not for
    // 4, and kind 4 tells the host nothing.
    const Case cases[] = {
        {1, 0x00030105, {{7905, 5, 3}}, 0},
        {2, 42, {{7902, 42, 0}}, 0},
        {3, 4, {{7904, 4, 0}}, 0},
        {3, 6, {{7904, 6, 0}}, 20},
        {4, 1, {}, 0},
    };
    for (const Case& c : cases) {
        m_host.messages.clear();
        // Reset for each case, or the 20 set by one case would show up in the next.
        g_byFinishDelay = 0;
        m_view->OnBTProgress(c.kind, c.value);
        EXPECT_EQ(m_host.messages, c.messages) << c.kind;
        EXPECT_EQ(g_byFinishDelay, c.finishDelay) << c.kind;
    }
}

TEST_F(UpgradeViewTest, TextsAndItems) {
    // These copies carry no terminator, except the "DVD" one below, whose fourth byte is its zero.
    std::memcpy(Settings().szMcuText1, "MCU12345", 8);
    std::memcpy(Settings().szNewMcuVersion, "NEWMCU6789", 10);
    std::memcpy(Settings().szNewBTVersion, "BT-0123456789ABC", 16);
    std::memcpy(Settings().szNewMpegVersion, "DVD", 4);
    struct Case {
        uint32_t index;
        std::u16string text;
    };
    // Index 10 has no text and must give an empty string.
    const Case cases[] = {{0, u"1.07.1.35"}, {2, u"MCU12345"},         {3, u"NEWMCU6789"},
                          {5, u"DVD"},       {7, u"BT-0123456789ABC"}, {10, u""}};
    for (const Case& c : cases) EXPECT_EQ(std::u16string(m_view->GetUpgradeText(c.index)), c.text) << c.index;
    // The two flags set here belong to items 1 and 5; the other items up to 6 must report 0.
    Settings().byUpgradeFiles = kUpgradeMcu | kUpgradeLogo;
    const int expected[] = {0, 1, 0, 0, 0, 1, 0};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(UpgradeView::GetUpgradeItem(i), expected[i]) << i;
}

// The version keeps 15 of its 18 characters, the last being 'E' at byte 2 * 14 = 28. The port
// keeps 9 of 13, ending with 'D' at byte 32 + 2 * 8 = 48. A zero character closes both fields.
TEST(UpdateTmpRecordTest, TextsAreCutToTheirFields) {
    const UpdateTmpRecord r = EncodeUpdateTmpRecord(u"0123456789ABCDEFGH", u"COM7:ABCDEFGH");
    EXPECT_EQ(r[30], '\0') << "version terminator";
    EXPECT_EQ(r[28], 'E');
    EXPECT_EQ(r[50], '\0') << "port terminator";
    EXPECT_EQ(r[48], 'D');
}

}  // namespace

namespace {

class UpgradeLogoTest : public UpgradeViewTest {};

// Uses two delays of 20 ticks: one between the start and the conversion, and one between success
// and the end key. A failure skips the second and sends the end key in the same tick.
TEST_F(UpgradeLogoTest, TheLogoItemConvertsTwoSecondsLaterAndEndsWithTheKey) {
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        std::vector<UpgradeMessage> messages;
    };
    // A larger picture is scaled down, but 800 x 600 is refused, although its width already fits.
    const Case cases[] = {
        {"the screen's size", 800, 480, {{7902, 100, 0}, {7904, 100, 0}}},
        {"scaled first", 1024, 600, {{7902, 100, 0}, {7904, 100, 0}}},
        {"the screen's width only", 800, 600, {{7903, 0, 0}}},
        {"no picture", 0, 0, {{7903, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_device->PathOf("Storage Card"));
        // Removes the previous case's BootLogo.raw, which would otherwise pass for the result of a
        // failing case.
        std::filesystem::remove_all(m_device->PathOf("Board"));
        if (c.width > 0) {
            // The colour changes with x and y, and the masks keep each within its own byte once a
            // coordinate passes 255.
            const auto bmp = test_support::MakeBmp24(c.width, c.height, [](int x, int y) {
                return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
            });
            m_device->WriteFile("Storage Card/Logo.bmp", std::string(bmp.begin(), bmp.end()));
        }
        m_host.messages.clear();
        Take();
        ASSERT_EQ(m_view->UpgradeSoft(5), 1);
        EXPECT_EQ(Take(), (std::vector<Request>{Key(162, 6 << 8)}));
        EXPECT_EQ(g_byUpgradeStep, 6);
        // Runs ticks 1 to 19, which must stay silent; the 20th below does the conversion.
        for (int tick = 1; tick < 20; ++tick) m_view->UpdateView();
        EXPECT_TRUE(m_host.messages.empty());
        m_view->UpdateView();
        EXPECT_EQ(m_host.messages, c.messages);
        // Success is the case with two messages, progress 100 and then 7904; a failure has one.
        const bool done = c.messages.size() == 2;
        EXPECT_EQ(m_device->Exists("Board/BootLogo.raw"), done);
        EXPECT_FALSE(m_device->Exists("FlashDisk/Logo.bmp"));
        if (done) {
            EXPECT_TRUE(Take().empty());
            for (int tick = 1; tick < 20; ++tick) m_view->UpdateView();
            EXPECT_TRUE(Take().empty());
            m_view->UpdateView();
            // 1,536,000 bytes for both good pictures, so the 1024 x 600 one was stored at the
            // screen's size.
            EXPECT_EQ(m_device->ReadFile("Board/BootLogo.raw").size(), 800u * 480u * 4u);
        }
        EXPECT_EQ(Take(), (std::vector<Request>{Key(163, 0)}));
        EXPECT_TRUE(GateOpen());
        EXPECT_EQ(g_byUpgradeStep, 0);
    }
}

}  // namespace
