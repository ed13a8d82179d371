// The simulated docked player: its posted messages on the fake clock, its calls and its control lines.
#include "platform/docking/docked_player.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/docking/core_api.h"
#include "platform/docking/dock_control_channel.h"
#include "platform/gdi/png_reader.h"
#include "platform/gdi/png_writer.h"
#include "platform/os/fake_clock.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"

namespace win = platform::win;
using namespace platform::docking;
using test_support::TempFolder;

namespace {

// First of the eight message ids given to the player. Advance subtracts it, so the tests name a
// message by its index from 0 to 7.
constexpr uint32_t kBase = 0x8210;
// The callbacks are plain functions with no context argument, so the resume bytes and the count
// live in globals. They outlast a single test, so a test that checks the count sets it to 0 first.
uint8_t g_resume[6] = {};
int g_stored = 0;

bool Store(const uint8_t* b) {
    std::copy(b, b + 6, g_resume);
    ++g_stored;
    return true;
}
bool Fetch(uint8_t* b) {
    std::copy(g_resume, g_resume + 6, b);
    return true;
}

win::LResult Proc(win::WindowHandle w, uint32_t m, win::WParam wp, win::LParam lp) {
    return win::DefWindowProc(w, m, wp, lp);
}

// One message from the player, with its id reduced to an index. The expected lists below read as
// {index, wParam, lParam}, and many values pack two 16-bit numbers, the second shifted left by 16.
struct Posted {
    uint32_t index;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Posted&) const = default;
};

class DockedPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_temp.Path();
        // The short lengths matter: the 3-second song lets a test reach the end of a track in
        // three clock steps. Only the first song has artwork, so both kinds of artwork message
        // occur.
        std::ofstream(m_folder + "/player.txt") << "song\tOne\tAnn\tA\tRock\tC\t3\tart.png\n"
                                                   "song\tTwo\tAnn\tA\tRock\tC\t2\t-\n"
                                                   "video\t1\tFilm\t100\n";
        std::vector<uint32_t> pixels(4 * 3);
        // Each pixel gets its own value, so a wrong offset shows. Pixel 5 is 5 x 0x010203 =
        // 0x050A0F, with blue 0x0F and red 0x05.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x010203);
        ASSERT_TRUE(platform::gdi::WritePng(m_folder + "/art.png", 4, 3, pixels));
        win::RegisterClass(u"Dock test", Proc);
        m_window = win::CreateWindow(u"Dock test", u"", 0);
        m_player.SetFolder(m_folder);
        uint32_t ids[8];
        for (uint32_t i = 0; i < 8; ++i) ids[i] = kBase + i;
        IpodCallbackFunctions callbacks;
        callbacks.storeResume = Store;
        callbacks.fetchResume = Fetch;
        ASSERT_EQ(m_player.Initialize(m_window, ids, &callbacks), 0);
    }
    void TearDown() override {
        // The player is reset while the window it posts to still exists. The queue is then emptied
        // so that the next test does not read this one's messages.
        m_player.Reset();
        win::DestroyWindow(m_window);
        win::Message msg;
        while (win::PeekMessage(&msg)) {
        }
        win::UnregisterClass(u"Dock test");
    }
    // Advances the clock and collects what the player posted (its thread looks every few ms).
    std::vector<Posted> Advance(uint32_t ms, size_t expect) {
        // The fake clock jumps at once, but the player's thread notices it in real time, so the
        // loop polls up to 2000 times with 1 ms sleeps. It stops as soon as enough messages are
        // in, and may return more than expected because it empties the queue on each pass. With
        // expect 0 it does not read the queue, and messages wait for the next call.
        m_clock->Advance(ms);
        std::vector<Posted> out;
        for (int spin = 0; spin < 2000 && out.size() < expect; ++spin) {
            win::Message msg;
            while (win::PeekMessage(&msg))
                if (msg.message >= kBase && msg.message < kBase + 8)
                    out.push_back({msg.message - kBase, msg.wParam, msg.lParam});
            if (out.size() < expect) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    }
    void Connect() {
        const auto acc =
            AccInfo{u"CarNavigationSystem", u"Vantrel", u"RV410", u"3D7C40B2", 200, {}, 0x1E}.Encode();
        const auto mode = SelectedMode{}.Encode();
        ASSERT_EQ(m_player.Connect(acc.data(), mode.data()), 0);
        // The ready message is taken off the queue here, so a test that starts with Connect sees
        // only what it causes itself.
        ASSERT_EQ(Advance(DockedPlayer::kDefaultReadyDelayMs, 1), (std::vector<Posted>{{0, 3, 0}}));
    }

    // The clock and the folder are declared before the player, so they exist when it is built and
    // are destroyed after it.
    platform::os::ScopedFakeClock m_clock{100};
    TempFolder m_temp{"dock"};
    std::string m_folder;
    win::WindowHandle m_window = nullptr;
    DockedPlayer m_player;
};

