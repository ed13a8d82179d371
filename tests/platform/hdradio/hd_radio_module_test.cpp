// The simulated HD Radio tuner below its entry points: control lines from the air, the timed jobs on
// the fake clock and how the view's scan states break them, and the song tag with its player copy.
#include "platform/hdradio/hd_radio_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/fake_clock.h"
#include "platform/tagging/tag_file_manage.h"
#include "tests/support/temp_device_root.h"

namespace {

using namespace platform::hdradio;
using Value = HdRadioModule::Value;
using Text = HdRadioModule::Text;
using ViewState = HdRadioModule::ViewState;

// FrameOut has no context parameter, so the answers are gathered in a global. The tuner has a
// thread of its own beside the test's, hence the lock around each access.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;

// Copies exactly count bytes, newline included, which is why the expected answers end in \n.
uint32_t FrameOut(const uint8_t* bytes, uint32_t count) {
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(reinterpret_cast<const char*>(bytes), count);
    return 1;
}

// Gives each test its own module on a fake clock and a temporary device root. Commands go in
// through Line and Key, answers come back through FrameOut and are fetched with TakeLines, and
// events are read as flags with TakeFlags.
class HdRadioModuleTest : public ::testing::Test {
protected:
    // Lines sent during Init or left in the global by an earlier test are dropped at the end, so a
    // test sees only its own.
    void SetUp() override {
        platform::tagging::CloseHDTaggingFile();
        m_module.Init({&FrameOut, nullptr, nullptr});
        TakeLines();
    }
    // The module stops before the tag file that it saves into is closed.
    void TearDown() override {
        m_module.Stop();
        platform::tagging::CloseHDTaggingFile();
    }
    void Line(const std::string& text) {
        const std::string line = text + "\n";
        m_module.Parse(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint32_t>(line.size()));
    }
    std::vector<std::string> TakeLines() {
        std::lock_guard lock(g_linesMutex);
        std::vector<std::string> lines;
        lines.swap(g_lines);
        return lines;
    }
    // Flags raised since the last call, cleared.
    std::vector<int> TakeFlags() {
        // Flags are visited upwards from 1, so the result is in ascending order and expected lists
        // must be too, as in {16, 21, 22}.
        std::vector<int> flags;
        for (uint8_t f = 1; f <= kHdFlagCount; ++f)
            if (m_module.GetFlag(f)) {
                flags.push_back(f);
                m_module.SetFlag(f, 0);
            }
        return flags;
    }
    // Moves the clock and waits (in real time) until the tuner's thread is done with it.
    template <typename Done>
    void AdvanceUntil(uint32_t ms, Done done) {
        // The wait gives up after 5000 sleeps of a millisecond, at least five seconds. done is
        // called repeatedly, and once more in the assertion, so it must not change what it tests.
        // A failed assertion here leaves only this helper; the calling test goes on.
        m_clock->Advance(ms);
        for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done());
    }
    void Acquire() {
        // Texts and tagging need the digital signal, so tests that use them call this first, and
        // again after tuning elsewhere.
        AdvanceUntil(kHdAcquireMs, [&] { return m_module.Get(Value::Acquired) == 1; });
    }

    // The clock and the device root are declared before the module, so they exist when it is built
    // and are destroyed after it.
    platform::os::ScopedFakeClock m_clock;
    test_support::TempDeviceRoot m_root{"hd-module"};
    HdRadioModule m_module;
};

