// The script object "MpegView": every method's argument count, the information texts, the format
// names, the ID3 title of a track, the go-to requests and the layout's keys, called as the engine
// calls them.
#include <map>
#include <string>

#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "tests/views/disc/fake_sleep_clock.h"
#include "tests/views/disc/mpeg_view_fixture.h"
#include "views/video/video_window.h"

namespace {

using Msgs = std::vector<DiscMessage>;

ScriptValue Int(int32_t v) {
    return ScriptValue::Integer(v);
}

// Every method and its number of arguments.
const std::map<std::u16string, uint32_t> kArgumentCounts = {
    {u"GetCurFolderName", 0},
    {u"GetMediaNameAt", 1},
    {u"GetMediaTypeAt", 1},
    {u"GetMediaTotalNum", 0},
    {u"GetMediaFocus", 0},
    {u"GetMediaPlayTime", 0},
    {u"GetMediaID3", 1},
    {u"GetMediaPlayMode", 0},
    {u"GetMediaPlayState", 0},
    {u"GetMediaPlay", 0},
    {u"GetMediaFolder", 0},
    {u"GotoPlayTime", 2},
    {u"GetCurPlayingFolderNo", 0},
    {u"SetMediaType", 1},
    {u"SetMediaScroll", 2},
    {u"SetMediaFocus", 1},
    {u"FiveNoOperate", 0},
    {u"SetMediaSelect", 1},
    {u"SetMediaKey", 2},
    {u"MediaUIKeyAction", 2},
    {u"GetBorderUponFolderName", 1},
    {u"GetBorderUponFileName", 1},
    {u"EnterMediaPreviewMode", 0},
    {u"QuitMediaPreviewMode", 1},
    {u"GetMediaPreviewAttribute", 0},
    {u"SetMediaPreviewDirection", 1},
    {u"GetMediaType", 0},
    {u"MediaGetCurViewID", 0},
    {u"MediaMPEGStop", 0},
    {u"GetCurPlayingFileNo", 0},
    {u"GetMediaPreviewFolderIdx", 0},
    {u"GetMediaUIState", 0},
    {u"GetMediaVideoInfo", 1},
    {u"GetMediaMenuState", 0},
    {u"GetMediaListPlayTpye", 0},
    {u"GetMediaParkingState", 0},
    {u"SetMediaVideoRootMenu", 0},
    {u"MediaGotoChapter", 2},
    {u"MediaGotoTrack", 2},
    {u"MediaGetCurFileTitle", 0},
    {u"MediaProcessBarKeyState", 1},
    {u"SetMpegVideoFlag", 2},
    {u"MediaPasswordSubmit", 1},
    {u"MediaExistAudioOrVideo", 1},
    {u"MediaEraseVideoOSD", 0},
    {u"MediaGetRegionError", 0},
    {u"MediaGetMpegErrorStatus", 0},
    {u"MediaSaveDiscRotate", 1},
    {u"MediaGetDiscRotate", 0},
};

// The script methods find the disc view through g_pUI and not through the fixture, so these tests
// work on the view that the UI manager owns. Use UiView() here: SetUp releases the fixture's own
// m_view.
class MpegViewScriptTest : public MpegViewFixture {
protected:
    void SetUp() override {
        MpegViewFixture::SetUp();
        m_view.reset();  // the UI manager makes the view the script methods reach
        // Only the disc kind gets a real view, and it shares m_host, so messages, beeps and
        // refreshes are recorded as in the other disc tests. The other kinds are plain ViewBase
        // objects.
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Disc) return std::make_unique<MpegView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        g_pUI->DefaultView = 1;
        // The object is looked up by its script name in the registry, as it is not created here.
        // The assertion after the loop stops the set-up before a null object could be called.
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects())
            if (platform::os::StrCmp(object->Name(), u"MpegView") == 0) m_object = object;
        ASSERT_NE(m_object, nullptr) << "the script object is enrolled";
        ASSERT_NE(g_pUI->MpegObject(), nullptr);
        LoadSmall();
        Play(1);
    }
    void TearDown() override {
        // The global is cleared before the manager is destroyed, so nothing can reach a view that
        // is going away. The base fixture comes last, because the view holds a pointer to m_host.
        g_pUI = nullptr;
        m_ui.reset();
        MpegViewFixture::TearDown();
    }
    MpegView& UiView() { return *g_pUI->MpegObject(); }

    // Returns nullopt when Invoke answers false, which keeps a refused call apart from a method
    // that ran and answered 0.
    std::optional<ScriptValue> Call(const std::u16string& name, std::vector<ScriptValue> args = {}) {
        ScriptValue result{0, 0};
        if (!m_object->Invoke(name.c_str(), static_cast<uint32_t>(args.size()), args.data(), &result))
            return std::nullopt;
        return result;
    }
    // A refused call stays nullopt and so never equals an expected number. A wrong result type is
    // reported, but the bits are still returned, so the test goes on.
    std::optional<int32_t> CallInt(const std::u16string& name, std::vector<ScriptValue> args = {}) {
        const auto r = Call(name, std::move(args));
        if (!r) return std::nullopt;
        EXPECT_EQ(r->type, ScriptValue::kInteger) << platform::os::ToUtf8(name);
        return r->IntegerBits();
    }
    // The text is copied out of the returned pointer at once, because the script answer lies in a
    // buffer of the view that a later call may overwrite. "(failed)" keeps a refused call apart
    // from a valid empty text.
    std::u16string CallText(const std::u16string& name, std::vector<ScriptValue> args = {}) {
        const auto r = Call(name, std::move(args));
        if (!r) return u"(failed)";
        EXPECT_EQ(r->type, ScriptValue::kString) << platform::os::ToUtf8(name);
        return r->StringPointer();
    }

    std::unique_ptr<UI> m_ui;
    // Owned by the registry side and not by the test, so TearDown leaves it alone.
    ScriptObject* m_object = nullptr;
};

