// CDABData, the face of the DAB module library, against the simulated DABRadio.so: resolving with any
// one name left out, the inert face without a library, a build that lacks an entry point, start-up,
// the four callbacks and the service-link report.
#include "protocol/dab/dab_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/my_queue.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/dab_radio_controls.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The trailing slash belongs to the value, because SetProgramFolder and DabRadioControls receive
// the folder in this form; the other folders used below end in a slash too.
const std::string kBin = std::string(TK58_BIN_DIR) + "/";

// The overloads bring every return type to text, so one table can compare them. Without the
// char16_t form a pointer would convert to bool and any text would read as "1".
std::string Answer(bool b) {
    return b ? "1" : "0";
}
std::string Answer(uint8_t v) {
    return std::to_string(v);
}
// A null pointer must stay distinguishable: the tests expect "0" from an absent text word as well,
// so the face has to answer with the text "0", not with null.
std::string Answer(const char16_t* t) {
    return t ? platform::os::ToUtf8(t) : "(null)";
}

// One call of every word with arguments the library accepts; the answer as text ("" for none).
struct WordCall {
    // Also the position of the row in the table and the subscript into CDABData::kNames.
    CDABData::Index index;
    // Takes the face as an argument, so the same table can be run on many faces.
    std::function<std::string(CDABData&)> call;
};

