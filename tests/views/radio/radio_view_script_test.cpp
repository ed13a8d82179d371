// The script object "RadioView": its methods' answers and effects, called as the engine calls them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "tests/views/radio/radio_view_fixture.h"
#include "views/radio/radio_view.h"

namespace {

// Packs four indicator values into one word, one byte each: ta in bits 0-7, tp in 8-15, af in
// 16-23, reg in 24-31. Word(2, 1, 2, 1) gives 0x01020102. Each value must stay below 256, or it
// spills into its neighbour's byte.
constexpr uint32_t Word(uint32_t ta, uint32_t tp, uint32_t af, uint32_t reg) {
    return ta | tp << 8 | af << 16 | reg << 24;
}

ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

// One script call and the integer it must answer. The tuner state is set up before the table runs,
// so rows sharing a table share that state.
struct AnswerCase {
    const char16_t* method;
    std::vector<ScriptValue> args;
    int32_t answer;
};

// Runs the script methods against a view owned by a UI, because they find the view through g_pUI
// and not through the fixture's m_view. That view still gets the fixture's m_host, so its beeps
// and messages are recorded there.
class RadioViewScriptTest : public RadioViewFixture {
protected:
    void SetUp() override {
        RadioViewFixture::SetUp();
        m_view.reset();  // the UI manager makes the view the script methods reach
        // Only the tuner kind gets a real RadioView; the other kinds get a bare ViewBase, so
        // nothing but the tuner can add to m_host's records.
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Tuner) return std::make_unique<RadioView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        // The object is found by its script name, as compared by StrCmp. The loop has no break, so
        // the last object of that name would win.
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
            if (platform::os::StrCmp(object->Name(), u"RadioView") == 0) m_object = object;
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_object
        // without checking it for null.
        ASSERT_NE(m_object, nullptr) << "the script object is enrolled";
    }
    void TearDown() override {
        // The global is cleared before the UI dies so that it never points at a destroyed object.
        // The UI goes before the base TearDown because its view was built on the fixture's m_host.
        g_pUI = nullptr;
        m_ui.reset();
        RadioViewFixture::TearDown();
    }