TEST_F(MpegViewScriptTest, AWrongArgumentCountAnswersFalseAndChangesNothing) {
    // A map drops a repeated key silently, so the fixed size catches a doubled name as well as a
    // lost one.
    EXPECT_EQ(kArgumentCounts.size(), 49u);
    // Records waits in place of sleeping, so a refused call that still started to wait would show
    // up below.
    FakeSleepClock clock(&M());
    for (const auto& [name, count] : kArgumentCounts) {
        SCOPED_TRACE(platform::os::ToUtf8(name));
        EXPECT_TRUE(m_object->Has(name.c_str()));
        // Tries one argument too many and one too few. A method without arguments cannot have
        // fewer, so it gets 1 and 3 instead; a method with two gets 3 and 1.
        for (uint32_t wrong : {count + 1, count == 0 ? 3u : count - 1}) {
            // Taken anew for each call, so a change is blamed on the call that made it.
            const uint8_t state = UiView().m_byUIState;
            const uint16_t focus = UiView().m_wFocus, start = UiView().m_wListStart;
            const uint32_t mpu = S().dwMpuStatus, general = S().dwGeneralFlags;
            m_host.Clear();
            // The key and link queues are emptied first, so whatever is found after the call was
            // queued by it.
            TakeKey();
            TakeLinkRequests();
            EXPECT_EQ(Call(name, std::vector<ScriptValue>(wrong, Int(1))), std::nullopt) << wrong;
            EXPECT_EQ(m_host.messages, Msgs{});
            EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{});
            EXPECT_EQ(m_host.osdResets, 0);
            EXPECT_EQ(TakeKey(), std::nullopt);
            EXPECT_EQ(TakeLinkRequests().size(), 0u);
            EXPECT_EQ(clock.waits.size(), 0u);
            EXPECT_EQ(UiView().m_byUIState, state);
            EXPECT_EQ(UiView().m_wFocus, focus);
            EXPECT_EQ(UiView().m_wListStart, start);
            EXPECT_EQ(S().dwMpuStatus, mpu);
            EXPECT_EQ(S().dwGeneralFlags, general);
        }
    }
}

