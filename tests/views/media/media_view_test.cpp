// The media view against a fake layer and a recording host: start, notifications, media keys, the
// unit's keys, the card's removal, volume and the checks on what the layout hands in.
#include "views/media/media_view.h"

#include <gtest/gtest.h>

#include "app/ui/key_globals.h"
#include "protocol/mcu/protocol.h"
#include "tests/views/media/fake_media_view.h"

namespace {

// The card's bit in deviceStatus. It is separate from kMpuStorageCard in mpuStatus, and SetUp sets
// both so that each test starts with a card present.
constexpr uint32_t kCardBit = 1u << 18;

class MediaViewTest : public ::testing::Test {
protected:
    // The two key globals outlive a fixture, so values left by an earlier key test would otherwise
    // leak into the next one.
    void SetUp() override {
        g_KeyRepeatCount = 0;
        g_byKeySource = 0;
        host.status.mpuStatus = kMpuStorageCard;
        host.status.deviceStatus = kCardBit;
    }
    // Media control started, the folder read, the auto-play run: an audio file plays.
    void PlayAudio() {
        layer.files = {u"one.mp3", u"two.mp3"};
        view.ViewEnter();
        view.OnMediaNotify(0, 0);
        // Twenty calls make up the two seconds before auto-play, which puts one UpdateView at 100
        // ms.
        for (int i = 0; i < 20; ++i) view.UpdateView();
        view.OnMediaNotify(10, 0);
        view.OnMediaNotify(1, 2);
        // Start-up traffic is dropped so that tests compare only what their own steps cause. The
        // view keeps its playing state.
        host.messages.clear();
        host.beeps.clear();
        layer.commands.clear();
    }
    // The brake bit goes in before the video notification, so the view has both when the video
    // opens. Layer commands are cleared inside PlayAudio, messages and icons again here.
    void PlayParkedVideo() {
        host.status.deviceStatus |= kDevParkingBrake;
        PlayAudio();
        view.OnMediaNotify(10, 0x10001);
        host.messages.clear();
        host.icons.clear();
    }

    // Declaration order matters: the view takes the addresses of both fakes, so they are built
    // before it and destroyed after it.
    FakeMediaLayer layer;
    FakeMediaViewHost host;
    MediaView view{&layer, &host};
};

TEST_F(MediaViewTest, StartingMediaControlReadsTheLibraryAndAppliesTheVolume) {
    host.status.volume = 20;
    host.status.module = 2;
    host.status.area = 4;
    // files stays empty, so a total of 7 can come only from the separate kind 1 count. The play
    // index counts from 0 and the view reports it from 1, hence 2 becomes 3 below.
    layer.playListCount = 7;
    layer.playIndex = 2;
    view.ViewEnter();
    EXPECT_EQ(layer.starts, 1);
    EXPECT_EQ(layer.lastMachineMode, 1);
    EXPECT_EQ(layer.lastRoot, u"\\SDMMC\\");
    EXPECT_EQ(view.GetTotalFiles(), 7);
    EXPECT_EQ(view.GetCurrentFileIndex(), 3);
    EXPECT_EQ(host.Of(kMediaMsgState), (std::vector<MediaCall>{{5400, 0, 0}}));
    EXPECT_EQ(layer.commands, (std::vector<MediaCall>{{9, 7452, 0}}));
    // Without the card nothing starts.
    MediaView other{&layer, &host};
    // This view shares the fixture's layer, so a starts count that stays at 1 proves the second
    // view did not start anything.
    host.status.mpuStatus = 0;
    other.ViewEnter();
    EXPECT_EQ(layer.starts, 1);
}

TEST_F(MediaViewTest, AnAudioFolderPlaysAfterTwoSecondsAndAFileErrorSkipsAfterOneAndAHalf) {
    layer.files = {u"one.mp3"};
    view.ViewEnter();
    view.OnMediaNotify(0, 0);
    // Checks both sides of the limit: after 19 updates the view is still idle, and the 20th starts
    // playing.
    for (int i = 0; i < 19; ++i) view.UpdateView();
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaIdle);
    view.UpdateView();
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaAudio);
    EXPECT_EQ(host.mediaState, kMediaAudio);
    EXPECT_EQ(host.messages.back(), (MediaCall{5400, 5, 0}));
    EXPECT_EQ(layer.commands.back(), (MediaCall{1, 0, 0}));

    layer.commands.clear();
    // The error is shown at once, but the skip waits: 14 updates send no command, and the 15th, at
    // 1.5 s, sends command 4 for the next file.
    view.OnMediaNotify(6, 2);
    EXPECT_EQ(host.messages.back(), (MediaCall{5410, 14, 0}));
    for (int i = 0; i < 14; ++i) view.UpdateView();
    EXPECT_TRUE(layer.commands.empty());
    view.UpdateView();
    EXPECT_EQ(layer.commands, (std::vector<MediaCall>{{4, 0, 0}}));
}

