// The illumination view: its script methods, the flag poll of UpdateView, the scan and typing in the
// data poll, and the swatches, on a model with a fake link.
#include "app/illumination/light_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/shared_memory.h"
#include "protocol/light/light_data.h"
#include "tests/app/illumination/fake_light_view_host.h"
#include "tests/protocol/light/fake_light_link.h"

namespace {

using platform::uiengine::NamedSharedMemory;

// Fixture with a real model on a fake link, a fake host that hands this model to the view, and a
// UI whose factory makes a LightView for the Light kind and a plain ViewBase for the others. Tests
// act through the script object or through the view itself, and read the results from the link,
// the host's messages and the model.
class LightViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto link = std::make_unique<FakeLightLink>();
        // The model takes ownership of the link, so the raw pointer is kept before the move. It is
        // valid only while m_model lives.
        m_link = link.get();
        m_model = std::make_unique<CLightData>(std::move(link));
        m_host.model = m_model.get();
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Light) return std::make_unique<LightView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        // The script methods are reached as a script reaches them, through the object registered
        // under the name LightView, so the name is part of what is tested.
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects())
            if (platform::os::StrCmp(object->Name(), u"LightView") == 0) m_object = object;
        ASSERT_NE(m_object, nullptr);
        // Each test starts with an empty link record and sees only the traffic it causes itself.
        m_link->Clear();
    }
    // The global is cleared before the UI goes, so it never points at a destroyed object. The UI
    // goes before the model and the host, which its view uses through the host pointer.
    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
    }

    LightView& View() { return *dynamic_cast<LightView*>(m_ui->m_pLightView); }
    // An empty result means that the object refused the call, which differs from a call that was
    // answered with 0.
    std::optional<ScriptValue> Call(const char16_t* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        if (!m_object->Invoke(name, static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // A refused call gives nullopt, which equals no number, so comparing the result with an
    // expected integer also checks that the call was accepted. A wrong result type is reported,
    // but the bits are still returned.
    std::optional<int32_t> CallInt(const char16_t* name, std::vector<ScriptValue> args = {}) {
        const auto r = Call(name, std::move(args));
        if (!r) return std::nullopt;
        EXPECT_EQ(r->type, ScriptValue::kInteger);
        return r->IntegerBits();
    }
    void Update(int times) {
        for (int i = 0; i < times; ++i) View().UpdateView();
    }
    // Swapping empties the host's list, so each take holds only the messages sent since the take
    // before it.
    std::vector<LightMessage> TakeMessages() {
        std::vector<LightMessage> m;
        m.swap(m_host.messages);
        return m;
    }

    FakeLightViewHost m_host;
    FakeLightLink* m_link = nullptr;
    std::unique_ptr<CLightData> m_model;
    std::unique_ptr<UI> m_ui;
    ScriptObject* m_object = nullptr;
};

ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

// This asks the program's own factory, not the one given to the UI in SetUp, which would return a
// LightView in any case.
TEST_F(LightViewTest, TheProgramMakesTheIlluminationView) {
    EXPECT_NE(dynamic_cast<LightView*>(UI::MakeProgramView(ViewKind::Light).get()), nullptr);
    EXPECT_EQ(View().KeyHandle(20, kKeyRelease), 1);
}

TEST_F(LightViewTest, EveryMethodRefusesAnotherArgumentCount) {
    const struct {
        const char16_t* name;
        uint32_t argc;
    } methods[] = {
        {u"SetLightColorRGBArea", 1},       {u"SetLightLightRGBArea", 1},
        {u"UpdateLightLightRGBArea", 1},    {u"UpdateLightCustomRGBArea", 1},
        {u"UpdateLightPreviewRGBArea", 0},  {u"GetLightAreaIndex", 0},
        {u"GetColorAreaIndex", 0},          {u"GetPreviewAreaRedText", 0},
        {u"GetPreviewAreaGreenText", 0},    {u"GetPreviewAreaBlueText", 0},
        {u"GetLightKeyboardRedNumber", 0},  {u"GetLightKeyboardGreenNumber", 0},
        {u"GetLightKeyboardBlueNumber", 0}, {u"GetLightKeyboardRedText", 0},
        {u"GetLightKeyboardGreenText", 0},  {u"GetLightKeyboardBlueText", 0},
        {u"SetLightAdjustKey", 1},          {u"GetDefaultColorAreaIndex", 0},
        {u"GetCustomColorAreaIndex", 0},    {u"GetFunctionColorAreaIndex", 0},
        {u"SetLightFunctionKey", 1},        {u"SetLightEnterKey", 0},
        {u"SetLightDefaultKey", 1},         {u"SetLightCustomKey", 1},
        {u"SetLightKeyboardKey", 2},        {u"SetCustomColorTextKey", 1},
        {u"SetLightScanEnterKey", 0},       {u"SetLightCancelKey", 0},
    };
    // Guards the table: a row added or dropped by accident is noticed here.
    EXPECT_EQ(std::size(methods), 28u);
    for (const auto& m : methods) {
        SCOPED_TRACE(platform::os::ToUtf8(m.name));
        // One argument too many and one too few are tried around each count. For
        // SetLightKeyboardKey, which takes 2, these are 3 and 1; a method without arguments has no
        // smaller count to try.
        std::vector<ScriptValue> more(m.argc + 1, Int(1));
        EXPECT_FALSE(Call(m.name, more));
        if (m.argc > 0) {
            EXPECT_FALSE(Call(m.name, std::vector<ScriptValue>(m.argc - 1, Int(1))));
        }
    }
    // Refused calls did nothing.
    EXPECT_TRUE(m_link->saves.empty());
    EXPECT_TRUE(m_link->sent.empty());
    for (uint8_t n = 0; n < kLightFlagCount; ++n) EXPECT_EQ(m_model->GetLightFlag(n), 0) << int(n);
    EXPECT_FALSE(m_model->IsTyping());
    // The same calls with their own count are answered.
    for (const auto& m : methods) EXPECT_TRUE(Call(m.name, std::vector<ScriptValue>(m.argc, Int(1))));
}

// One continuous session: the steps build on each other, so moving or removing one changes the
// values expected further down.
TEST_F(LightViewTest, AnswersAndEffects) {
    EXPECT_EQ(CallInt(u"SetLightDefaultKey", {Int(5)}), 0);
    EXPECT_EQ(CallInt(u"GetDefaultColorAreaIndex"), 5);
    EXPECT_EQ(CallInt(u"GetCustomColorAreaIndex"), 255);
    EXPECT_EQ(CallInt(u"GetFunctionColorAreaIndex"), 1);
    EXPECT_EQ(CallInt(u"SetLightColorRGBArea", {Int(10)}), 1);
    EXPECT_EQ(CallInt(u"GetColorAreaIndex"), 10);
    EXPECT_EQ(CallInt(u"SetCustomColorTextKey", {Int(2)}), 0);
    EXPECT_EQ(CallInt(u"SetLightKeyboardKey", {Int(kLightKeyBackspace), Int(0)}), 0);
    EXPECT_EQ(CallInt(u"GetLightKeyboardRedNumber"), 20);
    EXPECT_EQ(CallInt(u"SetLightKeyboardKey", {Int(kLightKeyConfirm), Int(0)}), 0);
    // The adjustment acts on the preview and not on the colour of the keyboard: the preview ends
    // as 20, 1, 0 while the keyboard's green still reads 0.
    EXPECT_EQ(CallInt(u"SetLightAdjustKey", {Int(3)}), 0);  // green 0 -> 1
    EXPECT_EQ(CallInt(u"GetLightKeyboardGreenNumber"), 0);
    LIGHT_RGB_FORMAT preview{};
    m_model->GetLightPreviewColorRGB(preview);
    EXPECT_EQ(preview, (LIGHT_RGB_FORMAT{20, 1, 0}));
    EXPECT_EQ(CallInt(u"SetLightFunctionKey", {Int(0)}), 0);
    EXPECT_EQ(CallInt(u"GetFunctionColorAreaIndex"), 0);
    // No poll runs between choosing function 0 and this call, so the index 7 is reached without a
    // single scan step.
    EXPECT_EQ(CallInt(u"SetLightScanEnterKey"), 0);
    EXPECT_EQ(CallInt(u"GetDefaultColorAreaIndex"), 7);
}

TEST_F(LightViewTest, TheSixTextMethodsShareOneBuffer) {
    m_model->DefaultKeyClickProc(6);  // 3, 188, 200
    // The result holds a pointer and no copy. It reads "3" now, "188" after the green call and
    // "200" after the last blue one, so a caller must copy the text before asking for the next.
    const auto red = Call(u"GetPreviewAreaRedText");
    ASSERT_TRUE(red);
    EXPECT_EQ(std::u16string(red->StringPointer()), u"3");
    const auto green = Call(u"GetPreviewAreaGreenText");
    ASSERT_TRUE(green);
    EXPECT_EQ(green->StringPointer(), red->StringPointer());
    EXPECT_EQ(std::u16string(red->StringPointer()), u"188");
    EXPECT_EQ(std::u16string(Call(u"GetLightKeyboardBlueText")->StringPointer()), u"255")
        << "the keyboard colour is white until typing starts";
    // Starting to type takes over the preview colour, here 3, 188, 200, which is why the blue text
    // changes from 255 to 200.
    m_model->CustomColorTextKeyProc(0);
    EXPECT_EQ(std::u16string(Call(u"GetLightKeyboardBlueText")->StringPointer()), u"200");
    EXPECT_EQ(std::u16string(red->StringPointer()), u"200");
}

TEST_F(LightViewTest, SlowFlagsEverySixthCallOthersOnEveryCall) {
    ASSERT_EQ(CallInt(u"SetLightColorRGBArea", {Int(10)}), 1);  // green, L 120
    // Five calls of a six-call round: neither a message nor a colour may go out yet, although the
    // colour was chosen before the first of them.
    Update(kLightUpdateRound - 1);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_TRUE(m_link->sent.empty());
    Update(1);
    // The comparison is of whole vectors, so the order counts as well: 9802 comes before 9801.
    const std::vector<LightMessage> round = {{9800, 0}, {9802, 0}, {9801, 15},
                                             {9803, 0}, {9804, 0}, {9805, 0}};
    EXPECT_EQ(TakeMessages(), round);
    EXPECT_EQ(m_link->sent, std::vector<uint32_t>{KeyLightValue(0, 255, 0, false)});

    // Typing: 9807 on the next call, not a round later.
    Call(u"SetCustomColorTextKey", {Int(0)});
    Call(u"SetLightKeyboardKey", {Int(kLightKeyClear), Int(1)});
    // This is also the first call of the new round, which matters for the count below.
    Update(1);
    EXPECT_EQ(TakeMessages(), (std::vector<LightMessage>{{9807, 0}}));
    // The choice flags wait for the round.
    Call(u"SetLightCustomKey", {Int(1)});
    // With the call above, these four make five of the six calls. The single call after them
    // completes the round and releases the waiting flags.
    Update(kLightUpdateRound - 2);
    EXPECT_TRUE(TakeMessages().empty());
    Update(1);
    // The typing above moved the cell; the custom colour then placed it at its own hue's column.
    EXPECT_EQ(TakeMessages(), (std::vector<LightMessage>{{9800, 0}, {9806, 4}, {9809, 0}}));
}

// The host reports the home screen throughout, so the scan must not depend on the illumination
// screen being shown.
TEST_F(LightViewTest, ScanRunsEveryFortyFirstPollOnAnyScreen) {
    m_host.viewId = kViewHome;
    Call(u"SetLightFunctionKey", {Int(0)});
    // Drops whatever choosing the function sent, so that only colours from the poll are counted.
    m_link->Clear();
    // Forty polls send nothing, the 41st sends the first default colour, and 41 more send the
    // second. The counter therefore starts again after each step.
    for (int i = 0; i < kLightScanRound - 1; ++i) View().PollData();
    EXPECT_TRUE(m_link->sent.empty());
    View().PollData();
    for (int i = 0; i < kLightScanRound; ++i) View().PollData();
    EXPECT_EQ(m_link->sent, (std::vector<uint32_t>{KeyLightValue(kLightDefaultColors[0], true),
                                                   KeyLightValue(kLightDefaultColors[1], true)}));
    // Not in the other modes.
    Call(u"SetLightScanEnterKey");
    m_link->Clear();
    // Two full rounds, so a scan that was still running would have sent twice.
    for (int i = 0; i < 2 * kLightScanRound; ++i) View().PollData();
    EXPECT_TRUE(m_link->sent.empty());
}

// The poll notices the change by comparing the host's current screen; no call tells the view that
// its screen was left.
TEST_F(LightViewTest, LeavingTheScreenEndsTyping) {
    Call(u"SetCustomColorTextKey", {Int(0)});
    View().PollData();
    EXPECT_TRUE(m_model->IsTyping()) << "still on the screen";
    m_host.viewId = kViewHome;
    View().PollData();
    EXPECT_FALSE(m_model->IsTyping());
}

TEST_F(LightViewTest, AColourRefusedBeforeStartupGoesOutFromThePoll) {
    auto link = std::make_unique<FakeLightLink>();
    link->mcuReady = false;
    FakeLightLink* fake = link.get();
    CLightData model(std::move(link));
    // The view was built with the host and not with a model, so exchanging the host's model is
    // enough to make it work on this one.
    m_host.model = &model;
    View().PollData();
    EXPECT_TRUE(fake->sent.empty());
    fake->mcuReady = true;
    // Two polls but one expected colour: once it has gone out, the waiting colour must not be sent
    // again.
    View().PollData();
    View().PollData();
    EXPECT_EQ(fake->sent, std::vector<uint32_t>{KeyLightValue(255, 255, 255, true)});
    // The local model dies at the end of this test while the host and the view live on until the
    // fixture is torn down, so the host must not keep pointing at it.
    m_host.model = m_model.get();
}

// Each row names a method and the shared memory block it must fill. The sizes are width times
// height times 4 bytes, for example 120 * 29 * 4 = 13920. The brightness rows fit a lightness of
// 240 - 8 * index: 216 for index 3 and 8 for index 29.
TEST_F(LightViewTest, SwatchesByNameAndSize) {
    const struct {
        const char16_t* method;
        int32_t arg;  // -1: none
        const char16_t* block;
        size_t size;
        LIGHT_RGB_FORMAT colour;
    } cases[] = {
        {u"UpdateLightCustomRGBArea", 2, u"CustomColorArea2", 120 * 29 * 4, kLightCustomDefaults[2].Rgb()},
        {u"UpdateLightPreviewRGBArea", -1, u"ColorPreviewArea", 137 * 46 * 4, {255, 255, 255}},
        {u"UpdateLightLightRGBArea", 29, u"CustomBrightnessArea29", 50 * 8 * 4,
         light::FromHsl(0, 0, 8).Rgb()},
        {u"UpdateLightLightRGBArea", 3, u"CustomBrightnessArea3", 50 * 8 * 4,
         light::FromHsl(0, 0, 216).Rgb()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::os::ToUtf8(c.block));
        std::vector<ScriptValue> args;
        if (c.arg >= 0) args.push_back(Int(c.arg));
        EXPECT_EQ(CallInt(c.method, args), 0);
        NamedSharedMemory block, larger;
        ASSERT_EQ(block.Open(c.block, c.size), NamedSharedMemory::Result::Opened);
        // Opening with one byte more must fail. Together with the successful open above, this pins
        // the block to exactly the expected size.
        EXPECT_EQ(larger.Open(c.block, c.size + 1), NamedSharedMemory::Result::Failed);
        // Checks the last pixel, which shows that the fill reached the end of the block; for 13920
        // bytes it starts at 13916. The bytes lie as blue, green, red, hence the reversed indexes.
        const uint8_t* last = block.Data() + c.size - 4;
        EXPECT_EQ((LIGHT_RGB_FORMAT{last[2], last[1], last[0]}), c.colour);
    }
    // Out of range: answered, nothing drawn.
    EXPECT_EQ(CallInt(u"UpdateLightLightRGBArea", {Int(30)}), 0);
    EXPECT_EQ(CallInt(u"UpdateLightCustomRGBArea", {Int(3)}), 0);
    // Created means that no block of this name existed, so the calls with an index out of range
    // did not make one.
    for (const char16_t* name : {u"CustomBrightnessArea30", u"CustomColorArea3"}) {
        NamedSharedMemory probe;
        EXPECT_EQ(probe.Open(name, 4), NamedSharedMemory::Result::Created);
    }
}

}  // namespace