TEST_F(MpegViewScriptTest, VideoInformationTexts) {
    // An item number, the media type it is read on and the text expected from both the script
    // method and the C++ getter.
    struct Case {
        uint8_t item;
        uint8_t media;
        std::u16string text;
    };
    M().m_wBitRate = 9800;
    // Times are in seconds: 3725 is 1 hour, 2 minutes and 5 seconds, shown as 1:02:05, while 59
    // still shows its hour as 0:00:59.
    M().m_wPlayTime = 3725;
    M().m_wTotalTime = 59;
    M().m_wTitleNo = 2;
    M().m_wTitleCount = 9;
    M().m_wChapterNo = 4;
    M().m_wChapterCount = 12;
    M().m_wAudioNo = 1;
    M().m_wAudioCount = 3;
    M().m_dwInfo4 = 4000000000u;
    M().m_wAngleCount = 2;
    // Three characters are copied, the two letters and the terminating zero.
    std::copy_n(u"de", 3, M().m_szSubtitleLang);
    M().m_byFileKind = 21;
    // clang-format off
    const Case cases[] = {
        {17, 2, u"9.800Mbps"}, {13, 2, u"1:02:05"}, {14, 2, u"0:00:59"},
        {9, 2, u"-"}, {10, 4, u"-"}, {11, 6, u"-"}, {12, 7, u"-"},
        {9, 1, u"2"}, {10, 3, u"9"}, {11, 1, u"4"}, {12, 3, u"12"},
        {1, 2, u"1"}, {2, 2, u"3"}, {4, 2, u"4000000000"}, {16, 2, u"2"}, {15, 2, u"0"},
        {5, 2, u"de"}, {0, 2, u"---"}, {8, 2, u"XVID"},
        {18, 2, u""}, {255, 2, u""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.item) << " on media " << int(c.media));
        // The media type matters for items 9 to 12: title and chapter numbers are given on media 1
        // and 3 and read "-" on 2, 4, 6 and 7. Items 18 and 255 have no text and answer an empty
        // string.
        M().m_byMediaType = c.media;
        EXPECT_EQ(CallText(u"GetMediaVideoInfo", {Int(c.item)}), c.text);
        EXPECT_EQ(UiView().GetVideoInfoText(c.item), c.text);
    }
    // Reading item 0 writes "---" into the decoder's own empty language field, so this getter has
    // a side effect on its source.
    EXPECT_EQ(std::u16string(M().m_szAudioLang), u"---") << "the empty language is filled in";
    // The largest 16-bit value means that the bit rate is not known. The value just below it is an
    // ordinary rate, 65.534.
    M().m_wBitRate = 65535;
    EXPECT_EQ(CallText(u"GetMediaVideoInfo", {Int(17)}), u"---");
    M().m_wBitRate = 65534;
    EXPECT_EQ(CallText(u"GetMediaVideoInfo", {Int(17)}), u"65.534Mbps");
    // A C++ caller holds two items at once; the script answer is the view's buffer.
    M().m_byMediaType = 1;
    const std::u16string a = UiView().GetVideoInfoText(9), b = UiView().GetVideoInfoText(10);
    EXPECT_NE(a, b);
}