TEST_F(MediaViewTest, AFolderWithoutAudioIsNothingPlayable) {
    // The layer's file list is empty, so HasAudioFiles answers false and the view reports state 4
    // as soon as the folder has been read, without waiting for UpdateView.
    view.ViewEnter();
    view.OnMediaNotify(0, 0);
    EXPECT_EQ(host.messages.back(), (MediaCall{5400, 4, 10}));
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaNoMedium);
}

TEST_F(MediaViewTest, PlayTimeReportsFollowTheDurationAndTheOneAheadRule) {
    struct Case {
        uint32_t seconds;
        uint32_t duration;
        bool afterResume;
        MediaCall shown;
    };
    const Case cases[] = {
        {10, 0, false, {5404, 10, 202}},  // no duration: 202 s
        {10, 0, true, {5404, 11, 202}},   // one second ahead after 14
        {30, 30, true, {5404, 30, 30}},   // never past the total
        {5, 60, false, {5404, 5, 60}},
    };
    // All cases run on the same view, so each one begins with PlayAudio, which also clears the
    // messages that the size check counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        PlayAudio();
        layer.duration = c.duration;
        if (c.afterResume) {
            // The seek turns time reports off until notification 14. The first report after that
            // is one second ahead, so 10 shows as 11, but 30 of 30 stays at 30 because 31 would
            // pass the total.
            view.MediaKey(17, 3);
            view.OnMediaNotify(3, c.seconds);  // reports are off after a seek
            EXPECT_TRUE(host.Of(kMediaMsgTime).empty());
            view.OnMediaNotify(14, 0);
        }
        view.OnMediaNotify(3, c.seconds);
        ASSERT_EQ(host.Of(kMediaMsgTime).size(), 1u);
        EXPECT_EQ(host.Of(kMediaMsgTime)[0], c.shown);
        // The extra second applies once: the same input of 10 now gives 10.
        view.OnMediaNotify(3, c.seconds);  // the next report is as given
        EXPECT_EQ(host.Of(kMediaMsgTime)[1].a, c.seconds);
    }
}