TEST_F(DockedPlayerTest, ReadyComesAfterTheDelayOnTheClock) {
    // IsReady answers 0 for ready and 1 for not ready. The player is docked from the start, so
    // Present is already true before any connect.
    EXPECT_EQ(m_player.IsReady(0), 1);
    EXPECT_TRUE(m_player.Present());
    const auto acc = AccInfo{}.Encode();
    const auto mode = SelectedMode{}.Encode();
    ASSERT_EQ(m_player.Connect(acc.data(), mode.data()), 0);
    // One millisecond short of the delay, the player must still say it is not ready; the next
    // millisecond completes it.
    EXPECT_TRUE(Advance(DockedPlayer::kDefaultReadyDelayMs - 1, 0).empty());
    EXPECT_EQ(m_player.IsReady(0), 1);
    EXPECT_EQ(Advance(1, 1), (std::vector<Posted>{{0, 3, 0}}));
    EXPECT_EQ(m_player.IsReady(0), 0);
    // "ready 0": the next connect reports a player that is not ready.
    EXPECT_EQ(m_player.Command("ready 0"), "ok");
    ASSERT_EQ(m_player.Connect(acc.data(), mode.data()), 0);
    EXPECT_EQ(Advance(DockedPlayer::kDefaultReadyDelayMs, 1), (std::vector<Posted>{{0, 0, 0}}));
    EXPECT_EQ(m_player.IsReady(0), 1);
}