    // The method's answer, or nothing when the handler failed.
    std::optional<ScriptValue> Call(const char16_t* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        // The handler gets the argument count apart from the array. With no arguments the count is
        // 0 and data() may be null, so the array may be read only after the count has been
        // checked.
        if (!m_object->Invoke(name, static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // A failed handler gives an empty optional, which never equals an integer. A test that expects
    // 0 therefore can't pass because the call failed.
    std::optional<int32_t> CallInt(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto result = Call(name, std::move(args));
        if (!result) return std::nullopt;
        // A wrong type is recorded as a failure, but the bits are still returned, so the rest of a
        // table goes on.
        EXPECT_EQ(result->type, ScriptValue::kInteger) << platform::os::ToUtf8(name);
        return result->IntegerBits();
    }
    std::u16string CallText(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto result = Call(name, std::move(args));
        // This marker differs from the text "0", which the methods give when they have nothing to
        // show, so a failure can't be mistaken for that answer.
        if (!result) return u"(failed)";
        EXPECT_EQ(result->type, ScriptValue::kString) << platform::os::ToUtf8(name);
        // The text is copied into the returned string while the result is still in scope.
        return result->StringPointer();
    }
    // Integer answers of a table of calls.
    void ExpectAnswers(const std::vector<AnswerCase>& cases) {
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(platform::os::ToUtf8(c.method) + " with " + std::to_string(c.args.size()) +
                         " arguments");
            // Each call gets its own copy of the arguments, and a mismatch doesn't stop the loop,
            // so one run shows every wrong row.
            EXPECT_EQ(CallInt(c.method, c.args), c.answer);
        }
    }
    // The view made by the UI; m_view is empty in this fixture. It needs g_pUI to be set, since
    // neither the pointer nor the cast is checked.
    RadioView& UiView() { return *dynamic_cast<RadioView*>(g_pUI->m_pRadioView); }

    // A tuner with everything on.
    void RichTuner() {
        // FM frequencies are held in units of 10 kHz and answered in kHz, so 9620 must come back
        // as 96200.
        Tune(1, 9620, 3);
        Radio().m_bySignal = 28;
        Radio().m_byTunerStatus = kTunerStereo | kTunerLocal | kTunerPtySeek | kTunerSeekDown;
        Radio().m_byRdsStatus = kRdsStatusAf | kRdsStatusTaInfo | kRdsStatusEws | kRdsStatusTp;
        // The blink switch lifts the AF answer from 1 to 2. With the AF status bit alone,
        // GetRadioRDSState(0) answers 1, as the quiet tuner's test shows.
        Radio().m_byRdsSwitch = kRdsSwitchAfBlink;
        SetRds(true);
        Radio().m_byRdsInfo = kRdsInfoPsDisplay | kRdsInfoEon;
        // The programme type is answered only while RDS is on; the quiet tuner holds the same 10
        // and answers 0.
        Radio().m_byPty = 10;
        Settings().byRadioArea = 1;
        Settings().byRdsOptions = kRdsOptionCt | kRdsOptionAf | kRdsOptionTa | kRdsOptionEon | kRdsOptionReg;
        // WrongArgumentCountFailsAndChangesNothing later compares against this 25 to show that no
        // refused call changed the volume.
        Settings().byTaVolume = 25;
        Settings().byAfLevel = 7;
    }

    // A radio-information payload as the MCU sends it, through the library's handler.
    void Receive(std::vector<uint8_t> payload) {
        // Only a pointer goes to the handler, with no length, so a short report is padded with
        // zeros to 80 bytes. This also ends a short text: {3, 'H', 'i'} is followed by zeros.
        payload.resize(80, 0);
        Radio().RxDataHandler(payload.data());
    }

    // Owns the UI and through it the tuner view; g_pUI only borrows it.
    std::unique_ptr<UI> m_ui;
    // Borrowed from the registry and found anew in each SetUp; the fixture doesn't delete it.
    ScriptObject* m_object = nullptr;
};

TEST_F(RadioViewScriptTest, AnswersOfATunerWithEverythingOn) {
    RichTuner();
    // The expected values follow from RichTuner. In the indicator word the TA byte is 2 for a
    // running announcement, TP is 1, the AF byte is 2 because it blinks, and REG is 1.
    // GetRadioRDSState takes 0 for AF and 1 for TA; 2 selects nothing and answers 0.
    const std::vector<AnswerCase> cases = {
        {u"GetRadioSTState", {}, 1},
        {u"GetLocState", {}, 1},
        {u"GetCurrentBand", {}, 1},
        {u"GetRadioState", {}, 2},
        {u"GetCurrentFreq", {}, 96200},
        {u"GetCurrentPreset", {}, 3},
        {u"GetRadioMuteState", {}, 0},
        {u"GetRadioSingalState", {}, 28},
        {u"GetRadioLocation", {}, 1},
        {u"GetRadioArea", {}, 1},
        {u"IsOIRTRadioArea", {}, 0},
        {u"IsUSARadioArea", {}, 0},
        {u"GetCurrentAreaFMMax", {}, 108000},
        {u"GetCurrentAreaFMMin", {}, 87500},
        {u"GetCurrentAreaAMMax", {}, 1629},
        {u"GetCurrentAreaAMMin", {}, 522},
        {u"GetCurrentPTYType", {}, 10},
        {u"GetRadioPTYSeekStatus", {}, 1},
        {u"GetRadioType", {}, 1},
        {u"GetRadioChangeSourceFlag", {}, 0},
        {u"GetCurrAFState", {}, 1},
        {u"GetCurrTAState", {}, 1},
        {u"GetCurrEONState", {}, 1},
        {u"GetCurrREGState", {}, 1},
        {u"GetRdsSetting", {}, 1},
        {u"GetCTSetting", {}, 1},
        {u"GetPSSetting", {}, 1},
        {u"GetTAVol", {}, 25},
        {u"GetAFLevel", {}, 7},
        {u"GetTAInfo", {}, 1},
        {u"GetEWSInfo", {}, 1},
        {u"GetEONInfo", {}, 1},
        {u"GetCurrTPState", {}, 1},
        {u"GetRadioRdsPtyTotalNum", {}, 32},
        {u"GetRadioRbdsPtyTotalNum", {}, 27},
        {u"GetRdsIndicatorInfoStatus", {}, static_cast<int32_t>(Word(2, 1, 2, 1))},
        {u"GetRadioRDSState", {Int(0)}, 2},  // AF blinks
        {u"GetRadioRDSState", {Int(1)}, 2},  // announcement
        {u"GetRadioRDSState", {Int(2)}, 0},
        {u"GetRadioRegValue", {Int(9)}, 0},
    };
    ExpectAnswers(cases);
}

TEST_F(RadioViewScriptTest, AnswersOfAQuietTuner) {
    // Band 3 is an AM band, where the stored word is already in kHz: 999 is answered as 999, not
    // 9990.
    Tune(3, 999, 0);
    Radio().m_byPty = 10;                  // not shown while RDS is off
    Radio().m_byRdsStatus = kRdsStatusAf;  // neither
    Settings().byRadioArea = 9;            // no such area
    // An area outside the table doesn't make the calls fail. Area 9 answers as area 0 with limits
    // of 0 and a step of -1, while the location still answers 1.
    const std::vector<AnswerCase> cases = {
        {u"GetCurrentFreq", {}, 999},          {u"GetRadioState", {}, 0},
        {u"GetCurrentPTYType", {}, 0},         {u"GetRadioType", {}, 0},
        {u"GetRadioChangeSourceFlag", {}, 1},  {u"GetRadioRDSState", {Int(0)}, 0},
        {u"GetRadioRDSState", {Int(1)}, 0},    {u"GetRadioArea", {}, 0},
        {u"GetRadioLocation", {}, 1},          {u"GetCurrentAreaFMMax", {}, 0},
        {u"GetCurrentAreaAMMin", {}, 0},       {u"GetRadioStationStep", {Int(3)}, -1},
        {u"GetRdsIndicatorInfoStatus", {}, 0},
    };
    ExpectAnswers(cases);

    // RDS on, no blink, no announcement: AF from the status bit, TA shows TP.
    SetRds(true);
    // This assignment also leaves out the announcement bit, so argument 1 falls back to TP and
    // answers 1 where the full tuner answered 2.
    Radio().m_byRdsStatus = kRdsStatusAf | kRdsStatusTp;
    EXPECT_EQ(CallInt(u"GetRadioRDSState", {Int(0)}), 1);
    EXPECT_EQ(CallInt(u"GetRadioRDSState", {Int(1)}), 1);
}

// The limits, in kHz, for one area and band. Both the FM and the AM pair are asked for on every
// row, whichever kind of band is current.
struct AreaCase {
    uint8_t area;
    uint8_t band;
    int32_t fmMin, fmMax, amMin, amMax;
    int32_t location;
};

TEST_F(RadioViewScriptTest, AreaLimitsForTheCurrentBand) {
    // Most areas give the same limits on any of their bands, but two depend on the band. In area 4
    // the AM limits are 522-1620 on band 3, 144-288 on band 4 and 0 on band 0. In area 5 the FM
    // limits are 87500-108000 on band 1, 65000-74000 on band 2 and 0 on band 3. Band 7 doesn't
    // exist and gives 0 for all four.
    const AreaCase cases[] = {
        {0, 0, 87500, 107900, 530, 1710, 1},
        {0, 3, 87500, 107900, 530, 1710, 1},
        {2, 1, 76000, 90000, 522, 1629, 1},
        {3, 4, 87500, 108000, 522, 1620, 2},
        {4, 3, 87500, 108000, 522, 1620, 2},
        {4, 4, 87500, 108000, 144, 288, 2},
        {4, 0, 87500, 108000, 0, 0, 2},
        {5, 1, 87500, 108000, 522, 1620, 2},
        {5, 2, 65000, 74000, 522, 1620, 2},
        {5, 3, 0, 0, 522, 1620, 2},
        {1, 7, 0, 0, 0, 0, 1},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE("area " + std::to_string(c.area) + " band " + std::to_string(c.band));
        Settings().byRadioArea = c.area;
        // The tuned word is 0 throughout, so the limits can come only from the area and the band.
        Tune(c.band, 0);
        EXPECT_EQ(CallInt(u"GetCurrentAreaFMMin"), c.fmMin);
        EXPECT_EQ(CallInt(u"GetCurrentAreaFMMax"), c.fmMax);
        EXPECT_EQ(CallInt(u"GetCurrentAreaAMMin"), c.amMin);
        EXPECT_EQ(CallInt(u"GetCurrentAreaAMMax"), c.amMax);
        EXPECT_EQ(CallInt(u"GetRadioLocation"), c.location);
    }
    // The two yes-or-no answers each belong to one area: 0 for the USA and 5 for OIRT. Area 1
    // answers 0 to both in the full tuner's table.
    Settings().byRadioArea = 0;
    EXPECT_EQ(CallInt(u"IsUSARadioArea"), 1);
    Settings().byRadioArea = 5;
    EXPECT_EQ(CallInt(u"IsOIRTRadioArea"), 1);
}

TEST_F(RadioViewScriptTest, AnswersThatTakeAnArgument) {
    // The steps below depend on this area: in area 5, index 2 answers 30 and index 4 answers 9.
    Settings().byRadioArea = 5;
    // Each slot gets a value that tells its band and number, so a swapped or shifted index shows.
    // Preset 6 of band 2 holds 2006 and is answered as 20060.
    for (uint8_t band = 0; band < kRadioBandCount; ++band) {
        for (uint8_t slot = 0; slot < kRadioFreqSlots; ++slot)
            Radio().m_awFreqList[band][slot] = 1000 * band + slot;
    }
    // The same preset on an FM and an AM band: 9170 is multiplied by ten to 91700, while 198 on
    // band 4 is answered unchanged.
    Radio().m_awFreqList[0][3] = 9170;
    Radio().m_awFreqList[4][3] = 198;
    // The item number runs on through the three groups: items 0-3 are the first four values, 4-6
    // the next three and 7-11 the last five.
    Radio().m_DebugInfo = {{12, 34, 56, 78}, {1000, 2000, 3000}, {7, 8, 9, 10, 11}};
    // The first argument of GetFreqList is the preset, 1 to 6, and the second the band. Arguments
    // such as 257 and 256 + 5 have a valid low byte, so they would give a wrong answer if cut to a
    // byte before the range check. The RBDS list has 27 entries: position 23 is type 23, but 24 is
    // type 29 and 26 is type 31.
    const std::vector<AnswerCase> cases = {
        {u"GetFreqList", {Int(0), Int(0)}, 0},  // no preset 0
        {u"GetFreqList", {Int(3), Int(0)}, 91700},
        {u"GetFreqList", {Int(3), Int(4)}, 198},
        {u"GetFreqList", {Int(6), Int(2)}, 20060},
        {u"GetFreqList", {Int(7), Int(0)}, 0},
        {u"GetFreqList", {Int(1), Int(5)}, 0},
        {u"GetFreqList", {Int(257), Int(0)}, 0},  // not preset 1
        {u"GetFreqList", {Int(3), Int(256)}, 0},  // not band 0
        {u"GetRadioStationStep", {Int(0)}, 50},
        {u"GetRadioStationStep", {Int(2)}, 30},
        {u"GetRadioStationStep", {Int(4)}, 9},
        {u"GetRadioStationStep", {Int(5)}, -1},
        {u"GetRadioStationStep", {Int(-1)}, -1},
        {u"GetRadioRdsPtyIndexByNo", {Int(5)}, 5},
        {u"GetRadioRdsPtyIndexByNo", {Int(31)}, 31},
        {u"GetRadioRdsPtyIndexByNo", {Int(32)}, 0},
        {u"GetRadioRdsPtyIndexByNo", {Int(256 + 5)}, 0},
        {u"GetRadioRbdsPtyIndexByNo", {Int(0)}, 0},
        {u"GetRadioRbdsPtyIndexByNo", {Int(23)}, 23},
        {u"GetRadioRbdsPtyIndexByNo", {Int(24)}, 29},
        {u"GetRadioRbdsPtyIndexByNo", {Int(26)}, 31},
        {u"GetRadioRbdsPtyIndexByNo", {Int(27)}, 0},
        {u"RadioDBGinfoGet", {Int(0)}, 12},
        {u"RadioDBGinfoGet", {Int(3)}, 78},
        {u"RadioDBGinfoGet", {Int(4)}, 1000},
        {u"RadioDBGinfoGet", {Int(6)}, 3000},
        {u"RadioDBGinfoGet", {Int(7)}, 7},
        {u"RadioDBGinfoGet", {Int(11)}, 11},
        {u"RadioDBGinfoGet", {Int(12)}, 0},
        {u"RadioDBGinfoGet", {Int(256)}, 0},
    };
    ExpectAnswers(cases);
    // Index 4 has another step in area 4: 3 instead of the 9 of area 5. Area 6 doesn't exist, so
    // even index 0 answers -1.
    Settings().byRadioArea = 4;
    EXPECT_EQ(CallInt(u"GetRadioStationStep", {Int(4)}), 3);
    Settings().byRadioArea = 6;
    EXPECT_EQ(CallInt(u"GetRadioStationStep", {Int(0)}), -1);
    // Reading is free of side effects on the line: none of the calls above queued a request for
    // the MCU.
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(RadioViewScriptTest, AFloatArgumentReadsAsItsWholePart) {
    // The fraction is cut off, not rounded: 2.7 reads preset 2, which holds 9000. Rounding would
    // read preset 3.
    Radio().m_awFreqList[1][2] = 9000;
    EXPECT_EQ(CallInt(u"GetFreqList", {ScriptValue::Float(2.7f), Int(1)}), 90000);
}

TEST_F(RadioViewScriptTest, WrongArgumentCountFailsAndChangesNothing) {
    RichTuner();
    m_object->Table().Fill();
    for (const ScriptMethod& method : m_object->Table().Methods()) {
        SCOPED_TRACE(platform::os::ToUtf8(method.name));
        // No method takes four arguments.
        std::vector<ScriptValue> four(4, Int(3));
        // The value 3 would be accepted by several methods, such as OnRadioKey, so the empty queue
        // below shows that the count was checked before anything was done.
        EXPECT_FALSE(Call(method.name, four).has_value());
    }
    // Without this check an empty table would pass the loop with nothing tested. The number has to
    // change whenever a method is added or removed.
    EXPECT_EQ(m_object->Table().Methods().size(), 51u);
    EXPECT_TRUE(TakeRequests().empty());
    EXPECT_TRUE(m_host.beeps.empty());
    EXPECT_EQ(Settings().byTaVolume, 25);
    // The count must match exactly: one argument too few fails just as one too many does.
    EXPECT_FALSE(Call(u"OnRadioKey", {Int(3), Int(0)}).has_value());
    EXPECT_FALSE(Call(u"GetCurrentFreq", {Int(0)}).has_value());
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(RadioViewScriptTest, OnRadioKeyRunsTheCommand) {
    Tune(0, 8750);
    EXPECT_EQ(CallInt(u"OnRadioKey", {Int(3), Int(0), Int(0)}), 1);
    // Index 3 with no parameters sends MCU code 3. Taking the requests also empties the queue for
    // the check at the end.
    EXPECT_EQ(TakeKeyRequests(), (std::vector<KeyRequest>{{3, 0}}));
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{kRadioBeepNormal});
    // The information panel's refusal is the method's answer.
    Settings().byRadioArea = 1;
    // This call sends nothing to the MCU either, so the final empty check covers both it and index
    // 259.
    EXPECT_EQ(CallInt(u"OnRadioKey", {Int(24), Int(0), Int(0)}), 0);
    EXPECT_EQ(CallInt(u"OnRadioKey", {Int(256 + 3), Int(0), Int(0)}), 1);
    EXPECT_TRUE(TakeKeyRequests().empty()) << "index 259 is not index 3";
}

struct SettingCase {
    const char16_t* method;
    int32_t value;
    int32_t answer;
};

TEST_F(RadioViewScriptTest, TaVolumeAndAfLevelAreCheckedWhole) {
    // The volume takes 10 to 40 and the AF level 0 to 255. The values outside are picked for their
    // low byte: 266 and -246 both end in 10, 256 in 0 and -1 in 255, so each would be accepted if
    // it were cut to a byte first.
    const SettingCase cases[] = {
        {u"SetTAVol", 25, 1},    {u"SetTAVol", 10, 1},    {u"SetTAVol", 40, 1},
        {u"SetTAVol", 9, 0},     {u"SetTAVol", 41, 0},    {u"SetTAVol", 266, 0},  // not 10
        {u"SetTAVol", -246, 0},  {u"SetAFLevel", 0, 1},   {u"SetAFLevel", 7, 1},
        {u"SetAFLevel", 255, 1}, {u"SetAFLevel", 256, 0}, {u"SetAFLevel", -1, 0},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.method) + " " + std::to_string(c.value));
        // Both settings start from 33, which is valid for either and appears in no row, so a
        // stored value can't be mistaken for the old one.
        Settings().byTaVolume = 33;
        Settings().byAfLevel = 33;
        EXPECT_EQ(CallInt(c.method, {Int(c.value)}), c.answer);
        const uint8_t stored =
            platform::os::StrCmp(c.method, u"SetTAVol") == 0 ? Settings().byTaVolume : Settings().byAfLevel;
        // Taking the requests empties the queue, so each row sees only its own.
        const std::vector<McuRequest> sent = TakeRequests();
        if (c.answer == 1) {
            EXPECT_EQ(stored, c.value);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].cmd, 24);
            // Stops the test before data[3] is read from a request that is too short.
            ASSERT_GE(sent[0].data.size(), 4u);
            EXPECT_EQ(sent[0].data[0], 6) << "settings group 6";
            // One request carries both settings, whichever was changed: after SetTAVol 25 bytes 2
            // and 3 are 25 and 33.
            EXPECT_EQ(sent[0].data[2], Settings().byTaVolume);
            EXPECT_EQ(sent[0].data[3], Settings().byAfLevel);
        } else {
            // A refused value leaves the setting alone and sends nothing.
            EXPECT_EQ(stored, 33);
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(RadioViewScriptTest, TunerDebugPage) {
    Radio().m_DebugInfo = {{1, 2, 3, 4}, {5, 6, 7}, {8, 9, 10, 11, 12}};
    EXPECT_EQ(CallInt(u"RadioDBGinfoPage", {Int(3)}), 1);
    std::vector<McuRequest> sent = TakeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 43);
    // Byte 0 is the page that was asked for. The next four are the last group's values from its
    // second entry on: 9, 10, 11 and 12. Its first entry, 8, isn't sent.
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{3, 9, 10, 11, 12, 0, 0, 0, 0}));

    EXPECT_EQ(CallInt(u"RadioDBGinfoSet", {Int(9), Int(77)}), 1);
    // Item 9 is the third entry of the last group, since that group starts at item 7: 9 - 7 = 2.
    EXPECT_EQ(Radio().m_DebugInfo.abyItem7[2], 77);
    sent = TakeRequests();
    ASSERT_EQ(sent.size(), 1u);
    // Byte 0 is 1 for a set. The 9 after it is the stored value of item 8, not the item number
    // from the call; the new 77 follows in the place of item 9.
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{1, 9, 77, 11, 12, 0, 0, 0, 0}));
    EXPECT_EQ(CallInt(u"RadioDBGinfoGet", {Int(9)}), 77);

    // Item 7 can be read but not set, and 12 lies past the end. 256 + 8 has the low byte 8, and
    // the last check shows that item 8 kept its 9.
    for (int32_t item : {7, 12, 256 + 8}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(CallInt(u"RadioDBGinfoSet", {Int(item), Int(1)}), 0);
    }
    EXPECT_TRUE(TakeRequests().empty());
    EXPECT_EQ(Radio().m_DebugInfo.abyItem7[1], 9);
}