// Some parameters pack two 16-bit halves. For code 2, 9 | (3 << 16) gives {5403, 4, 9}: the high
// half is an index from 0, shown as 4, and the low half passes through. For code 11 the low half
// is the direction (1 or 2, 0 for none) and the high half the speed. 0xFFFFFFFF in the expected
// messages is -1 as unsigned.
TEST_F(MediaViewTest, NotificationsBecomeLayoutMessagesOrIconsOverAParkedVideo) {
    struct Case {
        uint32_t code;
        uint32_t param;
        std::vector<MediaCall> audio;  // messages while an audio file plays
        std::vector<uint32_t> icons;   // icons over a parked video
    };
    const Case cases[] = {
        {1, 1, {{5405, 1, 0}}, {18}},
        {2, 9 | (3u << 16), {{5403, 4, 9}}, {}},
        {8, 1, {{5410, 7, 0}, {5406, 1, 2}}, {15}},
        {8, 0, {{5406, 0, 2}, {5410, 8, 0}}, {16}},
        {11, 1 | (2u << 16), {{5405, 1, 1}, {5410, 3, 2}}, {23}},
        {11, 2 | (4u << 16), {{5405, 1, 1}, {5410, 4, 4}}, {29}},
        {11, 0, {{5405, 1, 1}, {5405, 2, 0}, {5410, 3, 0xFFFFFFFFu}}, {17}},
        {12, 2, {{5406, 2, 0}}, {11}},
        {13, 1, {{5406, 1, 1}}, {13}},
        {4, 1, {}, {}},
        {5, 1, {}, {}},
        {9, 1, {}, {}},
        {15, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.param);
        {
            // The inner block runs the case over audio with its own fakes; its scope ends before
            // the video run declares new ones, so neither run sees the other's records.
            FakeMediaLayer l;
            FakeMediaViewHost h;
            // The copied status carries the card bits from SetUp. Without them ViewEnter would not
            // start media control.
            h.status = host.status;
            MediaView v{&l, &h};
            l.files = {u"a.mp3"};
            v.ViewEnter();
            v.OnMediaNotify(0, 0);
            for (int i = 0; i < 20; ++i) v.UpdateView();
            v.OnMediaNotify(10, 0);
            h.messages.clear();
            v.OnMediaNotify(c.code, c.param);
            EXPECT_EQ(h.messages, c.audio);
            EXPECT_TRUE(h.icons.empty());
        }
        FakeMediaLayer l;
        FakeMediaViewHost h;
        h.status = host.status;
        h.status.deviceStatus |= kDevParkingBrake;
        MediaView v{&l, &h};
        l.files = {u"a.mp3"};
        v.ViewEnter();
        // 0x10001 opens the video directly, with no folder read and no auto-play wait.
        v.OnMediaNotify(10, 0x10001);
        h.messages.clear();
        v.OnMediaNotify(c.code, c.param);
        EXPECT_EQ(h.icons, c.icons);
        // For the other codes the icon takes the place of the 5405 message, so none may reach the
        // layout over the video.
        if (c.code != 8 && c.code != 13) {
            for (const MediaCall& m : h.messages) EXPECT_NE(m.id, 5405u);
        }
    }
}

TEST_F(MediaViewTest, AVideoNotificationOpensTheVideoScreenOnce) {
    layer.files = {u"clip.avi"};
    layer.video = 1;
    view.ViewEnter();
    view.OnMediaNotify(0, 0);
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaList);
    EXPECT_EQ(view.GetMediaType(), 2);
    // Two video notifications arrive in a row, differing in the low half. The video screen opens
    // on them once, so the state messages stay at two in total.
    view.OnMediaNotify(10, 0x10000);
    view.OnMediaNotify(10, 0x10001);
    EXPECT_EQ(host.Of(kMediaMsgState).back(), (MediaCall{5400, 3, 2}));
    EXPECT_EQ(host.Of(kMediaMsgState).size(), 2u);  // 5400 (0, 0) at the start, then (3, 2)
    EXPECT_TRUE(view.IsVideoShown());
    EXPECT_TRUE(view.IsVideoFile());
}

