// The media library's engine on files made at test time: browsing, commands, the end of a file by
// repeat mode, a broken file, exit, the card check, and that everything reaches the main thread.
#include "platform/media/media_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace platform::media;

namespace {

// One message from the engine with the thread it arrived on, so that a test can prove delivery on
// the main thread.
struct Note {
    uint8_t code;
    uint32_t param;
    std::thread::id thread;
};

// Global because the message callback is a plain function pointer and cannot carry the fixture.
// SetUp clears it between tests.
std::vector<Note> g_callbacks;
void RecordCallback(uint8_t code, uint32_t param) {
    g_callbacks.push_back({code, param, std::this_thread::get_id()});
}

// The media files are made once and shared by the suite, while each test gets its own engine and
// note list. A test that moves the files must put them back for the next one.
class MediaEngineTest : public ::testing::Test {
protected:
    // The chain stops at the first file that cannot be made and leaves s_made false, which then
    // fails each test in SetUp. The mixed case of the names matters to the sort order checked
    // below.
    static void SetUpTestSuite() {
        s_folder = new test_support::TempFolder("media");
        const std::string root = s_folder->PathOf("SDMMC");
        fs::create_directories(root + "/Alpha");
        fs::create_directories(root + "/beta");
        fs::create_directories(root + "/Broken");
        s_made = media_fixtures::MakeMp3(root + "/a_song.MP3", "First Song", 1.0) &&
                 media_fixtures::MakeMp3(root + "/B_song.mp3", "Second Song", 1.0) &&
                 media_fixtures::MakeMp3(root + "/c.mp3", "Third Song", 3.0) &&
                 media_fixtures::MakeMp3(root + "/Alpha/inner.mp3", "Inner", 1.0) &&
                 media_fixtures::MakeAvi(root + "/clip.avi") &&
                 media_fixtures::MakeBroken(root + "/Broken/0bad.mp3") &&
                 media_fixtures::MakeMp3(root + "/Broken/1good.mp3", "Good", 1.0);
        // Matches neither filter, so it must not appear in a listing or a count.
        std::ofstream(root + "/notes.txt") << "not media";
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    // SelectDevice comes last because it already reads the folder and sends notes: the sink must
    // be there to receive them, and the filters must be set to choose the files.
    void SetUp() override {
        ASSERT_TRUE(s_made) << "fixtures could not be made";
        ASSERT_TRUE(MediaPlayer::Init());
        g_callbacks.clear();
        m_main = std::this_thread::get_id();
        // The audio is thrown away, and sync=false keeps playback from waiting for the clock, so
        // short files end quickly.
        m_engine.SetAudioSink("fakesink sync=false");
        MediaSink sink;
        // Appends without a lock, which holds only as long as notes arrive on the main thread. The
        // exit test checks that they do.
        sink.notify = [this](uint8_t code, uint32_t param) {
            m_notes.push_back({code, param, std::this_thread::get_id()});
        };
        // May be called from another thread, so it only sets the flag under the lock and signals.
        // The engine's work is left to PumpUntil.
        sink.wake = [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_woken = true;
            m_cv.notify_one();
        };
        m_engine.SetSink(sink);
        m_engine.SetMessageCallback(&RecordCallback);
        m_engine.SetFilter(false, {"mp3", "wma"});
        m_engine.SetFilter(true, {"mp4", "3gp", "avi", "m4v", "mpg"});
        ASSERT_TRUE(m_engine.SelectDevice(Root()));
    }

    static std::string Root() { return s_folder->PathOf("SDMMC"); }

    // Runs the main thread's turns until done holds; the wait is only a guard against a hang.
    bool PumpUntil(const std::function<bool()>& done) {
        // At most 4000 turns of up to 5 ms, about 20 seconds. A wake that comes before the wait is
        // not lost, because m_woken stays set until a turn clears it.
        for (int i = 0; i < 4000 && !done(); ++i) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_woken; });
            m_woken = false;
            // Released before the engine runs, because handling an event may call wake, which
            // takes the same mutex; locking it twice on one thread would be undefined.
            lock.unlock();
            m_engine.HandleGraphEvent();
        }
        return done();
    }

    // A negative param counts notes with any parameter. The argument is 64 bits wide so that the
    // full range of uint32_t remains available for exact matches.
    size_t Count(uint8_t code, int64_t param = -1) const {
        return static_cast<size_t>(std::count_if(m_notes.begin(), m_notes.end(), [&](const Note& n) {
            return n.code == code && (param < 0 || n.param == static_cast<uint32_t>(param));
        }));
    }
    // Returns the parameters oldest first. Each packs the number of files in the low 16 bits and
    // the index in the high 16: index 2 of 3 files is 3 | 2 << 16, or 0x20003.
    std::vector<uint32_t> FileChanges() const {
        std::vector<uint32_t> out;
        for (const Note& n : m_notes)
            if (n.code == kNotifyFileChange) out.push_back(n.param);
        return out;
    }

    static test_support::TempFolder* s_folder;
    static bool s_made;
    MediaEngine m_engine;
    std::vector<Note> m_notes;
    std::thread::id m_main;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};