TEST_F(MpegViewScriptTest, FormatNamesByKindAndMedia) {
    const std::u16string names[] = {u"AVI",      u"AVI",      u"MP3",     u"WMA",  u"CDDA", u"JPEG",
                                    u"AVI",      u"MP4",      u"MPEG",    u"OGG",  u"ASF",  u"AVI",
                                    u"AVI",      u"AVI",      u"AVI",     u"AVI",  u"AVI",  u"DivX6.0",
                                    u"DivX3.11", u"DivX4.12", u"DivX5.0", u"XVID", u"AVI",  u"AVI"};
    for (uint8_t media : {1, 2}) {
        M().m_byMediaType = media;
        for (uint32_t kind = 0; kind < std::size(names); ++kind) {
            // The kind is the index into the table, and the media type changes a single entry:
            // kind 0 is "DVD Video" on media 1 and "AVI" on media 2.
            const std::u16string want = kind == 0 && media == 1 ? u"DVD Video" : names[kind];
            EXPECT_EQ(std::u16string(UiView().GetFormatName(kind)), want) << kind << " on " << int(media);
        }
    }
    // Kind 255 lies far beyond the 24 names and falls back to "AVI" instead of reading past the
    // table.
    EXPECT_EQ(std::u16string(UiView().GetFormatName(255)), u"AVI");
}

TEST_F(MpegViewScriptTest, AnUntitledTrackIsNamedByItsNumberAndKeepsIt) {
    M().m_byMediaType = 6;
    // File numbers start at 0 and track names at 1, so 6 becomes "Track07", padded to two digits.
    UiView().m_wCurFileNo = 6;
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(0)}), u"Track07");
    EXPECT_EQ(std::u16string(M().m_szID3[0]), u"Track07");
    // Number 11 would give "Track12", but the first call stored its name in m_szID3[0], and a
    // title that is not empty is returned as it stands. The field has to be emptied before a new
    // name is made.
    UiView().m_wCurFileNo = 11;
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(0)}), u"Track07") << "the name stays";
    std::copy_n(u"Artist", 7, M().m_szID3[1]);
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(1)}), u"Artist");
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(2)}), u"");
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(9)}), u"Track07") << "any other index is the title";
    // With the title empty again, media type 2 answers an empty text: the track name is made up
    // for media 6 but not here.
    std::fill(std::begin(M().m_szID3[0]), std::end(M().m_szID3[0]), u'\0');
    M().m_byMediaType = 2;
    EXPECT_EQ(CallText(u"GetMediaID3", {Int(0)}), u"");
}

TEST_F(MpegViewScriptTest, GoToRequestsReachTheDecoderLink) {
    TakeLinkRequests();
    EXPECT_EQ(CallInt(u"GotoPlayTime", {Int(1), Int(3725)}), 1);
    EXPECT_EQ(CallInt(u"MediaGotoTrack", {Int(0), Int(5)}), 1);
    EXPECT_EQ(CallInt(u"MediaGotoChapter", {Int(2), Int(7)}), 1);
    // The play time is sent high byte first: 3725 is 0x0E8D, hence 0x0E, 0x8D. The track request
    // carries 7 in its second byte where the script passed 0, while the chapter request passes its
    // 2 on unchanged.
    EXPECT_EQ(TakeLinkRequests(),
              (std::vector<std::vector<uint8_t>>{{28, 1, 0x0E, 0x8D}, {26, 7, 5}, {27, 2, 7}}));
    EXPECT_EQ(CallInt(u"SetMediaVideoRootMenu"), 1);
    // The root menu goes through the key queue as key 52 and not through the link requests.
    EXPECT_EQ(TakeKey(), (DecoderKey{52, 0, 0}));
}