TEST_F(MediaViewTest, MediaKeysAsATable) {
    struct Case {
        uint8_t key;
        uint32_t value;
        uint8_t playState;
        bool tel;
        std::vector<MediaCall> commands;
        std::vector<MediaCall> messages;
    };
    // List positions count folders first, then files. With folders A and B and two files, position
    // 1 enters folder B, position 3 is file 3 - 2 = 1, and position 9 lies past the four entries.
    // A seek to 40 fits the 120 second duration; 400 does not and sends no command.
    const Case cases[] = {
        {0, 0, 2, false, {{2, 0, 0}}, {}},
        {1, 0, 1, false, {{1, 0, 0}}, {}},
        {1, 0, 0, true, {}, {}},  // nothing starts sound over the telephone
        {2, 0, 2, false, {{5, 0, 0}}, {{5410, 10, 0}}},
        {3, 0, 2, false, {{4, 0, 0}}, {{5410, 9, 0}}},
        {3, 0, 2, true, {}, {}},
        {4, 0, 2, false, {{13, 1, 2}}, {}},
        {5, 0, 2, false, {{13, 2, 2}}, {}},
        {6, 0, 2, false, {{3, 0, 0}}, {}},
        {7, 0, 2, false, {{11, 1, 0}}, {}},
        {9, 0, 2, false, {}, {{5410, 5, 0}}},
        {13, 1, 2, false, {}, {}},           // a sub-folder: entered
        {13, 3, 2, false, {{6, 1, 0}}, {}},  // position 3 is the second file
        {13, 9, 2, false, {}, {}},           // past the folder's entries
        {17, 40, 2, false, {{7, 40, 0}}, {}},
        {17, 400, 2, false, {}, {}},  // past the end of the file
        {8, 0, 2, false, {}, {}},
        {15, 0, 2, false, {}, {}},
        {16, 0, 2, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " " << c.value);
        FakeMediaLayer l;
        FakeMediaViewHost h;
        h.status.telAudio = c.tel;
        l.dirs = {u"A", u"B"};
        l.files = {u"x.mp3", u"y.mp3"};
        l.duration = 120;
        MediaView v{&l, &h};
        // The view learns the play state from this notification; the layer's own playState stays 0
        // in every case.
        v.OnMediaNotify(1, c.playState);
        h.messages.clear();
        v.MediaKey(c.key, c.value);
        EXPECT_EQ(l.commands, c.commands);
        EXPECT_EQ(h.messages, c.messages);
        // One beep of kind 0 is expected in every case, even when the key is refused or does
        // nothing.
        EXPECT_EQ(h.beeps, (std::vector<uint8_t>{0}));
        if (c.key == 13 && c.value == 1) {
            EXPECT_EQ(l.entered, (std::vector<uint32_t>{1}));
        }
    }
}

TEST_F(MediaViewTest, RepeatStepsRoundAndRandomToggles) {
    // Indexed by the mode before the key: 0 goes to 1 with event 11, 1 to 2 with event 12, and 2
    // wraps to 0 with event 13.
    const uint32_t events[] = {11, 12, 13};
    for (int from = 0; from < 3; ++from) {
        layer.repeat = from;
        host.messages.clear();
        view.MediaKey(10, 0);
        EXPECT_EQ(layer.repeat, (from + 1) % 3);
        EXPECT_EQ(host.messages, (std::vector<MediaCall>{{5410, events[from], 0}}));
    }
    // Random starts switched on here, so the key turns it off with event 6; the key table covers
    // the other direction, event 5.
    layer.random = 1;
    host.messages.clear();
    view.MediaKey(9, 0);
    EXPECT_EQ(layer.random, 0);
    EXPECT_EQ(host.messages, (std::vector<MediaCall>{{5410, 6, 0}}));
}

TEST_F(MediaViewTest, AudioWindsAtSpeedTwoThenPlaysOn) {
    PlayAudio();
    view.MediaKey(4, 0);
    EXPECT_EQ(layer.commands.back(), (MediaCall{13, 1, 2}));
    // The fake layer does not report that winding began, so the test sends it: direction 1 at
    // speed 2. Speed 2 is the only step for audio, so the next press of the same key sends play.
    view.OnMediaNotify(11, 1 | (2u << 16));
    view.MediaKey(4, 0);
    EXPECT_EQ(layer.commands.back(), (MediaCall{1, 0, 0}));
    // Changing direction starts again at the first allowed speed.
    view.MediaKey(5, 0);
    EXPECT_EQ(layer.commands.back(), (MediaCall{13, 2, 2}));
}