test_support::TempFolder* MediaEngineTest::s_folder = nullptr;
bool MediaEngineTest::s_made = false;

std::vector<std::u16string> Names(const std::vector<MediaEntry>& entries) {
    std::vector<std::u16string> names;
    for (const MediaEntry& e : entries) names.push_back(e.name);
    return names;
}

TEST_F(MediaEngineTest, BrowsesFoldersFirstInAStableNameOrderWithTheFilterOfTheKind) {
    MediaBrowser& b = m_engine.Browser();
    EXPECT_TRUE(b.IsRoot());
    // The order ignores case. Compared by bytes, "Broken" would come before "beta", and
    // "B_song.mp3" before "a_song.MP3".
    EXPECT_EQ(Names(b.Dirs()), (std::vector<std::u16string>{u"Alpha", u"beta", u"Broken"}));
    EXPECT_EQ(Names(b.Files()), (std::vector<std::u16string>{u"a_song.MP3", u"B_song.mp3", u"c.mp3"}));
    // Count 0 follows the folder and filter shown, while count 3 finds the single clip even though
    // the audio filter is active.
    EXPECT_EQ(m_engine.FileCount(0), 3u);
    EXPECT_EQ(m_engine.FileCount(2), 3u);
    EXPECT_EQ(m_engine.FileCount(3), 1u);
    EXPECT_EQ(Count(kNotifyFolderRead), 1u);
    EXPECT_EQ(Count(kNotifyCardPresent, 1), 1u);

    ASSERT_TRUE(m_engine.ChangeMode(true));
    EXPECT_EQ(Names(b.Files()), (std::vector<std::u16string>{u"clip.avi"}));
    ASSERT_TRUE(m_engine.ChangeMode(false));

    ASSERT_TRUE(b.EnterChild(0));
    EXPECT_FALSE(b.IsRoot());
    EXPECT_EQ(b.CurrentName(), u"Alpha");
    EXPECT_EQ(Names(b.Files()), (std::vector<std::u16string>{u"inner.mp3"}));
    EXPECT_FALSE(b.EnterChild(0));  // no sub-folder here
    // Going up works once, back to the root, and is refused there, so browsing cannot climb out of
    // the device. Index 3 is refused because the root's folders are numbered 0 to 2.
    EXPECT_TRUE(b.Parent());
    EXPECT_FALSE(b.Parent());
    EXPECT_FALSE(b.EnterChild(3));
    EXPECT_TRUE(m_engine.HasAudioFiles());
    EXPECT_TRUE(m_engine.HasVideoFiles());
}

TEST_F(MediaEngineTest, ThePlayIndexIsKnownOnlyInThePlayingFolder) {
    EXPECT_EQ(m_engine.PlayIndex(), kNoPlayIndex);
    m_engine.SetAudioSink("fakesink");
    ASSERT_TRUE(m_engine.Command(6, 1, 0));
    EXPECT_EQ(m_engine.PlayIndex(), 1u);
    EXPECT_EQ(m_engine.FileCount(1), 3u);
    // The browser now shows another folder, where index 1 would point at the wrong file, so no
    // index is given. Playback keeps its own list of three files, and returning to its folder
    // makes the index valid again.
    ASSERT_TRUE(m_engine.Browser().EnterChild(0));
    EXPECT_EQ(m_engine.PlayIndex(), kNoPlayIndex);
    EXPECT_EQ(m_engine.FileCount(1), 3u);  // the play list, wherever the browser is
    EXPECT_EQ(m_engine.FileCount(0), 1u);
    ASSERT_TRUE(m_engine.ReturnToPlayFolder());
    EXPECT_TRUE(m_engine.Browser().IsRoot());
    EXPECT_EQ(m_engine.PlayIndex(), 1u);
    EXPECT_FALSE(m_engine.Command(6, 3, 0));  // past the files of the folder
}