// The variables are static because the lambdas run after this function has returned and write
// through their addresses. What lands in them is never looked at; only the returned answer counts,
// so several rows can share b.
std::vector<WordCall> EveryWord() {
    static uint8_t b;
    static int n;
    static uint16_t w;
    static const uint8_t kRecord[4] = {1, 1, 1, 1};
    static const uint8_t kReport[kDabLinkReportSize] = {};
    using D = CDABData;
    // Rows stand in Index order and run from top to bottom on one face, so a preset is stored at
    // 0, 0 before the load row selects it. Arguments must get past the face to the library: the
    // left-out test expects a journal line from every word that is present.
    return {
        {D::kRegisterDABCBFunc,
         [](D& d) {
             // The face's own callbacks, since the rows that follow run with whatever this one
             // registered.
             return Answer(
                 d.xRegisterCallbacks(&D::FrameOut, &D::LoadBlock, &D::SaveBlock, &D::ServiceLinkRequest));
         }},
        {D::kParseDABData,
         [](D& d) {
             // No answer is taken from this word, so its row yields an empty text and both
             // missing-word tests make an exception for it.
             d.xParseDABData(reinterpret_cast<const uint8_t*>("x"), 1);
             return std::string();
         }},
        {D::kInitDABDllSetting, [](D& d) { return Answer(d.xInitSetting(kRecord)); }},
        {D::kSetDABFlag, [](D& d) { return Answer(d.SetDABFlag(1, true)); }},
        {D::kGetDABFlag, [](D& d) { return Answer(d.GetDABFlag(1)); }},
        {D::kDAB_Service, [](D& d) { return Answer(d.DABService(true)); }},
        {D::kDABPowerOffPro, [](D& d) { return Answer(d.DABPowerDown(false)); }},
        {D::kDABTaskExit, [](D& d) { return Answer(d.DABComExit()); }},
        {D::kResetDABData, [](D& d) { return Answer(d.ResetDABData(1)); }},
        {D::kDABBandProc, [](D& d) { return Answer(d.BandProc()); }},
        {D::kDABSearchModeProc, [](D& d) { return Answer(d.SearchModeProc()); }},
        {D::kDABChanUpProc, [](D& d) { return Answer(d.ChanUpProc(0)); }},
        {D::kDABChanDownProc, [](D& d) { return Answer(d.ChanDnProc(0)); }},
        {D::kDABSeekUpProc, [](D& d) { return Answer(d.SeekUpProc(3)); }},
        {D::kDABSeekDownProc, [](D& d) { return Answer(d.SeekDnProc(3)); }},
        {D::kDABScanProc, [](D& d) { return Answer(d.ScanProc(0, false)); }},
        {D::kDABServiceScanProc, [](D& d) { return Answer(d.ServiceScanProc()); }},
        {D::kDABServiceDirectEntryProc, [](D& d) { return Answer(d.ServiceDirectEntry(0, 1)); }},
        {D::kDABPresetMemeryProc, [](D& d) { return Answer(d.PresetMemoryProc(0, 0)); }},
        {D::kDABPresetLoadProc, [](D& d) { return Answer(d.DirectSelectProc(0, 0)); }},
        {D::kDABPresetDeleteProc, [](D& d) { return Answer(d.PresetDeleteProc(0, 5)); }},
        {D::kDABAutoStoreProc, [](D& d) { return Answer(d.AutoStoreProc()); }},
        {D::kSetDABServiceLinkSetting, [](D& d) { return Answer(d.SetServiceLinkSetting()); }},
        {D::kSetDABTASetting, [](D& d) { return Answer(d.SetTASetting()); }},
        {D::kSetDABLBandSetting, [](D& d) { return Answer(d.SetLBandSetting()); }},
        {D::kSetDABPTYSetting, [](D& d) { return Answer(d.SetPTYSetting()); }},
        {D::kDABPTYSeekProc, [](D& d) { return Answer(d.PTYSeekProc(1)); }},
        {D::kDABPTYSeekStop, [](D& d) { return Answer(d.PTYSeekStop()); }},
        {D::kGetDABCurrentBand, [](D& d) { return Answer(d.GetCurrBand(&b)); }},
        {D::kGetDABCurrentPreset, [](D& d) { return Answer(d.GetCurrPreset(&b)); }},
        {D::kGetDABCurrentSearchMode, [](D& d) { return Answer(d.GetCurrSearchMode(&b)); }},
        {D::kGetDABServiceLinkSetting, [](D& d) { return Answer(d.GetServiceLinkSetting(&b)); }},
        {D::kGetDABTASetting, [](D& d) { return Answer(d.GetTASetting(&b)); }},
        {D::kGetDABLBandSetting, [](D& d) { return Answer(d.GetLBandSetting(&b)); }},
        {D::kGetDABCurrChanInfo, [](D& d) { return Answer(d.GetCurrChanInfo(0)); }},
        {D::kGetTAInfoStatus, [](D& d) { return Answer(d.GetTAStatus(&b)); }},
        {D::kGetDABPowerOnStatus, [](D& d) { return Answer(d.GetDABPowerStatus()); }},
        {D::kGetDABExistOnPresetList, [](D& d) { return Answer(d.GetExistOnPresetList(0, 0)); }},
        {D::kSetDABDeleteReadyOnPreset, [](D& d) { return Answer(d.SetDelReadyOnPresetList(0, 0)); }},
        {D::kGetDABDeleteReadyOnPreset, [](D& d) { return Answer(d.GetDelReadyOnPresetList(0)); }},
        {D::kGetDABLinkSNRValue, [](D& d) { return Answer(d.GetLinkSNRValue(0)); }},
        {D::kSetDABLinkSNRValue, [](D& d) { return Answer(d.SetLinkSNRValue(0, 9)); }},
        {D::kGetDABTotalOfListInfo, [](D& d) { return Answer(d.GetTotalOfListInfo(0, 0, &n)); }},
        {D::kGetDABNoOfListInfo, [](D& d) { return Answer(d.GetNoOfListInfo(0, 0, &w)); }},
        {D::kGetDABNameOfListInfo, [](D& d) { return Answer(d.GetNameOfListInfo(0, 0)); }},
        {D::kGetDABCurrPTYName, [](D& d) { return Answer(d.GetCurrPTYName()); }},
        {D::kGetDABAudioMode, [](D& d) { return Answer(d.GetAudioMode(&b)); }},
        {D::kGetDABScanPercent, [](D& d) { return Answer(d.GetScanPercent(&b)); }},
        {D::kGetDABScanStatus, [](D& d) { return Answer(d.GetScanStatus(0)); }},
        {D::kGetDABAdvisoryMsgType, [](D& d) { return Answer(d.GetAdvisoryMsgType(&b)); }},
        {D::kServiceLinkReport, [](D& d) { return Answer(d.xServiceLinkReport(kReport)); }},
    };
}