TEST_F(MediaViewTest, VideoWindsThroughSpeedsTwoToFour) {
    PlayParkedVideo();
    const uint32_t expected[] = {2, 3, 4};
    // Each press steps up from the speed last reported, so the notification must follow every
    // command. Once speed 4 is reported, the next press returns to normal play. The ASSERT stops
    // at the first wrong step, since later ones build on it.
    for (uint32_t speed : expected) {
        view.MediaKey(4, 0);
        ASSERT_EQ(layer.commands.back(), (MediaCall{13, 1, speed}));
        view.OnMediaNotify(11, 1 | (speed << 16));
    }
    view.MediaKey(4, 0);
    EXPECT_EQ(layer.commands.back(), (MediaCall{1, 0, 0}));
}

TEST_F(MediaViewTest, ThePlayingFilesListPositionIsKnownOnlyInItsFolder) {
    layer.dirs = {u"A", u"B"};
    // The layer's play index is relative to the open folder. 65535 gives -2, meaning not in this
    // folder; index 1 behind two sub-folders gives 1 + 2 = 3.
    layer.playIndex = 65535;
    EXPECT_EQ(view.CurPlayNo(1), -2);
    EXPECT_FALSE(view.IsThePlayingFolder());
    layer.playIndex = 1;
    EXPECT_EQ(view.CurPlayNo(1), 3);
    // With argument 0 the number comes from the notification instead: high half 4, counted from 1,
    // is 5.
    view.OnMediaNotify(2, 5 | (4u << 16));
    EXPECT_EQ(view.CurPlayNo(0), 5);
}

TEST_F(MediaViewTest, RemovingTheCardEndsMediaControlOnceWhicheverScreenIsShown) {
    // Screen 2 is the media view's own and gets the removal message; with screen 5 in front the
    // state still changes but no message is sent.
    for (uint8_t screen : {uint8_t(2), uint8_t(5)}) {
        SCOPED_TRACE(int(screen));
        FakeMediaLayer l;
        FakeMediaViewHost h;
        h.status = host.status;
        h.viewId = screen;
        MediaView v{&l, &h};
        l.files = {u"a.mp3"};
        v.ViewEnter();
        // This poll runs with the card still present, so the removal appears as a change between
        // two polls.
        v.PollData();
        h.status.deviceStatus &= ~kCardBit;
        h.messages.clear();
        l.commands.clear();
        // The second poll after the removal must add nothing: one stop command and one Exit(1) are
        // expected in total.
        v.PollData();
        v.PollData();
        EXPECT_EQ(v.GetMediaUIStatus(), kMediaNoMedium);
        EXPECT_EQ(h.mediaState, kMediaNoMedium);
        EXPECT_EQ(l.exits, (std::vector<int>{1}));
        EXPECT_EQ(l.commands, (std::vector<MediaCall>{{3, 0, 0}}));
        const std::vector<MediaCall> removal =
            screen == 2 ? std::vector<MediaCall>{{5400, 4, 3}} : std::vector<MediaCall>{};
        EXPECT_EQ(h.Of(kMediaMsgState), removal);
        // The card comes back while SD is the source: media control starts again.
        h.status.deviceStatus |= kCardBit;
        v.OnMediaCallback(6, 0);
        EXPECT_EQ(l.starts, 2);
        EXPECT_EQ(h.Of(kMediaMsgState).back(), (MediaCall{5400, 0, 0}));
    }
}