TEST_F(MediaEngineTest, CommandsPlayPauseStopAndReportModes) {
    m_engine.SetAudioSink("fakesink");
    m_engine.SetRepeatMode(1);  // the file starts again at its end, whatever the machine's load
    ASSERT_TRUE(m_engine.Command(6, 2, 0));
    EXPECT_EQ(FileChanges(), (std::vector<uint32_t>{3u | (2u << 16)}));
    EXPECT_EQ(Count(kNotifyVideo, 0), 1u);  // an audio file, nothing shown
    EXPECT_EQ(m_engine.Tags().title, u"Third Song");
    EXPECT_EQ(m_engine.Tags().artist, u"Test Artist");
    // Command returns before playback is confirmed; the change to state 2 is handled in the event
    // turns. In this test 2 is playing, 1 paused and 0 stopped.
    ASSERT_TRUE(PumpUntil([&] { return m_engine.PlayState() == 2; }));
    EXPECT_EQ(Count(kNotifyPlayState, 2), 1u);

    ASSERT_TRUE(m_engine.Command(2, 0, 0));
    EXPECT_EQ(m_engine.PlayState(), 1);
    ASSERT_TRUE(m_engine.Command(1, 0, 0));
    EXPECT_EQ(m_engine.PlayState(), 2);
    ASSERT_TRUE(PumpUntil([&] { return m_engine.Duration() > 0; }));
    // The file was made 3 seconds long; whole seconds may come out as 2 if the encoded length is
    // slightly under.
    EXPECT_GE(m_engine.Duration(), 2u);
    EXPECT_LE(m_engine.Duration(), 3u);
    ASSERT_TRUE(m_engine.Command(9, 20000, 0));
    ASSERT_TRUE(m_engine.Command(11, 1, 0));
    EXPECT_EQ(Count(kNotifyPlayListMode, 1), 1u);
    m_engine.SetRepeatMode(2);
    // A refused mode leaves the old one in force and sends no note. The total of two repeat notes
    // below therefore comes from mode 1 at the start and mode 2 just above.
    m_engine.SetRepeatMode(3);  // no such mode
    EXPECT_EQ(m_engine.RepeatMode(), 2);
    m_engine.SetRandomMode(1);
    EXPECT_EQ(Count(kNotifyRepeat, 2), 1u);
    EXPECT_EQ(Count(kNotifyRandom, 1), 1u);
    EXPECT_EQ(Count(kNotifyRepeat), 2u);

    // The two arguments are packed into one word, 1 | 2 << 16 = 0x20001, and the state is that of
    // a pause while winding. Play clears the word and reports it as 0.
    ASSERT_TRUE(m_engine.Command(13, 1, 2));
    EXPECT_EQ(m_engine.WindWord(), 1u | (2u << 16));
    EXPECT_EQ(m_engine.PlayState(), 1);
    ASSERT_TRUE(m_engine.Command(1, 0, 0));  // play ends the wind
    EXPECT_EQ(m_engine.WindWord(), 0u);
    EXPECT_EQ(Count(kNotifyWind, 0), 1u);

    ASSERT_TRUE(m_engine.Command(7, 1, 0));
    ASSERT_TRUE(PumpUntil([&] { return Count(kNotifyTimeResume) == 1; }));
    ASSERT_TRUE(m_engine.Command(3, 0, 0));
    EXPECT_EQ(m_engine.PlayState(), 0);
    EXPECT_EQ(Count(kNotifyPlayState, 0), 1u);
    EXPECT_FALSE(m_engine.Command(2, 0, 0));  // nothing to pause
    EXPECT_FALSE(m_engine.Command(8, 0, 0));
}

TEST_F(MediaEngineTest, TheEndOfAFileFollowsTheRepeatMode) {
    struct Case {
        int repeat;
        uint32_t start;
        std::vector<uint32_t> files;  // file-change parameters, in order
        int finalState;
    };
    // The shift binds tighter than the or, so 3u | 1u << 16 is 0x10003, index 1 of 3. With repeat
    // off, starting at 1 leads to 2 and then to a stop.
    const Case cases[] = {
        {0, 1, {3u | 1u << 16, 3u | 2u << 16}, 0},  // off: on to the end, then stopped
        {1, 2, {3u | 2u << 16, 3u | 2u << 16}, 2},  // one file: the same again
        {2, 2, {3u | 2u << 16, 3u | 0u << 16}, 2},  // folder: round to the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        m_notes.clear();
        m_engine.SetRepeatMode(c.repeat);
        ASSERT_TRUE(m_engine.Command(6, c.start, 0));
        // The repeating modes do not stop by themselves and may already have begun further files
        // when the wait ends, so only the first changes are compared. With repeat off the wait
        // also needs state 0, and the number of changes must match exactly.
        ASSERT_TRUE(PumpUntil([&] {
            return FileChanges().size() >= c.files.size() && (c.finalState != 0 || m_engine.PlayState() == 0);
        }));
        const std::vector<uint32_t> seen = FileChanges();
        EXPECT_EQ(std::vector<uint32_t>(seen.begin(), seen.begin() + c.files.size()), c.files);
        if (c.finalState == 0) {
            EXPECT_EQ(seen.size(), c.files.size());
        }
        m_engine.Command(3, 0, 0);
    }
}