TEST_F(RadioViewScriptTest, ServiceNameOnlyWithRdsAndPsDisplay) {
    SetPs(u"SIM NEWS");
    SetRds(true);
    Radio().m_byRdsInfo = kRdsInfoPsDisplay;
    EXPECT_EQ(CallText(u"GetCurrentPS"), u"SIM NEWS");
    // The name is still held here and is only hidden: with the display bit off, the answer is the
    // text "0".
    Radio().m_byRdsInfo = 0;
    EXPECT_EQ(CallText(u"GetCurrentPS"), u"0");
    Radio().m_byRdsInfo = kRdsInfoPsDisplay;
    SetRds(false);
    EXPECT_EQ(CallText(u"GetCurrentPS"), u"0");
    SetRds(true);
    SetPs(u"");
    EXPECT_EQ(CallText(u"GetCurrentPS"), u"0");
}

TEST_F(RadioViewScriptTest, TextAnswersStayValidWhileTheTickRewritesTheBuffers) {
    // The MCU reports a PS and a radio text; the layout takes both.
    SetRds(true);
    Radio().m_byRdsInfo = kRdsInfoPsDisplay;
    // Byte 0 tells the kind of report: 2 brings a service name, whose eight characters follow, and
    // 3 a radio text.
    Receive({2, 'S', 'I', 'M', ' ', 'R', 'O', 'C', 'K', 0, 11, 0, 1});
    Receive({3, 'N', 'o', 'w', ' ', 'p', 'l', 'a', 'y', 'i', 'n', 'g'});
    const auto ps = Call(u"GetCurrentPS");
    const auto text = Call(u"GetRadioRdsRT");
    ASSERT_TRUE(ps && text);
    ASSERT_EQ(ps->type, ScriptValue::kString);
    ASSERT_EQ(text->type, ScriptValue::kString);
    // These compare addresses, not text. An answer that pointed into the library's buffer would
    // change under the layout with the next report.
    EXPECT_NE(ps->StringPointer(), Radio().m_szPS) << "a copy, not the tick's buffer";
    EXPECT_NE(text->StringPointer(), Radio().m_szRadioText);

    // The next reports rewrite the library's buffers; the answers given keep what they said.
    Receive({2, 'O', 'T', 'H', 'E', 'R', ' ', 'F', 'M', 0, 10, 0, 1});
    Receive({3, 'N', 'e', 'w', 's'});
    EXPECT_EQ(std::u16string(ps->StringPointer()), u"SIM ROCK");
    EXPECT_EQ(std::u16string(text->StringPointer()), u"Now playing");
    // A new call picks up the new text. The old answers are read before this, so the test covers a
    // rewrite by the MCU's reports, not a later answer of the same method.
    EXPECT_EQ(CallText(u"GetCurrentPS"), u"OTHER FM");
    EXPECT_EQ(CallText(u"GetRadioRdsRT"), u"News");
}

