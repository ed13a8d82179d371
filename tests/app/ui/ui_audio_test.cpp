#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ui/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Test fake: a journalling view that also notes the audio hand-over it is asked for.
class FakeAudioView : public ui_test::FakeJournalView {
public:
    using FakeJournalView::FakeJournalView;
    BOOL AudioOffProc(uint32_t ctrl) override {
        m_audio->push_back(Name() + " AudioOffProc " + std::to_string(ctrl));
        return 0;
    }
    ui_test::Lines* m_audio = nullptr;
};

// The UI manager with views that note their hand-over, the library's root behind it.
class UIAudioTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        g_pUI = nullptr;
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            auto view = std::make_unique<FakeAudioView>(ui_test::ViewName(kind), &m_journal);
            view->m_audio = &m_audio;
            return view;
        });
        g_pUI = m_ui.get();
        Take();
    }

    // The hand-over calls the views got since the last look.
    ui_test::Lines TakeAudio() {
        ui_test::Lines out;
        out.swap(m_audio);
        return out;
    }

    ui_test::Lines m_audio;
};

TEST_F(UIAudioTest, AudioTakenFromTheSourcesViewIsGivenBackToThatView) {
    Open(16);
    // The telephone takes the audio before it becomes the source.
    EXPECT_EQ(Ui().AudioOffProc(1), 1);
    EXPECT_THAT(TakeAudio(), ElementsAre("ipod AudioOffProc 1"));
    EXPECT_EQ(Ui().AudioTakenView, 16);

    Open(15);
    Open(16);
    EXPECT_EQ(Ui().AudioOffProc(0), 1);
    EXPECT_THAT(TakeAudio(), ElementsAre("ipod AudioOffProc 0"));
    EXPECT_EQ(Ui().AudioTakenView, 0);
}

TEST_F(UIAudioTest, DuringACallTheHandOverGoesToTheInterruptedSource) {
    Open(2);
    Open(15);
    ASSERT_EQ(Ui().PhoneReturnView, 2);
    EXPECT_EQ(Ui().AudioOffProc(1), 1);
    EXPECT_EQ(Ui().AudioTakenView, 15);
    EXPECT_EQ(Ui().AudioOffProc(0), 1);
    EXPECT_THAT(TakeAudio(), ElementsAre("media AudioOffProc 1", "media AudioOffProc 0"));
}

TEST_F(UIAudioTest, OnlyPlayerSourcesAreHandedOver) {
    struct Case {
        uint8_t source;
        const char* view;  // null: no hand-over
    } const cases[] = {
        {1, "disc"}, {2, "media"}, {3, "disc"},  {4, "disc"},   {16, "ipod"},  {22, "pandora"},
        {24, "bt"},  {5, nullptr}, {8, nullptr}, {12, nullptr}, {20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Open(c.source);
        ASSERT_EQ(Ui().DefaultView, c.source);
        EXPECT_EQ(Ui().AudioOffProc(1), 1);
        // The taken source is noted even when it is no player.
        EXPECT_EQ(Ui().AudioTakenView, c.source);
        EXPECT_EQ(Ui().AudioOffProc(0), 1);
        if (c.view) {
            const std::string view = c.view;
            EXPECT_THAT(TakeAudio(), ElementsAre(view + " AudioOffProc 1", view + " AudioOffProc 0"));
        } else {
            EXPECT_THAT(TakeAudio(), IsEmpty());
        }
    }
}

TEST_F(UIAudioTest, AudioGivenBackGoesToTheSourceItWasTakenFrom) {
    Open(2);
    Ui().AudioOffProc(1);
    Open(5);  // the source changed meanwhile
    Ui().AudioOffProc(0);
    EXPECT_THAT(TakeAudio(), ElementsAre("media AudioOffProc 1", "media AudioOffProc 0"));
    // Given back once, nothing is taken any more.
    Ui().AudioOffProc(0);
    EXPECT_THAT(TakeAudio(), IsEmpty());
}

TEST_F(UIAudioTest, AMissingViewIsSkipped) {
    MakeUI([](ViewKind kind) { return kind != ViewKind::Media; });
    Open(2);
    EXPECT_EQ(Ui().AudioOffProc(1), 1);
    EXPECT_EQ(Ui().AudioTakenView, 2);
    EXPECT_EQ(Ui().AudioOffProc(0), 1);
    EXPECT_EQ(Ui().AudioTakenView, 0);
}

}  // namespace