// The fixture points the program folder at the built library before a test makes its face, and
// watches that library through m_controls, whose journal holds one line per call with arguments
// and answer. Tests make their own faces, so each can choose the filter, the folder and the store.
class DabDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        // Starts each test with an empty journal, which the test without a library relies on when
        // it compares the journal with "".
        m_controls.Reset();
    }
    void TearDown() override {
        m_controls.Reset();
        // The program folder outlives the test object, so a test that moved it must not leave it
        // behind for the next one.
        platform::os::SetProgramFolder("");
    }

    test_support::TempDeviceRoot m_device{"dab"};
    test_support::DabRadioControls m_controls{kBin};
};

// Other tests use the position in the table, the Index value and the kNames subscript
// interchangeably. The size is asserted first, so the loop cannot read kNames past its end.
TEST_F(DabDataTest, TheTableCoversEveryWordInOrder) {
    const auto calls = EveryWord();
    ASSERT_EQ(calls.size(), CDABData::kCount);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].index, i) << CDABData::kNames[i];
}

// Makes one face per word with just that word withheld, then runs the whole table on it. This
// shows both that the gap is harmless and that it does not spread to a neighbouring word.
TEST_F(DabDataTest, AWordLeftOutIsTheOnlyOneThatAnswersMissingAndNeverReachesTheLibrary) {
    const auto calls = EveryWord();
    for (size_t left = 0; left < CDABData::kCount; ++left) {
        SCOPED_TRACE(CDABData::kNames[left]);
        m_controls.Reset();
        const std::string name = CDABData::kNames[left];
        // The last argument is asked by entry point name, and false leaves that word unresolved.
        // Comparing a std::string with n compares the characters, not the pointers.
        CDABData face(nullptr, nullptr, nullptr, [&](const char* n) { return name != n; });
        ASSERT_TRUE(face.Loaded());
        for (size_t i = 0; i < CDABData::kCount; ++i) EXPECT_EQ(face.Has(calls[i].index), i != left) << i;
        // Making the face already calls RegisterDABCBFunc and InitDABDllSetting. Without this
        // second reset their start-up lines would pass for the table's own calls, and would fail
        // the check when one of them is the word left out.
        m_controls.Reset();
        for (const WordCall& c : calls) {
            const std::string answer = c.call(face);
            const std::string called = CDABData::kNames[c.index];
            if (c.index == left) {
                EXPECT_EQ(answer, c.index == CDABData::kParseDABData ? "" : "0");
                // The space after the name matches the journal form, name then arguments, so a
                // longer name beginning the same way does not count.
                EXPECT_FALSE(m_controls.HasLine(called + " ")) << m_controls.Journal();
            } else {
                EXPECT_TRUE(m_controls.HasLine(called + " ")) << called;
            }
        }
    }
}

TEST_F(DabDataTest, WithoutTheLibraryEveryWordAnswersMissingAndNothingIsCalled) {
    test_support::TempFolder empty("dab-empty");
    // A folder without the library, in the same slash-terminated form as kBin.
    platform::os::SetProgramFolder(empty.Path() + "/");
    CDABData face(nullptr, nullptr, nullptr);
    EXPECT_FALSE(face.Loaded());
    for (const WordCall& c : EveryWord()) {
        EXPECT_FALSE(face.Has(c.index));
        EXPECT_EQ(c.call(face), c.index == CDABData::kParseDABData ? "" : "0") << CDABData::kNames[c.index];
    }
    // The two receiving functions are not rows of the table, so they are tried separately; the
    // report must answer false even with no data at all.
    face.ParseRxData(reinterpret_cast<const uint8_t*>("ping\n"), 5);
    EXPECT_FALSE(face.RxDABSrvLinkInd(nullptr, 0));
    // m_controls still watches the library in kBin, so an empty journal also shows that the face
    // did not fall back to that one.
    EXPECT_EQ(m_controls.Journal(), "");
}