// The cases share one module and run in order, so state carries over: the refused "signal 6" must
// leave the 2 set before it, as the check after the loop shows. Names are case-sensitive, since
// "Band am" is refused where "band am" works. An underscore stands for a space inside a field.
TEST_F(HdRadioModuleTest, LinesAreAnsweredAndRaiseTheirFlags) {
    struct Case {
        std::string line;
        std::string answer;
        std::vector<int> flags;  // beside those of a tune
    };
    const Case cases[] = {
        {"ping", "pong\n", {}},
        {"signal 2", "ok signal\n", {19}},
        {"signal 6", "error signal\n", {}},
        {"pty 31", "ok pty\n", {8}},
        {"audio 4", "ok audio\n", {9}},
        {"station My_Station", "ok station\n", {10}},
        {"song A B", "ok song\n", {15, 16}},
        {"flag 29", "ok flag\n", {29}},
        {"flag 0", "error flag\n", {}},
        {"flag 30", "error flag\n", {}},
        {"freq 8811", "error freq\n", {}},
        {"band xm", "error band\n", {}},
        {"Band am", "error line\n", {}},
        {"nonsense", "error nonsense\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears what earlier cases raised, so that the comparison below covers this line alone.
        TakeFlags();
        Line(c.line);
        EXPECT_EQ(TakeLines(), std::vector<std::string>{c.answer});
        EXPECT_EQ(TakeFlags(), c.flags);
    }
    EXPECT_EQ(m_module.Get(Value::Signal), 2u);
    EXPECT_EQ(m_module.GetText(Text::Station), u"My Station");
    EXPECT_EQ(m_module.GetText(Text::Album), std::nullopt);  // "song" without an album
}

// The "tuned" line is sent before the "ok" that ends the command. Right after tuning the station
// text is still absent; it appears once the signal is acquired.
TEST_F(HdRadioModuleTest, TheAmBandLineTunesAmAndTextsComeWithTheDigitalSignal) {
    Line("band am");
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"tuned 3 640\n", "ok band\n"}));
    EXPECT_EQ(m_module.Get(Value::Band), 3u);
    EXPECT_EQ(m_module.Frequency(), 640u);
    EXPECT_EQ(m_module.GetText(Text::Station), std::nullopt);
    Acquire();
    EXPECT_EQ(m_module.GetText(Text::Station), u"WNEWS");
    EXPECT_EQ(m_module.GetText(Text::Artist), u"Newsroom");
    // One step up in AM is 10, from 640 to 650. Tuning drops the acquired state and the texts with
    // it, so they have to be acquired again.
    m_module.Key(kHdKeyStepUp, 0);
    EXPECT_EQ(m_module.Frequency(), 650u);
    EXPECT_EQ(m_module.Get(Value::Acquired), 0u);
    EXPECT_EQ(m_module.GetText(Text::Artist), std::nullopt);
}