TEST_F(MpegViewScriptTest, ButtonsKeysAndSettings) {
    UiView().m_byUIState = 5;
    S().dwMpuStatus |= kMpuKeyPadMenu;
    // Action 11 with -1 ends the keypad menu, without a beep.
    EXPECT_EQ(CallInt(u"MediaUIKeyAction", {Int(11), Int(-1)}), 1);
    EXPECT_EQ(S().dwMpuStatus & kMpuKeyPadMenu, 0u);
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{});

    EXPECT_EQ(CallInt(u"SetMediaKey", {Int(44), Int(0)}), 1);
    EXPECT_NE(S().dwMpuStatus & kMpuKeyPadMenu, 0u);
    // Key 44 has just set the keypad menu bit. Key 50 clears it and answers 1, so the same key
    // acts on the folder list only when no menu is open.
    EXPECT_EQ(CallInt(u"SetMediaKey", {Int(50), Int(0)}), 1);
    EXPECT_EQ(S().dwMpuStatus & kMpuKeyPadMenu, 0u) << "back ends the keypad menu first";
    EXPECT_EQ(CallInt(u"SetMediaKey", {Int(20), Int(0)}), 1);
    EXPECT_EQ(TakeKeyCode(), 20u);
    // In the list at folder 0 there is no parent to go back to, so key 50 answers 0 and beeps
    // once.
    UiView().m_byUIState = 1;
    UiView().m_wCurFolder = 0;
    m_host.Clear();
    EXPECT_EQ(CallInt(u"SetMediaKey", {Int(50), Int(0)}), 0) << "back at the root";
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{1});
    EXPECT_EQ(CallInt(u"MediaMPEGStop"), 1);
    EXPECT_EQ(TakeKeyCode(), 19u);

    EXPECT_EQ(CallInt(u"MediaSaveDiscRotate", {Int(1)}), 1);
    EXPECT_EQ(CallInt(u"MediaGetDiscRotate"), 1);
    // The rotate setting is kept in bit 10 of the general flags, and MediaGetDiscRotate answers it
    // as 0 or 1.
    EXPECT_NE(S().dwGeneralFlags & (1u << 10), 0u);
    EXPECT_EQ(CallInt(u"MediaSaveDiscRotate", {Int(0)}), 1);
    EXPECT_EQ(CallInt(u"MediaGetDiscRotate"), 0);

    EXPECT_EQ(CallInt(u"SetMediaFocus", {Int(4)}), 1);
    EXPECT_EQ(CallInt(u"GetMediaFocus"), 4);
    EXPECT_EQ(CallInt(u"SetMediaScroll", {Int(7), Int(99)}), 1);
    // The list start takes the first argument, 7, and not the 99.
    EXPECT_EQ(UiView().m_wListStart, 7);
    EXPECT_EQ(CallInt(u"MediaGetCurViewID"), 1);
    EXPECT_EQ(CallInt(u"GetMediaPreviewAttribute"), 1);
    EXPECT_EQ(CallInt(u"MediaEraseVideoOSD"), 1);
    EXPECT_EQ(m_host.osdResets, 1);
    EXPECT_EQ(CallInt(u"SetMpegVideoFlag", {Int(300 + 4), Int(1)}), 1);
    EXPECT_EQ(UiView().GetVideoFlag(4), 0) << "the index is a byte: 304 is 48, beyond the set";
    EXPECT_EQ(CallInt(u"SetMpegVideoFlag", {Int(4), Int(1)}), 1);
    EXPECT_EQ(UiView().GetVideoFlag(4), 1);
}

TEST_F(MpegViewScriptTest, ThePlayTimeAndTheProgressBar) {
    M().m_wPlayTime = 61;
    M().m_wTotalTime = 300;
    M().m_wDiscTotalTime = 4000;
    // Both times share one integer, the total in the upper 16 bits and the played time in the
    // lower. On media type 5 the upper half holds the disc total, 4000, instead of the file's 300.
    EXPECT_EQ(CallInt(u"GetMediaPlayTime"), int32_t(300u << 16 | 61u));
    M().m_byMediaType = 5;
    EXPECT_EQ(CallInt(u"GetMediaPlayTime"), int32_t(4000u << 16 | 61u));

    FakeSleepClock clock(&M());
    UiView().m_bTimeReports = 1;
    EXPECT_EQ(CallInt(u"MediaProcessBarKeyState", {Int(1)}), 1);
    EXPECT_EQ(clock.waits.size(), 0u) << "time reports were on: nothing to wait for";
    EXPECT_EQ(CallInt(u"MediaProcessBarKeyState", {Int(0)}), 1);
    EXPECT_EQ(UiView().m_bTimeReports, 0);
    // Time reports were just switched off by argument 0. Switching them on again waits once, for
    // 2000 ms, and sets m_bTimeStep, which makes the next time report count one second further.
    EXPECT_EQ(CallInt(u"MediaProcessBarKeyState", {Int(1)}), 1);
    EXPECT_EQ(clock.waits, (std::vector<FakeSleepClock::Wait>{{2000, -1}}));
    EXPECT_EQ(UiView().m_bTimeReports, 1);
    EXPECT_EQ(UiView().m_bTimeStep, 1);
}