TEST_F(DabDataTest, ABuildWithoutThePtyEntryPointLeavesOnlyThatWordEmpty) {
    const std::string folder = std::string(TK58_BIN_DIR) + "/../tests/dab_radio/no_SetDABPTYSetting/";
    platform::os::SetProgramFolder(folder);
    // This build has a journal of its own; the fixture's m_controls is tied to the library in
    // kBin.
    test_support::DabRadioControls controls(folder);
    ASSERT_TRUE(controls.Ok());
    controls.Reset();
    {
        CDABData face(nullptr, nullptr, nullptr);
        ASSERT_TRUE(face.Loaded());
        for (size_t i = 0; i < CDABData::kCount; ++i)
            EXPECT_EQ(face.Has(static_cast<CDABData::Index>(i)), i != CDABData::kSetDABPTYSetting) << i;
        // The absent word answers false while its neighbour still reaches the library, so a single
        // unresolved entry point must not make the face give up the rest.
        EXPECT_FALSE(face.SetPTYSetting());
        EXPECT_TRUE(face.SetTASetting());
        EXPECT_FALSE(controls.HasLine("SetDABPTYSetting"));
    }
    // Done after the block, when the face is gone, so nothing it wrote on its way out remains.
    controls.Reset();
}

TEST_F(DabDataTest, StartUpRegistersTheCallbacksThenHandsOverTheRecordOfOnes) {
    CDABData face(nullptr, nullptr, nullptr);
    const std::string journal = m_controls.Journal();
    // The inner find gives the first newline, the outer one the second, and + 1 keeps that
    // newline. Later lines may follow freely. With fewer than two lines npos + 1 wraps to 0, the
    // text is empty and the comparison fails cleanly.
    EXPECT_EQ(journal.substr(0, journal.find('\n', journal.find('\n') + 1) + 1),
              "RegisterDABCBFunc ptr ptr ptr ptr -> 1\nInitDABDllSetting 1 1 1 1 -> 1\n");
}

// The service-link report: the library gets a zeroed 45-byte record with the bytes the MCU sent.
TEST_F(DabDataTest, TheServiceLinkReportHoldsOnlyTheBytesSent) {
    CDABData face(nullptr, nullptr, nullptr);
    // Longer than the 45-byte record and filled with EE, so bytes copied beyond the given length,
    // or a missing cut at 45, become visible.
    Bytes data(60, 0xEE);
    data[0] = 7;
    data[1] = 8;
    data[2] = 9;
    struct Case {
        uint32_t length;
        std::string bytes;
    };
    std::string zeros, full;
    // Positions 3 to 44 are 42 bytes; with the three leading ones they make the 45 of the record.
    for (int i = 3; i < 45; ++i) zeros += " 00";
    for (int i = 3; i < 45; ++i) full += " EE";
    // Length 0 gives a record of zeros, 3 gives 07 08 09 and 42 zeros, and 60 is cut to the first
    // 45 bytes.
    for (const Case& c :
         {Case{0, " 00 00 00" + zeros}, Case{3, " 07 08 09" + zeros}, Case{60, " 07 08 09" + full}}) {
        m_controls.Reset();
        EXPECT_TRUE(face.RxDABSrvLinkInd(data.data(), c.length));
        EXPECT_TRUE(m_controls.HasLine("ServiceLinkReport" + c.bytes + " -> 1"))
            << c.length << m_controls.Journal();
    }
}

TEST_F(DabDataTest, LoadAndSaveRefuseANullBufferAndLengthsOutsideTheBlock) {
    // One byte larger than the block, so even the length just past the limit stays inside the
    // test's own buffer.
    uint8_t buffer[kDabSettingsSize + 1] = {};
    // The largest value matters for the order of the arithmetic: an offset added to 0xFFFFFFFF in
    // 32 bits wraps to offset - 1 and would look small.
    for (uint32_t length : {0u, kDabSettingsSize + 1, 0xFFFFFFFFu}) {
        EXPECT_EQ(CDABData::LoadBlock(length, buffer), 0u) << length;
        EXPECT_EQ(CDABData::SaveBlock(length, buffer), 0u) << length;
    }
    EXPECT_EQ(CDABData::LoadBlock(16, nullptr), 0u);
    EXPECT_EQ(CDABData::SaveBlock(16, nullptr), 0u);
}