TEST_F(RadioViewScriptTest, RadioTextNeedsALength) {
    EXPECT_EQ(CallText(u"GetRadioRdsRT"), u"0");
    Receive({3, 'H', 'i'});
    EXPECT_EQ(CallText(u"GetRadioRdsRT"), u"Hi");
    // The kind byte alone: the padding leaves no text, so the length drops to 0 and the earlier
    // "Hi" is no longer answered.
    Receive({3});
    EXPECT_EQ(Radio().m_byRadioTextLength, 0);
    EXPECT_EQ(CallText(u"GetRadioRdsRT"), u"0");
}

TEST_F(RadioViewScriptTest, PresetNamesOfTheFmBands) {
    SetRds(true);
    SetPs(u"K\u00D6LN FM");
    Tune(2, 9620);
    // The name is saved under the current band with an index from 0, while the script counts
    // presets from 1: index 1 here is preset 2 below.
    Radio().SaveRDSPSInfo(1);  // stored with preset 2 (there is no store library here to save it)
    ASSERT_EQ(Radio().GetPresetName(2, 1), u"K\u00D6LN FM");
    // The preset comes first and the band second. Presets run from 1 to 6, so 0 and 7 have no
    // name, and 256 + 2 isn't taken for preset 2.
    EXPECT_EQ(CallText(u"GetPSList", {Int(2), Int(2)}), u"K\u00D6LN FM");
    EXPECT_EQ(CallText(u"GetPSList", {Int(1), Int(2)}), u"0") << "nothing stored there";
    EXPECT_EQ(CallText(u"GetPSList", {Int(0), Int(2)}), u"0");
    EXPECT_EQ(CallText(u"GetPSList", {Int(7), Int(2)}), u"0");
    EXPECT_EQ(CallText(u"GetPSList", {Int(2), Int(3)}), u"0") << "AM bands keep no names";
    EXPECT_EQ(CallText(u"GetPSList", {Int(256 + 2), Int(2)}), u"0");
    // Switching RDS off hides the names that are stored, not only the current one.
    SetRds(false);
    EXPECT_EQ(CallText(u"GetPSList", {Int(2), Int(2)}), u"0");
}