TEST_F(MediaEngineTest, ABrokenFileIsAFileError) {
    ASSERT_TRUE(m_engine.Browser().EnterChild(2));  // Broken
    ASSERT_EQ(m_engine.Browser().Files().size(), 2u);
    // The result is not checked; what counts is the file error, reported as kNotifyMedium with 2
    // by the end of the wait. Playback must then be stopped, but the position is kept: the next
    // command moves from index 0 to index 1.
    m_engine.Command(6, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(kNotifyMedium, 2) == 1; }));
    EXPECT_EQ(m_engine.PlayState(), 0);
    // The next file still plays.
    ASSERT_TRUE(m_engine.Command(4, 0, 0));
    EXPECT_EQ(FileChanges().back(), 2u | (1u << 16));
}

TEST_F(MediaEngineTest, ExitEndsPlaybackAndCallsBackOnTheMainThread) {
    m_engine.SetAudioSink("fakesink");
    ASSERT_TRUE(m_engine.Command(1, 0, 0));  // plays the first file of the folder shown
    EXPECT_EQ(m_engine.PlayIndex(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return m_engine.PlayState() == 2; }));
    m_engine.Exit(1);
    EXPECT_EQ(m_engine.PlayState(), 0);
    // The callback is queued and not made inside Exit, so the list is empty until a later turn
    // handles it. The argument given to Exit comes back as the callback's parameter.
    EXPECT_TRUE(g_callbacks.empty());  // not from inside the call
    ASSERT_TRUE(PumpUntil([&] { return !g_callbacks.empty(); }));
    EXPECT_EQ(g_callbacks.front().code, kCallbackExitDone);
    EXPECT_EQ(g_callbacks.front().param, 1u);
    EXPECT_EQ(m_engine.PlayIndex(), kNoPlayIndex);
    for (const Note& n : m_notes) EXPECT_EQ(n.thread, m_main) << int(n.code);
    for (const Note& n : g_callbacks) EXPECT_EQ(n.thread, m_main);
}

TEST_F(MediaEngineTest, TheCardCheckReportsRemovalAndReturn) {
    const std::string away = Root() + "-away";
    // Renaming the folder stands for pulling the card. It is renamed back right after the check
    // because the suite shares it, but the engine goes on treating the card as gone until the next
    // Periodic, which is why the play command is still refused.
    fs::rename(Root(), away);
    m_engine.Periodic();
    fs::rename(away, Root());
    EXPECT_EQ(Count(kNotifyCardPresent, 0), 1u);
    EXPECT_TRUE(m_engine.Browser().Files().empty());
    EXPECT_FALSE(m_engine.Command(1, 0, 0));
    m_engine.Periodic();
    // The count is 2 because SelectDevice in SetUp already reported the card once.
    EXPECT_EQ(Count(kNotifyCardPresent, 1), 2u);
    ASSERT_TRUE(PumpUntil([&] { return !g_callbacks.empty(); }));
    EXPECT_EQ(g_callbacks.front().code, kCallbackMedium);
    EXPECT_EQ(g_callbacks.front().param, 0u);
    EXPECT_EQ(m_engine.Browser().Files().size(), 3u);
}

TEST(MediaTextTest, CutsAtEightyUnitsWithoutSplittingAPair) {
    EXPECT_EQ(MediaText(std::string(100, 'a')).size(), kMediaTextMax);
    // 79 letters, then a character outside the basic plane (a surrogate pair).
    const std::u16string cut = MediaText(std::string(79, 'a') + "\xF0\x9F\x8E\xB5" + "b");
    EXPECT_EQ(cut.size(), 79u);
    EXPECT_EQ(MediaText("\xC3\xA9t\xC3\xA9"), u"\u00e9t\u00e9");
}

}  // namespace