TEST_F(DabDataTest, PresetsOutliveTheLibraryThroughBlockEightAndADamagedRecordGivesDefaults) {
    // Declared outside the blocks because it has to outlive the faces: it is the one thing that
    // carries the presets from the first to the second.
    CDataManager store;
    {
        CDABData face(nullptr, nullptr, &store);
        // Moves off the default station first, so that the saved state can be told from a fresh
        // start: "Klassik Nördlich" against "Radio Zürich".
        ASSERT_TRUE(face.ChanUpProc(0));
        ASSERT_TRUE(face.PresetMemoryProc(0, 4));
        // Lengths at the edge of the block pass.
        uint8_t block[kDabSettingsSize] = {};
        EXPECT_EQ(CDABData::LoadBlock(kDabSettingsSize, block), 1u);
        EXPECT_EQ(block[0], 'D');
    }
    m_controls.Reset();
    {
        CDABData face(nullptr, nullptr, &store);
        EXPECT_TRUE(face.GetExistOnPresetList(0, 4));
        uint8_t preset = 0;
        ASSERT_TRUE(face.GetCurrPreset(&preset));
        // The preset was stored at index 4, while the current preset is counted from 1.
        EXPECT_EQ(preset, 5);
        EXPECT_EQ(Answer(face.GetCurrChanInfo(0)), "Klassik Nördlich");
    }
    uint8_t block[96] = {};
    // Goes to the store directly, past the face, to change the record as it lies there.
    ASSERT_TRUE(store.LoadData(kDabSettingsBlock, kDabSettingsOffset, sizeof block, block));
    block[20] ^= 0x01;  // one bit of a preset: the sum no longer holds
    ASSERT_TRUE(store.SaveData(kDabSettingsBlock, kDabSettingsOffset, sizeof block, block));
    m_controls.Reset();
    CDABData face(nullptr, nullptr, &store);
    // One damaged bit discards the whole record, not just the preset it hit: the station is back
    // at its default as well.
    EXPECT_FALSE(face.GetExistOnPresetList(0, 4));
    EXPECT_EQ(Answer(face.GetCurrChanInfo(0)), "Radio Zürich");
}

// A root of the test's own, with the library loaded, the MCU send queue kept (no tick runs).
class DabRootTest : public DabDataTest {
protected:
    // The base comes first because attaching makes the root's face, which looks for the library in
    // the program folder. The final reset drops the start-up lines of that face.
    void SetUp() override {
        DabDataTest::SetUp();
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pDABData, nullptr);
        ASSERT_TRUE(pSystemData->m_pDABData->Loaded());
        m_controls.Reset();
    }
    void TearDown() override {
        // The root and its face must end while the program folder and the controls are still in
        // place.
        Dll_Exit();
        DabDataTest::TearDown();
    }
    CProtocol& Protocol() { return *pSystemData->m_pProtocol; }
    CDABData& Face() { return *pSystemData->m_pDABData; }
    // The frames waiting in the MCU send queue, from the length byte's frame start (5A A5 ...).
    std::vector<Bytes> SentFrames() {
        // Runs until the queue is empty, so a call whose result is ignored serves to clear it. The
        // slot's count byte decides how many bytes from kTxSlotFrame on belong to the frame.
        std::vector<Bytes> frames;
        uint8_t slot[kMcuSlotSize];
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot))
            frames.emplace_back(slot + kTxSlotFrame, slot + kTxSlotFrame + slot[kTxSlotCount] - 2 + 2);
        return frames;
    }
    // Feeds text as if it had come in from the module; the caller supplies the newline that ends a
    // line.
    void Line(const std::string& text) {
        Face().ParseRxData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    }
};