TEST_F(DockedPlayerTest, ModeSwitchPlayTimeAndTrackChanges) {
    Connect();
    const auto mode = SelectedMode{0, 2, 0, 0}.Encode();
    ASSERT_EQ(m_player.SelectControlMode(mode.data()), 0);
    // Message 1 carries the mode's first byte in the low half and its second in the high half: 0
    // and 2 give 0x20000. Advancing by 0 only collects what the call itself has posted.
    EXPECT_EQ(Advance(0, 1), (std::vector<Posted>{{1, 0 | 2 << 16, 0}}));

    ItemAttribute songs;
    songs.category = 7;
    const auto list = songs.Encode();
    uint16_t count = 0;
    ASSERT_EQ(m_player.GetListItemCount(list.data(), &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    // Asking for the count also posts the first letters of the list, one bit for each letter from
    // A = 0. "One" sets bit 14 and "Two" sets bit 19.
    EXPECT_EQ(Advance(0, 1), (std::vector<Posted>{{4, 1, (1 << 19) | (1 << 14)}}));  // O and T
    ASSERT_EQ(m_player.SelectListItemToPlay(list.data(), 0), 0);
    // Track 0 (music), its 4 x 3 artwork, playing.
    EXPECT_EQ(Advance(0, 3), (std::vector<Posted>{{2, 1, 0}, {3, 1, 4 | 3 << 16}, {2, 2, 1}}));
    uint8_t art[kAlbumArtBufferSize];
    ASSERT_EQ(m_player.GetAlbumArtDatas(art, sizeof art), 0);
    EXPECT_EQ(art[4 * 5 + 0], 0x0F);  // pixel 5 = 0x0F0A05: blue first
    EXPECT_EQ(art[4 * 5 + 2], 0x05);
    // Play time is packed as elapsed seconds in the low half and the track's length in the high
    // half, so 1 of 3 seconds is 1 | 3 << 16.
    EXPECT_EQ(Advance(1000, 1), (std::vector<Posted>{{2, 0, 1 | 3 << 16}}));
    EXPECT_EQ(Advance(1000, 1), (std::vector<Posted>{{2, 0, 2 | 3 << 16}}));
    // The end of the 3-second track moves to the next, which has no artwork.
    EXPECT_EQ(Advance(1000, 2), (std::vector<Posted>{{2, 1, 1}, {3, 0, 0}}));
    uint8_t info[kPlayingTrackInfoSize];
    ASSERT_EQ(m_player.GetCurrentPlayingTrackInfo(info, &count), 0);
    EXPECT_EQ(PlayingTrackInfo::Decode(info).texts[0], u"Two");
    EXPECT_EQ(PlayingTrackInfo::Decode(info).index, 1);
    EXPECT_EQ(count, 2);
    // Command 1 pauses a playing track, which is reported as play state 2.
    EXPECT_EQ(m_player.DoPlayerControl(1), 0);
    EXPECT_EQ(Advance(0, 1), (std::vector<Posted>{{2, 2, 2}}));
}

TEST_F(DockedPlayerTest, VideoPlaysAsMediaOneAndSeeksChangeThePlayState) {
    Connect();
    ItemAttribute videos;
    // Category 8 at level 1 lists the videos of one kind, and index[0] = 1 chooses the kind that
    // player.txt gives to "Film".
    videos.category = 8;
    videos.level = 1;
    videos.index[0] = 1;
    const auto list = videos.Encode();
    ASSERT_EQ(m_player.SelectListItemToPlay(list.data(), 0), 0);
    // Track 0 of the list as video (media 1 in the high half), no artwork, playing.
    EXPECT_EQ(Advance(0, 3), (std::vector<Posted>{{2, 1, 0 | 1 << 16}, {3, 0, 0}, {2, 2, 1}}));
    EXPECT_EQ(Advance(1000, 1), (std::vector<Posted>{{2, 0, 1 | 100 << 16}}));
    struct Step {
        uint8_t command;
        int answer;
        std::vector<Posted> posted;
    };
    // The order matters, because each step starts from the play state the one before left. The
    // states are 1 playing, 2 paused, 3 fast forward and 4 rewind. Command 7 ends a seek and
    // returns to playing, even when the rewind began from pause; with no seek running it is
    // accepted and posts nothing.
    const Step steps[] = {
        {7, 0, {}},           // no seek to end
        {5, 0, {{2, 2, 3}}},  // fast forward
        {7, 0, {{2, 2, 1}}},  // its end plays on
        {1, 0, {{2, 2, 2}}},  // pause
        {6, 0, {{2, 2, 4}}},  // rewind from pause
        {7, 0, {{2, 2, 1}}},
        {8, 1, {}},  // no such command
    };
    for (const Step& step : steps) {
        EXPECT_EQ(m_player.DoPlayerControl(step.command), step.answer) << int{step.command};
        EXPECT_EQ(Advance(0, step.posted.size()), step.posted) << int{step.command};
    }
    // The journal writes a selection as category, level and position, so the film above appears as
    // "play 8 1 0".
    const std::string journal = m_player.Command("journal");
    for (const char* entry : {"play 8 1 0", "control 5", "control 6", "control 7"})
        EXPECT_NE(journal.find(entry), std::string::npos) << entry << " in " << journal;
}

TEST_F(DockedPlayerTest, ControlLevers) {
    Connect();
    EXPECT_EQ(m_player.Command("refuse GetListItemCount"), "ok");
    ItemAttribute songs;
    songs.category = 7;
    const auto list = songs.Encode();
    uint16_t count = 0;
    EXPECT_EQ(m_player.GetListItemCount(list.data(), &count, nullptr), 1);
    EXPECT_EQ(m_player.Command("accept GetListItemCount"), "ok");
    EXPECT_EQ(m_player.GetListItemCount(list.data(), &count, nullptr), 0);
    // Takes the letters message of the accepted count off the queue, so that the tag message is
    // alone in the next list.
    Advance(0, 1);
    EXPECT_EQ(m_player.Command("tag 3 1 77"), "ok");
    // The tag lever posts message 7 with its first two numbers packed into wParam and the third as
    // lParam.
    EXPECT_EQ(Advance(0, 1), (std::vector<Posted>{{7, 3 | 1 << 16, 77}}));
    ASSERT_EQ(m_player.SelectListItemToPlay(list.data(), 0), 0);
    // Removes the three messages that starting song 0 posts: track, artwork and play state.
    Advance(0, 3);
    // Lever-sized artwork, including sizes the library's buffer cannot hold.
    EXPECT_EQ(m_player.Command("artwork-size 0 240"), "ok");
    // A new artwork size announces the current track again and then the size, with the width in
    // the low half and the height in the high half. A width of 0 is passed on as it is.
    EXPECT_EQ(Advance(0, 2), (std::vector<Posted>{{2, 1, 0}, {3, 1, 240 << 16}}));
    EXPECT_EQ(m_player.Command("artwork-size 1000 1000"), "ok");
    EXPECT_EQ(Advance(0, 2), (std::vector<Posted>{{2, 1, 0}, {3, 1, 1000 | 1000 << 16}}));
    uint8_t art[kAlbumArtBufferSize];
    // At 4 bytes a pixel this picture would need 4000000 bytes. The size is still announced, but
    // fetching the pixels is refused.
    EXPECT_EQ(m_player.GetAlbumArtDatas(art, sizeof art), 1);
    EXPECT_EQ(m_player.Command("volume"), "error unknown command");
    EXPECT_EQ(m_player.Command("ready x"), "error unknown command");
    EXPECT_EQ(m_player.Command(""), "error empty line");
    const std::string journal = m_player.Command("journal");
    // The refused call and the accepted one are both in the journal, side by side.
    EXPECT_NE(journal.find("GetListItemCount GetListItemCount"), std::string::npos) << journal;
    EXPECT_NE(journal.find("play 7 0 0"), std::string::npos) << journal;
}

TEST_F(DockedPlayerTest, UndockStoresTheResumeBytesAndDockFetchesThem) {
    Connect();
    ItemAttribute songs;
    songs.category = 7;
    const auto list = songs.Encode();
    ASSERT_EQ(m_player.SelectListItemToPlay(list.data(), 1), 0);
    // Four messages are due: track, artwork and play state from the start of song 1, then the play
    // time after one second. Waiting for all of them makes sure the player has seen the second
    // before it is undocked.
    Advance(1000, 4);
    // Cleared just before the command, so the count shows that undocking stores the resume bytes
    // exactly once.
    g_stored = 0;
    EXPECT_EQ(m_player.Command("undock"), "ok");
    EXPECT_EQ(g_stored, 1);
    EXPECT_EQ(g_resume[0], 1);  // the track
    EXPECT_EQ(g_resume[2], 1);  // a second in
    EXPECT_FALSE(m_player.Present());
    EXPECT_EQ(Advance(0, 1), (std::vector<Posted>{{6, 0, 0}}));
    const auto acc = AccInfo{}.Encode();
    const auto mode = SelectedMode{}.Encode();
    // With the player undocked, a connect is refused with 1.
    EXPECT_EQ(m_player.Connect(acc.data(), mode.data()), 1);
    const std::string status = m_player.Command("status");
    // rfind from position 0 tests only the beginning of the text, so the status may carry more
    // fields after these two.
    EXPECT_EQ(status.rfind("ok docked=0 connected=0", 0), 0u) << status;
    EXPECT_EQ(m_player.Command("dock"), "ok");
    EXPECT_TRUE(m_player.Present());
}

TEST_F(DockedPlayerTest, ARefusedDescriptionIsNamedByTheDockCommand) {
    // The description is replaced after the player was initialised, so the dock command must read
    // the file again to find the bad line.
    std::ofstream(m_folder + "/player.txt") << "song\tbad\n";
    EXPECT_EQ(m_player.Command("dock"), "error line 1: a song has 7 fields");
}

TEST(PngReaderTest, DecodesToBlueGreenRedAndRefusesTooManyPixels) {
    TempFolder temp("png");
    const std::string path = temp.Path() + "/p.png";
    ASSERT_TRUE(platform::gdi::WritePng(path, 2, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC}));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::gdi::PngPicture p;
    // The limit counts pixels: 2 x 2 = 4 just fits, and the same file is refused below with a
    // limit of 3.
    ASSERT_TRUE(platform::gdi::DecodePng32(bytes, 4, &p));
    EXPECT_EQ(p.width, 2u);
    // Each pixel takes four bytes in the order blue, green, red, alpha, so 0x112233 starts with
    // 0x33. Byte 12 is the blue of the fourth pixel, 0xCC. The alpha byte is 0xFF.
    EXPECT_EQ(p.pixels[0], 0x33);
    EXPECT_EQ(p.pixels[2], 0x11);
    EXPECT_EQ(p.pixels[3], 0xFF);
    EXPECT_EQ(p.pixels[12], 0xCC);
    EXPECT_FALSE(platform::gdi::DecodePng32(bytes, 3, &p));
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    EXPECT_FALSE(platform::gdi::DecodePng32(cut, 4, &p));
    EXPECT_FALSE(platform::gdi::DecodePng32({}, 4, &p));
}

}  // namespace

namespace {

TEST(DockControlChannelTest, TheSocketIsThisUsersOnlyAndAnswersEachLine) {
    TempFolder temp("dock-sock");
    const std::string path = temp.Path() + "/dock.sock";
    std::string error;
    ASSERT_TRUE(platform::docking::DockControlChannel::Start(path, &error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // copy adds no terminator. The address was zeroed above and at most its size less one is
    // copied, so a zero byte always follows the path.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    // Both lines go out in one write, so the channel has to split them itself and answer each one.
    const std::string lines = "journal\nnonsense\n";
    ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    std::string got;
    char buffer[4096];
    // A stream may deliver the answers in pieces, so the test reads until it has two line ends and
    // fails if the connection closes first.
    while (std::count(got.begin(), got.end(), '\n') < 2) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got.substr(0, 2), "ok");
    EXPECT_NE(got.find("\nerror unknown command\n"), std::string::npos) << got;
    close(fd);
    platform::docking::DockControlChannel::Stop();
}

}  // namespace