TEST_F(MpegViewScriptTest, ListMethodsAnswerTheList) {
    UiView().m_byUIState = 1;
    UiView().SetFolder(1, 0);  // "Rock": "Live", a.mp3, b.wma
    // The lower half is the number of all entries, 3, and the upper half the number of
    // sub-folders, 1. Rows count the sub-folders first, so row 0 is "Live" with type 3 and row 1
    // is a.mp3.
    EXPECT_EQ(CallInt(u"GetMediaTotalNum"), int32_t(3u | 1u << 16));
    EXPECT_EQ(CallText(u"GetMediaNameAt", {Int(1)}), u"a.mp3");
    EXPECT_EQ(CallInt(u"GetMediaTypeAt", {Int(0)}), 3);
    EXPECT_EQ(CallInt(u"GetMediaTypeAt", {Int(2)}), 0);
    EXPECT_EQ(CallText(u"GetCurFolderName"), u"Rock");
    // The answer is one more than the row and the catalogue index of a.mp3, which are both 1.
    EXPECT_EQ(CallInt(u"GetCurPlayingFileNo"), 2);
    EXPECT_EQ(CallInt(u"GetMediaPlay"), 0);
    EXPECT_EQ(CallInt(u"GetCurPlayingFolderNo"), 1);
    EXPECT_EQ(CallText(u"MediaGetCurFileTitle"), u"a.mp3");
    EXPECT_EQ(CallInt(u"SetMediaSelect", {Int(2)}), 1);
    // The selection reaches the decoder as a queued key, number 241 with two values, and is not a
    // link request.
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 2}));
    EXPECT_EQ(CallInt(u"MediaExistAudioOrVideo", {Int(2)}), 1);
    EXPECT_EQ(CallInt(u"GetMediaListPlayTpye"), 0);
}

TEST_F(MpegViewScriptTest, TheVideoWindowReadsAndClearsTheDiscViewsFlags) {
    InstallVideoWindowPeers(nullptr);
    const VideoWindowPeers& peers = CurrentVideoWindowPeers();
    ASSERT_NE(peers.discVideoFlag, nullptr);
    ASSERT_NE(peers.clearDiscVideoFlag, nullptr);
    UiView().SetVideoFlag(kVideoFlagSubtitle, 1);
    EXPECT_EQ(peers.discVideoFlag(kVideoFlagSubtitle), 1);
    EXPECT_EQ(peers.discVideoFlag(kVideoFlagAudio), 0);
    // An index outside the flag set reads as 0.
    EXPECT_EQ(peers.discVideoFlag(200), 0);
    peers.clearDiscVideoFlag(kVideoFlagSubtitle);
    EXPECT_EQ(UiView().GetVideoFlag(kVideoFlagSubtitle), 0);
    // Set before the manager is taken away, so the 0 below comes from the missing manager and not
    // from a clear flag.
    UiView().SetVideoFlag(kVideoFlagAngle, 1);
    UI* ui = g_pUI;
    g_pUI = nullptr;
    EXPECT_EQ(peers.discVideoFlag(kVideoFlagAngle), 0) << "no UI manager: no disc view";
    // The peers look up g_pUI on each call, so once the pointer is back the same peers object
    // reads the flag again, still set.
    g_pUI = ui;
    EXPECT_EQ(peers.discVideoFlag(kVideoFlagAngle), 1);
}

}  // namespace