TEST_F(DabRootTest, AServiceLinkRequestOfKindZeroGoesOutAlwaysOfKindOneOnlyWhileDabIsInFront) {
    struct Case {
        uint8_t kind;
        uint8_t front;
        bool sent;
    };
    // Kind 0 leaves with front source 5 or 20, kind 1 with 20 but not with 5, and kind 2 does not
    // leave.
    for (const Case& c :
         {Case{0, 5, true}, Case{0, 20, true}, Case{1, 20, true}, Case{1, 5, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " front " << int(c.front));
        // Empties the queue, so the count below covers this case alone.
        SentFrames();
        Protocol().m_SysSettings.byFrontSource = c.front;
        Line("link " + std::to_string(c.kind) + " 1 2 3 4 5 258\n");
        const auto frames = SentFrames();
        if (!c.sent) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        // After the kind byte each of the six numbers takes two bytes, high byte first: 258
        // becomes 01 02. Only these 17 bytes are compared; what follows them in the frame is left
        // open.
        const Bytes expected = {0x5A, 0xA5, 0x0F, 0x2C, c.kind, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 2};
        // The min keeps the range inside a frame that came out too short, which then fails the
        // comparison instead of being read past its end.
        EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + std::min(frames[0].size(), expected.size())),
                  expected);
    }
}

TEST_F(DabRootTest, ReportOneSeventyThreeHandsOverTheDataBytesTheFrameCarried) {
    uint8_t slot[kMcuSlotSize];
    // The fill also stands where the check byte belongs. Length 5 less id and check leaves three
    // data bytes, so an EE in the report would mean that too much was handed over.
    std::memset(slot, 0xEE, sizeof slot);
    const uint8_t head[] = {1, 5, 173, 0x21, 0x22, 0x23};  // length 5: id, three data bytes, check
    std::memcpy(slot, head, sizeof head);
    ASSERT_TRUE(pSystemData->m_pMcuRxQueue->QueueIn(slot));
    // No tick runs in this fixture, so the receive queue is worked off by hand.
    pSystemData->m_pProtocolDrv->CustTaskDetect();
    std::string zeros;
    for (int i = 3; i < 45; ++i) zeros += " 00";
    EXPECT_TRUE(m_controls.HasLine("ServiceLinkReport 21 22 23" + zeros + " -> 1")) << m_controls.Journal();
}

TEST_F(DabRootTest, FrameOutPutsTheBytesOnThePortUnchangedAndAnswersTheWrite) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    // The path must be mapped before PortInit, which opens whatever the name stands for at that
    // moment.
    platform::os::SetPortPath("COM1:", pty.SlavePath());
    CUart& port = *pSystemData->m_pDABUart;
    EXPECT_EQ(CDABData::FrameOut(reinterpret_cast<const uint8_t*>("x"), 1), 0u);  // closed
    port.PortInit(kPortDab);
    ASSERT_TRUE(port.IsOpen());
    // Zero, FF, LF, CR and 11 (XON) are bytes that a terminal not set to raw mode may translate or
    // swallow.
    const Bytes bytes = {0x5A, 0xA5, 0x00, 0xFF, 0x0A, 0x0D, 0x11};
    EXPECT_EQ(CDABData::FrameOut(bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    EXPECT_EQ(pty.ReadMaster(bytes.size()), bytes);
    EXPECT_EQ(CDABData::FrameOut(nullptr, 3), 0u);
    // 65536 bytes is the first length that no longer fits 16 bits, where it would turn into 0.
    const Bytes big(0x10000, 0x41);
    EXPECT_EQ(CDABData::FrameOut(big.data(), static_cast<uint32_t>(big.size())), 0u);

    // A line on the port reaches the library through the read thread; its answer comes back.
    ASSERT_TRUE(pty.WriteMaster({'p', 'i', 'n', 'g', '\n'}));
    // The next five bytes are exactly the answer, so the refused writes above put nothing on the
    // port.
    const Bytes pong = pty.ReadMaster(5);
    EXPECT_EQ(std::string(pong.begin(), pong.end()), "pong\n");
    port.ClosePort();
    platform::os::ClearPortPaths();
}

}  // namespace