// Over a parked video the unit's keys act on the player directly; otherwise many go to the layout
// as message 5407. Origin and repeat count also choose the path: from origin 3, key 20 held while
// the video is not parked goes out as 22 with value 6, and its release after repeats as 22 with
// value 7. Key 21 released with no repeats keeps its own number and value 2.
TEST_F(MediaViewTest, UnitKeysAsATable) {
    struct Case {
        KeyCode key;
        KeyState state;
        uint8_t origin;
        uint16_t repeat;
        bool video;
        bool parked;
        std::vector<MediaCall> commands;
        std::vector<MediaCall> messages;
    };
    const Case cases[] = {
        {17, kKeyPress, 0, 0, false, false, {}, {{5407, 17, 1}}},
        {17, kKeyRelease, 0, 0, true, true, {{2, 0, 0}}, {}},  // a short release on a parked video
        {17, kKeyHeldOneSecond, 0, 0, true, true, {{3, 0, 0}}, {}},
        {17, kKeyRelease, 0, 3, true, false, {{3, 0, 0}}, {}},  // released after a long hold
        {19, kKeyRelease, 0, 0, false, false, {{3, 0, 0}}, {}},
        {20, kKeyRelease, 1, 0, false, false, {}, {{5407, 20, 2}}},
        {20, kKeyRelease, 1, 0, true, true, {{4, 0, 0}}, {{5410, 9, 0}}},
        {21, kKeyHeldOneSecond, 3, 6, true, true, {{13, 2, 2}}, {}},
        {20, kKeyHeldOneSecond, 3, 6, true, false, {}, {{5407, 22, 6}}},
        {20, kKeyRelease, 3, 4, true, false, {}, {{5407, 22, 7}}},
        {21, kKeyHeldTwoSeconds, 3, 4, false, false, {}, {{5407, 23, 6}}},
        {21, kKeyRelease, 3, 0, false, false, {}, {{5407, 21, 2}}},
        {21, kKeyRelease, 0, 0, false, false, {{5, 0, 0}}, {{5410, 10, 0}}},
        {22, kKeyRelease, 0, 0, true, true, {{13, 1, 2}}, {}},
        {23, kKeyRelease, 0, 0, false, false, {}, {{5407, 23, 8}}},
        {27, kKeyRelease, 0, 0, true, true, {}, {{5410, 11, 0}}},
        {29, kKeyRelease, 0, 0, true, true, {}, {}},
        {29, kKeyRelease, 0, 0, false, false, {}, {{5407, 29, 2}}},
        {40, kKeyPress, 0, 0, false, false, {}, {{5407, 40, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.key) << " state " << int(c.state) << " origin " << int(c.origin));
        FakeMediaLayer l;
        FakeMediaViewHost h;
        h.status = host.status;
        if (c.parked) h.status.deviceStatus |= kDevParkingBrake;
        MediaView v{&l, &h};
        v.OnMediaNotify(1, 2);
        if (c.video) v.OnMediaNotify(10, 0x10001);
        h.messages.clear();
        // KeyHandle takes only key and state; origin and repeat count reach it through these
        // globals, so they must be set before the call.
        g_byKeySource = c.origin;
        g_KeyRepeatCount = c.repeat;
        v.KeyHandle(c.key, c.state);
        EXPECT_EQ(l.commands, c.commands);
        EXPECT_EQ(h.messages, c.messages);
    }
}

TEST_F(MediaViewTest, LayoutValuesOutsideTheirRangeAreRefused) {
    layer.files = {u"a.mp3"};
    EXPECT_EQ(view.Id3(0), u"Title");
    // The fake answers field 3 with its marker text, so an empty result shows that the view
    // refused the field itself.
    EXPECT_EQ(view.Id3(3), u"");
    EXPECT_EQ(view.NameAt(5), u"");
    // The extension is cut off for display: a.mp3 becomes a.
    EXPECT_EQ(view.NameAt(0), u"a");
    // The folder has one file and no sub-folders, so position 0 is the only valid one and 1 is
    // just past the end.
    view.Select(1);
    EXPECT_TRUE(layer.commands.empty());
    view.Select(0);
    EXPECT_EQ(layer.commands, (std::vector<MediaCall>{{6, 0, 0}}));
    // Key 14 takes only the view's own states.
    view.MediaKey(14, 2);
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaIdle);
    EXPECT_TRUE(host.Of(kMediaMsgState).empty());
    view.MediaKey(14, 5);
    EXPECT_EQ(view.GetMediaUIStatus(), kMediaAudio);
    EXPECT_EQ(host.Of(kMediaMsgState), (std::vector<MediaCall>{{5400, 5, 0}}));
    // Counted over the whole test, not for the last key alone.
    EXPECT_EQ(layer.playFolders, 2);
}

