// The script object "BTView": argument counts, the connected device's id kept for the device commands,
// and the phone-book search text cut at a whole character.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object.h"
#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "tests/views/bt/bt_view_fixture.h"

namespace {

// Two BTView objects exist in these cases: m_view from the base fixture and the one the UI gets
// from its factory. Both report to m_host and share the g_ variables, which is how a device index
// stored by a script call reaches a key sent to m_view.
class BTViewScriptTest : public BTViewTest {
protected:
    void SetUp() override {
        BTViewTest::SetUp();
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            // A real view is made for the Bluetooth kind alone; the other kinds get an empty
            // ViewBase, enough for the UI to hold.
            if (kind == ViewKind::BT) return std::make_unique<BTView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects())
            if (platform::os::StrCmp(object->Name(), u"BTView") == 0) m_object = object;
        ASSERT_NE(m_object, nullptr);
        ASSERT_NE(m_ui->BTObject(), nullptr);
    }
    void TearDown() override {
        // Cleared before the UI is destroyed, so the global does not point at a dead object during
        // the rest of the teardown.
        g_pUI = nullptr;
        m_ui.reset();
        BTViewTest::TearDown();
    }
    // An empty result means Invoke refused the call, which keeps a refusal apart from a method
    // that ran and returned 0.
    std::optional<ScriptValue> Call(const char16_t* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        if (!m_object->Invoke(name, static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // The byte count of each letter search the library was asked for.
    std::vector<std::string> Searches() {
        std::vector<std::string> out;
        for (const std::string& line : Calls()) {
            // The byte count is the last word of the journal line, so the buffer address before
            // it, which differs between runs, is left out.
            if (line.rfind("SendPBAlphabeticalSearch", 0) == 0)
                out.push_back(line.substr(line.rfind(' ') + 1));
        }
        return out;
    }

    std::unique_ptr<UI> m_ui;
    ScriptObject* m_object = nullptr;
};

TEST_F(BTViewScriptTest, MethodsWithTheWrongArgumentCountAreNotHandled) {
    struct Case {
        const char16_t* name;
        uint32_t right;
    };
    const Case cases[] = {
        {u"OnBluetoothKey", 3},       {u"GetBTViewType", 0},        {u"SetBTViewType", 1},
        {u"PhoneBookSearch", 2},      {u"GetPhoneBookListName", 1}, {u"GetPhoneBookListNumber", 2},
        {u"GetBTAudioSettingVal", 2}, {u"SendTestCommand", 2},      {u"GetBTCurrConnectDevID", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.name));
        const bool text = platform::os::StrCmp(c.name, u"PhoneBookSearch") == 0;
        const auto args = [&](uint32_t n) {
            // Every argument is the integer 1, except that PhoneBookSearch takes its text first
            // and gets a string there.
            std::vector<ScriptValue> out(n, ScriptValue::Integer(1));
            if (text && n > 0) out[0] = ScriptValue::String(u"Sm");
            return out;
        };
        Mark();
        EXPECT_FALSE(Call(c.name, args(c.right + 1)).has_value());
        // With no arguments expected there is no smaller count to try, and 0 - 1 would wrap to a
        // huge unsigned number.
        if (c.right > 0) {
            EXPECT_FALSE(Call(c.name, args(c.right - 1)).has_value());
        }
        EXPECT_EQ(Calls(), std::vector<std::string>{});  // a refused call does nothing
        EXPECT_TRUE(Call(c.name, args(c.right)).has_value());
    }
}

TEST_F(BTViewScriptTest, NoConnectedDeviceKeepsThePickedOneForTheDeviceCommands) {
    struct Case {
        bool answers;
        int id;
        int32_t result;
        uint8_t indexAfter;
    };
    // Ids count from 1 and the index from 0, so id 3 is returned as 3 and stored as index 2. Id 0,
    // or a query the module refuses, returns 0 and leaves the index at 4; the refused row sets the
    // number 2 to show that it is then not used.
    const Case cases[] = {{true, 3, 3, 2}, {true, 0, 0, 4}, {false, 2, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answers << " " << c.id);
        Reset();
        Answer("GetCurrConnectDevID", c.answers);
        Number("GetCurrConnectDevID", c.id);
        g_byBTDeviceIndex = 4;
        const auto r = Call(u"GetBTCurrConnectDevID");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->IntegerBits(), c.result);
        EXPECT_EQ(g_byBTDeviceIndex, c.indexAfter);
        // The delete command acts on that device.
        Answer("GetPairedListTotal");
        // With five paired devices, both index 2 and index 4 name an existing entry.
        Number("GetPairedListTotal", 5);
        Mark();
        m_view->OnBluetoothKey(1003, 0, 0);
        EXPECT_EQ(Calls(), std::vector<std::string>{"SendDeleteDeivceCmd " + std::to_string(c.indexAfter)});
    }
}

TEST_F(BTViewScriptTest, SearchTextIsCutAtAWholeCharacterAndItsByteCountPassed) {
    struct Case {
        std::u16string text;
        std::vector<std::string> searches;
    };
    // The limit is 50 bytes of UTF-8, not 50 characters of the script's UTF-16. In the fourth row
    // 48 letters and a three-byte sign make 51 bytes, so the whole sign goes and 48 remain.
    const Case cases[] = {
        {u"Sm", {"2"}},
        {std::u16string(49, u'a') + u"\u00fc", {"49"}},  // the two-byte letter would end at byte 51
        {std::u16string(48, u'a') + u"\u00fc", {"50"}},  // it ends at byte 50: taken whole
        {std::u16string(48, u'a') + u"\u20ac", {"48"}},  // a three-byte sign past byte 50
        {u"", {}},                                       // nothing to search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.text));
        Reset();
        // Reset made every answer false, so the search has to be accepted here; otherwise the text
        // would stay in the buffer, as in the last step of this case.
        Answer("SendPBAlphabeticalSearch");
        Mark();
        const auto r =
            Call(u"PhoneBookSearch", {ScriptValue::String(c.text.c_str()), ScriptValue::Integer(0)});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->IntegerBits(), 0);
        EXPECT_EQ(Searches(), c.searches);
        EXPECT_EQ(g_byAlphaLen, 0);  // a search the library took empties the buffer
    }
    // A refused search keeps the text for the next try.
    Reset();
    // No answer is set after Reset, so the library refuses this search.
    Call(u"PhoneBookSearch", {ScriptValue::String(u"Qx"), ScriptValue::Integer(0)});
    EXPECT_EQ(std::string(g_szBTAlphaBuffer), "Qx");
    EXPECT_EQ(g_byAlphaLen, 2);
}

}  // namespace
