// The script object "HdRadioView": its 28 methods called as the engine calls them, against the
// simulated HD Radio library: argument counts, answers from the library, texts, the preset numbers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/fake_clock.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/hd/hd_data.h"
#include "protocol/library_entry.h"
#include "protocol/system_data.h"
#include "tests/support/hd_radio_controls.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/hd/fake_hd_radio_view_host.h"
#include "views/hd/hd_radio_view.h"

namespace {

// The same folder string goes to SetProgramFolder and to the library controls, so the program and
// the test controls work on one place.
const std::string kBin = std::string(TK58_BIN_DIR) + "/";

ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

// Sets up what a script call passes through: the attached protocol library, a UI holding a real
// HdRadioView on the fake host, and the script object looked up by name in the registry. A test
// puts state in with Line() or Hd() and reads it back with Call() and its typed forms.
class HdRadioViewScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the attach, so that the folder is already known when the library is loaded.
        platform::os::SetProgramFolder(kBin);
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        // A tagging file left open by an earlier test could carry its saved tags over, while the
        // tests here expect the count to start at 0.
        platform::tagging::CloseHDTaggingFile();
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_TRUE(pSystemData->m_pHDData && pSystemData->m_pHDData->Loaded());
        // The factory builds the real view for the HD Radio slot and a plain ViewBase for the
        // other kinds. It captures this, so the UI must be gone before the fixture is.
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::HdRadio) return std::make_unique<HdRadioView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        // m_object stays null when no name matches, and the ASSERT after the loop then ends the
        // set-up before a test can use it.
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects())
            if (platform::os::StrCmp(object->Name(), u"HdRadioView") == 0) m_object = object;
        ASSERT_NE(m_object, nullptr) << "the script object is enrolled";
        // Drops the journal lines written while the library was attached and the views were built,
        // so that a test can compare the journal with an empty text.
        m_controls.Reset();
    }
    // The global pointer is cleared before the UI it points to is destroyed, and the views go
    // before Dll_Exit() takes down the data they read.
    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
        Dll_Exit();
        m_controls.Reset();
        platform::tagging::CloseHDTaggingFile();
        platform::os::SetProgramFolder("");
    }
    CHDData& Hd() { return *pSystemData->m_pHDData; }
    // Hands one command to the data object as received bytes. The newline counts in the length, so
    // "band am" arrives as 8 bytes.
    void Line(const std::string& text) {
        const std::string line = text + "\n";
        Hd().ParseRxData(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    }
    // A refused call gives nullopt, which keeps it apart from a call that succeeds and answers 0.
    std::optional<ScriptValue> Call(const char16_t* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        if (!m_object->Invoke(name, static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // The type check is an EXPECT because gtest's ASSERT macros need a function returning void.
    // The nullopt of a refused call equals no expected number, so the comparison in the test fails
    // as well.
    std::optional<int32_t> CallInt(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto result = Call(name, std::move(args));
        if (!result) return std::nullopt;
        EXPECT_EQ(result->type, ScriptValue::kInteger) << platform::os::ToUtf8(name);
        return result->IntegerBits();
    }
    // A refused call gives a marker text, so it cannot pass for the empty text that a getter
    // answers before a station is known.
    std::u16string CallText(const char16_t* name) {
        const auto result = Call(name);
        if (!result) return u"(failed)";
        EXPECT_EQ(result->type, ScriptValue::kString) << platform::os::ToUtf8(name);
        return result->StringPointer();
    }

    platform::os::ScopedFakeClock m_clock;
    test_support::TempDeviceRoot m_device{"hd-script"};
    test_support::HdRadioControls m_controls{kBin};
    // Declared before m_ui because the view is given this address, and members are destroyed in
    // reverse order.
    FakeHdRadioViewHost m_host;
    std::unique_ptr<UI> m_ui;
    // Borrowed from the registry and not owned by the fixture.
    ScriptObject* m_object = nullptr;
};

// Every method with the argument count it takes.
struct Method {
    const char16_t* name;
    size_t args;
};
constexpr Method kMethods[] = {
    {u"OnhdRadioKey", 3},
    {u"GethdCurrentFreq", 0},
    {u"GethdCurrentBand", 0},
    {u"GethdLocState", 0},
    {u"GethdCurrentPreset", 0},
    {u"GethdFreqList", 2},
    {u"GethdBlendingState", 0},
    {u"GethdPtyType", 0},
    {u"GethdCurrentAutioType", 0},
    {u"GethdCurrentPtyType", 0},
    {u"GethdCurrentSignalStrength", 0},
    {u"GethdPresetScanStatus", 0},
    {u"GethdPtySeekStatus", 0},
    {u"GethdAsSeekStatus", 0},
    {u"GethdCurrentProgramNumber", 0},
    {u"GethdStationNameStatus", 0},
    {u"GethdArtistString", 0},
    {u"GethdTitleString", 0},
    {u"GethdAlbumString", 0},
    {u"GetHDTaggingLigthFlag", 0},
    {u"GetHDTaggingHilightInfoState", 0},
    {u"GetSavedTaggingCount", 0},
    {u"GetHdRadioStatus", 0},
    {u"GetHdSignalStrengthLevel", 0},
    {u"GetHdTaggingDeleteStatus", 0},
    {u"GetIpodTransferedNumberForView", 0},
    {u"GetHdSeekingStatus", 0},
    {u"GetHdPTYSeekingStatus", 0},
};

// Gives each method one argument too many, and none at all to the two that take some:
// GethdFreqList is called with 3 arguments and with 0, a plain getter with 1.
TEST_F(HdRadioViewScriptTest, EveryMethodIsThereAndAWrongArgumentCountFailsAndChangesNothing) {
    static_assert(std::size(kMethods) == 28);
    for (const Method& m : kMethods) {
        SCOPED_TRACE(platform::os::ToUtf8(m.name));
        EXPECT_TRUE(m_object->Has(m.name));
        m_controls.Reset();
        EXPECT_FALSE(Call(m.name, std::vector<ScriptValue>(m.args + 1, Int(1))));
        // For a method without parameters the empty call is the correct one, so it is not tried
        // here.
        if (m.args > 0) {
            EXPECT_FALSE(Call(m.name, {}));
        }
        // An empty journal shows that the count was refused before the library was asked or told
        // anything.
        EXPECT_EQ(m_controls.Journal(), "");
    }
}

TEST_F(HdRadioViewScriptTest, GettersAnswerWhatTheLibraryAnswers) {
    Line("band am");
    Line("hd on");
    Line("signal 3");
    Line("pty 12");
    Line("audio 2");
    // These codes go to the data object directly, not through the view, so the test depends on the
    // getters alone.
    Hd().HDRadioKeyProc(11, 0, 0);  // local
    Hd().HDRadioKeyProc(25, 0, 0);  // highlight
    Hd().HDRadioKeyProc(17, 0, 0);  // next programme type to seek
    struct Case {
        const char16_t* method;
        std::function<int32_t(CHDData&)> library;
    };
    // Expected values are read from the data object at the moment of comparison, which checks that
    // each name reaches its own getter. The preset is the library's index plus one, cut to 8 bits:
    // 0 becomes 1, and 255 would become 0. GethdCurrentSignalStrength answers 0 even with the
    // signal at 3; the level comes from GetHdSignalStrengthLevel.
    const Case cases[] = {
        {u"GethdCurrentFreq", [](CHDData& d) { return int32_t(d.GetHDCurrfreq()); }},
        {u"GethdCurrentBand", [](CHDData& d) { return int32_t(d.GetHDCurrBand()); }},
        {u"GethdLocState", [](CHDData& d) { return int32_t(d.GetHDLocal()); }},
        {u"GethdCurrentPreset", [](CHDData& d) { return int32_t(uint8_t(d.GetHDCurrPreset() + 1)); }},
        {u"GethdBlendingState", [](CHDData& d) { return int32_t(d.GetHDBlending()); }},
        {u"GethdPtyType", [](CHDData& d) { return int32_t(d.GetHDSelectedPtyType()); }},
        {u"GethdCurrentAutioType", [](CHDData& d) { return int32_t(d.GetHDCurrentAutioTypeValue()); }},
        {u"GethdCurrentPtyType", [](CHDData& d) { return int32_t(d.GetHDCurrentPtyTypeValue()); }},
        {u"GethdCurrentSignalStrength", [](CHDData&) { return 0; }},
        {u"GethdCurrentProgramNumber",
         [](CHDData& d) { return int32_t(d.GethdCurrentProgramNumberValue()); }},
        {u"GetHDTaggingHilightInfoState",
         [](CHDData& d) { return int32_t(d.GetHDTaggingHilightInfoStateValue()); }},
        {u"GetHdRadioStatus", [](CHDData& d) { return int32_t(d.GetHdRadioStatusValue()); }},
        {u"GetHdSignalStrengthLevel", [](CHDData& d) { return int32_t(d.GetHdSignalStrengthLevelValue()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.method));
        EXPECT_EQ(CallInt(c.method), c.library(Hd()));
    }
    // The state set above shows through, so the table compares real values.
    EXPECT_EQ(CallInt(u"GethdCurrentBand"), 3);
    EXPECT_EQ(CallInt(u"GethdLocState"), 1);
    EXPECT_EQ(CallInt(u"GethdCurrentPtyType"), 12);
    EXPECT_EQ(CallInt(u"GetHdSignalStrengthLevel"), 3);
    // The library's preset index is 0 here, and the script sees it counted from one.
    EXPECT_EQ(CallInt(u"GethdCurrentPreset"), 1);
}

TEST_F(HdRadioViewScriptTest, PresetNumbersCountFromOneAndNumberZeroAsksForIndexTwoFiftyFive) {
    struct Case {
        int32_t preset, band;
        std::string asked;
        int32_t answer;
    };
    // The script's number minus one is the index asked for: 1 asks for 0, 6 for 5, and 0 wraps in
    // 8 bits to 255. The band goes through unchanged, even 7, and an index or band without a
    // station answers 0.
    const Case cases[] = {
        {0, 0, "GetHDRadioFreqList 255 0 -> 0", 0},   {1, 0, "GetHDRadioFreqList 0 0 -> 8810", 8810},
        {2, 3, "GetHDRadioFreqList 1 3 -> 880", 880}, {6, 0, "GetHDRadioFreqList 5 0 -> 0", 0},
        {1, 7, "GetHDRadioFreqList 0 7 -> 0", 0},
    };
    for (const Case& c : cases) {
        m_controls.Reset();
        EXPECT_EQ(CallInt(u"GethdFreqList", {Int(c.preset), Int(c.band)}), c.answer);
        // Comparing the whole list also proves that one script call makes exactly one library
        // query.
        EXPECT_EQ(m_controls.Lines(), std::vector<std::string>{c.asked});
    }
}

TEST_F(HdRadioViewScriptTest, TextsAreEmptyUntilTheLibraryHasThemAndTheTagLightWaitsForThePlayer) {
    const char16_t* texts[] = {u"GethdStationNameStatus", u"GethdArtistString", u"GethdTitleString",
                               u"GethdAlbumString"};
    for (const char16_t* t : texts) EXPECT_EQ(CallText(t), u"") << platform::os::ToUtf8(t);
    EXPECT_EQ(CallInt(u"GetHDTaggingLigthFlag"), 0);
    Line("hd on");
    Line("station Café");  // a word of the grammar is ASCII: the byte is refused
    // A space separates words in the simulated library's lines, so an underscore stands for a
    // space inside a name.
    Line("station Jazz_Nine");
    // The three words are artist, title and album in that order, as the getters below show.
    Line("song Zoe_K Blue_Hour After_Dark");
    EXPECT_EQ(CallText(u"GethdStationNameStatus"), u"Jazz Nine");
    EXPECT_EQ(CallText(u"GethdArtistString"), u"Zoe K");
    EXPECT_EQ(CallText(u"GethdTitleString"), u"Blue Hour");
    EXPECT_EQ(CallText(u"GethdAlbumString"), u"After Dark");
    EXPECT_EQ(CallInt(u"GetHDTaggingLigthFlag"), 1);
    EXPECT_EQ(CallInt(u"GetSavedTaggingCount"), 0);
    EXPECT_EQ(CallInt(u"OnhdRadioKey", {Int(30), Int(0), Int(0)}), 1);  // tag the song
    EXPECT_EQ(CallInt(u"GetSavedTaggingCount"), 1);
    EXPECT_EQ(CallInt(u"GetHDTaggingLigthFlag"), 0);  // busy until the player answers
    // Plays the part of the player's answer: it ends the wait that the tag command began, so the
    // light comes back and the transferred count reads 1.
    Hd().SetHDRadioTaggingTransferedNumber(1);
    EXPECT_EQ(CallInt(u"GetHDTaggingLigthFlag"), 1);
    EXPECT_EQ(CallInt(u"GetIpodTransferedNumberForView"), 1);
}

}  // namespace