TEST_F(MediaViewTest, VolumeFromTheTableWithNothingPastForty) {
    // 40 is the top step. 41 must send no command at all, with or without fading, rather than be
    // cut down to 40.
    host.status.volume = 41;
    view.ApplyVolume();
    view.ApplyVolumeFaded(41, 0);
    EXPECT_TRUE(layer.commands.empty());
    // The fade is taken off the table value: step 20 gives 7452 - 784 = 6668. At step 1 a fade of
    // 100 would go below zero and must stop at 0 instead of wrapping round as unsigned.
    view.ApplyVolumeFaded(20, 8);
    view.ApplyVolumeFaded(1, 100);
    host.status.volume = 40;
    view.ApplyVolume();
    EXPECT_EQ(layer.commands, (std::vector<MediaCall>{{9, 7452 - 784, 0}, {9, 0, 0}, {9, 10000, 0}}));
    EXPECT_EQ(MediaVolumeValue(27), 8726u);
}

TEST_F(MediaViewTest, CallbacksAndTheOverlayQuestion) {
    view.KeyHandle(1, kKeyRelease);
    EXPECT_FALSE(view.IsMediaExitDone());
    // The exit counts as done only when callback 17 reports it, not when the key is handled.
    view.OnMediaCallback(17, 1);
    EXPECT_TRUE(view.IsMediaExitDone());
    EXPECT_EQ(view.OnOverlayAsked(), 0);  // the brake is released
    host.status.deviceStatus |= kDevParkingBrake;
    EXPECT_EQ(view.OnOverlayAsked(), 1);
    // Only the accepted question releases the overlay; the refusal before it left no entry in this
    // list.
    EXPECT_EQ(host.overlayReleases, (std::vector<BOOL>{1}));
    // Navigation in front refuses the overlay even with the brake on.
    host.naviInFront = 1;
    EXPECT_EQ(view.OnOverlayAsked(), 0);
}

TEST_F(MediaViewTest, LifeCycleSetsTheViewWideState) {
    host.prevDefaultView = 5;
    view.OpenView();
    EXPECT_TRUE(host.viewOpen);
    // rfind with position 0 can match only at the very start, so this compares a prefix and leaves
    // the rest of the log line open.
    EXPECT_EQ(host.log.front().rfind("MeidaView::OpenView, ->CurViewID =  5, m_nMediaUIStatus = 0", 0), 0u);
    // With the status cleared, opening the view again reports the missing card, the same {5400, 4,
    // 3} as a removal.
    host.status.mpuStatus = 0;
    view.OpenView();
    EXPECT_EQ(host.messages.back(), (MediaCall{5400, 4, 3}));
    view.ViewExit();
    EXPECT_FALSE(host.viewOpen);
    EXPECT_EQ(host.mediaState, kMediaIdle);
    // Leaving the view calls Exit with 0, whereas removing the card calls it with 1.
    EXPECT_EQ(layer.exits, (std::vector<int>{0}));
    EXPECT_EQ(host.overlayReleases, (std::vector<BOOL>{0}));
    // No video has played here, so these are the texts shown without data: a zero time for 14, a
    // dash for 3, and an empty string for 18.
    EXPECT_EQ(view.GetVideoInfoText(14), u"0:00:00");
    EXPECT_EQ(view.GetVideoInfoText(3), u"-");
    EXPECT_EQ(view.GetVideoInfoText(18), u"");
}

}  // namespace