// Each job is started by its key, must survive the view states of the other two, and must then be
// broken by its own state, which sets its break value and raises its flag.
TEST_F(HdRadioModuleTest, TheViewsScanStatesBreakOnlyTheirOwnJob) {
    struct Case {
        uint8_t key;
        ViewState state;
        Value breakFlag;
        int flag;
    };
    const Case cases[] = {
        {kHdKeyPresetScan, ViewState::PresetScan, Value::PresetScanBreak, 11},
        {kHdKeyPtySeek, ViewState::PtySeek, Value::PtySeekBreak, 12},
        {kHdKeyAutoStore, ViewState::AutoStore, Value::AutoStoreBreak, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        TakeFlags();
        m_module.Key(c.key, 0);
        // The preset scan tunes its first preset at once, on the tuner's thread.
        if (c.key == kHdKeyPresetScan) AdvanceUntil(0, [&] { return m_module.GetFlag(kHdFlagPreset) == 1; });
        // Drops the flags raised by starting the job, so the empty list expected below speaks only
        // for the other view states.
        TakeFlags();
        // Another job's state leaves this one running.
        for (const Case& other : cases)
            if (other.key != c.key) m_module.SetViewState(other.state, 0);
        EXPECT_EQ(m_module.Get(c.breakFlag), 0u);
        EXPECT_EQ(TakeFlags(), std::vector<int>{});
        m_module.SetViewState(c.state, 0);
        EXPECT_EQ(m_module.Get(c.breakFlag), 1u);
        const auto flags = TakeFlags();
        // Looks for the one flag instead of comparing the whole list, so other flags raised by the
        // break do not matter.
        EXPECT_NE(std::find(flags.begin(), flags.end(), c.flag), flags.end());
        // Broken once: a second clear does nothing.
        m_module.SetViewState(c.state, 0);
        EXPECT_EQ(TakeFlags(), std::vector<int>{});
    }
    // The view's seek state does not stop a seek.
    m_module.Key(kHdKeySeekUp, 0);
    m_module.SetViewState(ViewState::Seek, 0);
    EXPECT_EQ(m_module.Get(Value::Seeking), 1u);
}

TEST_F(HdRadioModuleTest, AutoStoreFillsThePresetsWithTheStationsOfTheBand) {
    m_module.Key(kHdKeyLocal, 0);  // strong stations only
    m_module.Key(kHdKeyAutoStore, 0);
    // Waits for three signs together: seeking is over, the first preset is filled and flag 4 is
    // raised. A filled first preset alone would not show that the remaining ones have been dealt
    // with.
    AdvanceUntil(200 * kHdSeekStepMs, [&] {
        return m_module.Get(Value::Seeking) == 0 && m_module.PresetFrequency(0, 0) != 0 &&
               m_module.GetFlag(4);
    });
    std::vector<uint32_t> presets;
    for (uint8_t p = 0; p < kHdPresetCount; ++p) presets.push_back(m_module.PresetFrequency(p, 0));
    // Four stations are stored in ascending order, and the two presets left over read 0. The tuner
    // ends on the first stored station, and the break value stays 0 because the job finished by
    // itself.
    EXPECT_EQ(presets, (std::vector<uint32_t>{8810, 9190, 9550, 10470, 0, 0}));
    EXPECT_EQ(m_module.Frequency(), 8810u);
    EXPECT_EQ(m_module.Get(Value::AutoStoreBreak), 0u);
}

// Tagging saves a record at once and then leaves TagBusy set until the player answers, by a
// transfer count or by a refusal. Sending again needs no new tag, so the loop can try each kind of
// answer on the same record.
TEST_F(HdRadioModuleTest, ATagIsSavedAndAskedOfThePlayerUntilThePlayerAnswers) {
    // No digital signal yet: nothing to tag.
    m_module.Key(kHdKeyTag, 0);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{"error tag\n"});
    Acquire();
    TakeFlags();
    m_module.Key(kHdKeyTag, 0);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{"tagged 1\n"});
    // Flag 22 comes with the saved tag; the later sends raise only 16 and 21.
    EXPECT_EQ(TakeFlags(), (std::vector<int>{16, 21, 22}));
    EXPECT_EQ(m_module.Get(Value::TagBusy), 1u);
    const auto tags = platform::tagging::HdTagStore().Records();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].station, u"KBLU-FM");
    EXPECT_EQ(tags[0].artist, u"The Tidewater Band");
    EXPECT_EQ(tags[0].frequency, 8810u);
    struct Case {
        std::function<void()> answer;
        std::vector<int> flags;
    };
    // Each answer raises 16 and a flag of its own: 29 for a transfer count, 23 or 24 for a
    // refusal, depending on its argument.
    const Case answers[] = {
        {[&] { m_module.SetTransferCount(1); }, {16, 29}},
        {[&] { m_module.PlayerRefused(true); }, {16, 23}},
        {[&] { m_module.PlayerRefused(false); }, {16, 24}},
    };
    for (const Case& c : answers) {
        m_module.Key(kHdKeySendTags, 0);
        EXPECT_EQ(TakeFlags(), (std::vector<int>{16, 21}));
        EXPECT_EQ(m_module.Get(Value::TagBusy), 1u);
        c.answer();
        EXPECT_EQ(TakeFlags(), c.flags);
        EXPECT_EQ(m_module.Get(Value::TagBusy), 0u);
    }
    // The two refusals that followed have not changed the count from the first answer.
    EXPECT_EQ(m_module.Get(Value::TransferCount), 1u);
    // Deleting empties the store itself, not only the status that the module reports.
    m_module.Key(kHdKeyDeleteTags, 0);
    EXPECT_EQ(m_module.Get(Value::DeleteStatus), 1u);
    EXPECT_EQ(platform::tagging::GetTaggingDataCount(), 0u);
}

}  // namespace