TEST_F(RadioViewScriptTest, TaInformationWithTheTaSettingOffShowsOnlyInTheLayoutsWord) {
    SetRds(true);
    Radio().m_byRdsStatus = kRdsStatusTaInfo;
    Settings().byRdsOptions = 0;
    // The word the layout asks for shows the announcement (TA byte 2) though the TA option is off;
    // the word the view sends below must have 0 there.
    EXPECT_EQ(CallInt(u"GetRdsIndicatorInfoStatus"), static_cast<int32_t>(Word(2, 0, 0, 0)));
    {
        // The change mask is shared, so it is written under its lock. The block ends before
        // UpdateView, so the lock isn't held while the view works.
        platform::os::LockGuard guard(Radio().m_csLock);
        Radio().m_dwChangeMask |= kRadioChangeRdsStatus;
    }
    UiView().UpdateView();
    // Guards back() below, which is undefined on an empty list.
    ASSERT_FALSE(m_host.messages.empty());
    EXPECT_EQ(m_host.messages.back(), (SentMessage{kRadioMsgRdsIndicators, Word(0, 0, 0, 0), 0}));
}

TEST_F(RadioViewScriptTest, WithoutTheTunerViewTheViewMethodsFail) {
    // Only the global is cleared; m_ui still owns the UI and TearDown destroys it as usual.
    g_pUI = nullptr;
    EXPECT_FALSE(Call(u"OnRadioKey", {Int(3), Int(0), Int(0)}).has_value());
    EXPECT_FALSE(Call(u"GetCurrentPS").has_value());
    EXPECT_TRUE(TakeRequests().empty());
    // The answers that need no view still come.
    Tune(0, 9000);
    // The frequency comes from the radio data alone, so it needs no view: 9000 on FM is 90000 kHz.
    EXPECT_EQ(CallInt(u"GetCurrentFreq"), 90000);
}

}  // namespace
