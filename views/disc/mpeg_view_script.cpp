// The script object "MpegView": the disc screens' 49 script methods. Each checks its argument count
// (a wrong count answers FALSE and changes nothing); text answers are the view's own buffers.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "app/ui/ui.h"
#include "platform/os/recursive_lock.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/system_data.h"
#include "views/disc/mpeg_view.h"

namespace {

// Bit 10, value 0x400, of the protocol's dwGeneralFlags; MediaGetDiscRotate reads it.
constexpr uint32_t kGeneralDiscRotate = 1u << 10;
constexpr uint32_t kGotoTrackMode = 7;
constexpr uint8_t kKeyDiscMenu = 52;

// Looked up afresh on each call, because the view hangs off the UI object. Without one the view
// methods answer FALSE, the same as for a wrong argument count.
MpegView* View() {
    return g_pUI ? g_pUI->MpegObject() : nullptr;
}

// The player is reached through the system data, not through the view, so the methods that use it
// work without a UI.
CMPEG* Mpeg() {
    return pSystemData ? pSystemData->m_pMPEG : nullptr;
}

int32_t Int(const ScriptValue& v) {
    return ScriptValueToInt(v);
}
uint32_t UInt(const ScriptValue& v) {
    return ScriptValueToUInt(v);
}
uint16_t Word(const ScriptValue& v) {
    return ScriptValueToWord(v);
}
uint8_t Byte(const ScriptValue& v) {
    return ScriptValueToByte(v);
}

// A method of the view: kArgs arguments, the view's answer as an integer or a text.
template <uint32_t kArgs, class F>
BOOL ViewInt(uint32_t argc, const ScriptValue* argv, ScriptValue* result, F&& f) {
    // The count is tested before argv is touched, so the expression f may read a[0] to a[kArgs -
    // 1] without a test of its own.
    if (argc != kArgs) return 0;
    MpegView* view = View();
    if (!view) return 0;
    // Whatever type the expression has, the script receives a signed 32-bit integer; an unsigned
    // value above 2147483647 arrives as a negative number.
    return ScriptAnswer(result, static_cast<int32_t>(f(*view, argv)));
}
// The text counterpart of ViewInt. The view's pointer is handed straight to ScriptAnswerText, and
// for the two preview names it points into a buffer that the next name call rewrites.
template <uint32_t kArgs, class F>
BOOL ViewText(uint32_t argc, const ScriptValue* argv, ScriptValue* result, F&& f) {
    if (argc != kArgs) return 0;
    MpegView* view = View();
    if (!view) return 0;
    return ScriptAnswerText(result, f(*view, argv));
}

// A value of CMPEG, read as it stands.
template <class F>
BOOL MpegInt(uint32_t argc, ScriptValue* result, F&& f) {
    if (argc != 0) return 0;
    CMPEG* m = Mpeg();
    // A missing player is not a failure here: the method succeeds with the value 0. That differs
    // from ViewInt, where a missing view makes the whole call answer FALSE.
    return ScriptAnswer(result, static_cast<int32_t>(m ? f(*m) : 0));
}

// Defines a complete script method from one expression, in which v is the view and a the argument
// array. Both names belong to the macro, so the expressions must use exactly these. The cast to
// void keeps methods without arguments free of an unused-parameter warning.
#define TK58_VIEW_INT(name, args, expr)                                                  \
    BOOL name(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {             \
        return ViewInt<args>(argc, argv, result, [](MpegView& v, const ScriptValue* a) { \
            (void)a;                                                                     \
            return (expr);                                                               \
        });                                                                              \
    }
// The same shape for expressions that give a text pointer instead of a number.
#define TK58_VIEW_TEXT(name, args, expr)                                                  \
    BOOL name(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {              \
        return ViewText<args>(argc, argv, result, [](MpegView& v, const ScriptValue* a) { \
            (void)a;                                                                      \
            return (expr);                                                                \
        });                                                                               \
    }
// Takes a member of CMPEG by name, accepts no arguments and needs no view.
#define TK58_MPEG_INT(name, field)                                      \
    BOOL name(uint32_t argc, const ScriptValue*, ScriptValue* result) { \
        return MpegInt(argc, result, [](CMPEG& m) { return m.field; }); \
    }

// Indexes and directions pass through Int and then become unsigned, so a script's -1 turns into
// 4294967295; the preview name methods refuse it by their upper limit and answer an empty text.
// QuitMediaPreviewMode demands one argument but does not use it. MediaMPEGStop and
// MediaEraseVideoOSD use the comma operator to run their call and then answer 1 whatever came of
// it. SetMediaType goes to the view's list type, while GetMediaType reads the player's
// m_byMediaType.
TK58_VIEW_TEXT(GetCurFolderName, 0, v.GetCurFolderName())
TK58_VIEW_TEXT(GetMediaNameAt, 1, v.GetEntryName(static_cast<uint32_t>(Int(a[0]))))
TK58_VIEW_INT(GetMediaTypeAt, 1, v.GetEntryType(static_cast<uint32_t>(Int(a[0]))))
TK58_VIEW_INT(GetMediaTotalNum, 0, v.GetEntryCount())
TK58_VIEW_INT(GetMediaFocus, 0, v.m_wFocus)
TK58_VIEW_INT(GetMediaPlayTime, 0, v.GetPlayTime())
TK58_VIEW_TEXT(GetMediaID3, 1, v.GetID3Text(Byte(a[0])))
TK58_MPEG_INT(GetMediaPlayMode, m_byPlayMode)
TK58_VIEW_INT(GetMediaPlayState, 0, v.GetPlayState())
TK58_VIEW_INT(GetMediaPlay, 0, v.GetCurrentFileNo())
TK58_VIEW_INT(GetMediaFolder, 0, v.m_wCurFolder)
TK58_VIEW_INT(GetCurPlayingFolderNo, 0, v.GetCurPlayingFolderNo())
TK58_VIEW_INT(SetMediaType, 1, v.SetListType(static_cast<uint32_t>(Int(a[0]))))
TK58_VIEW_INT(FiveNoOperate, 0, v.ShowPlayingFolder())
TK58_VIEW_INT(SetMediaSelect, 1, v.SelectEntry(Word(a[0])))
TK58_VIEW_INT(SetMediaKey, 2, v.MediaKeyProc(Byte(a[0]), UInt(a[1])))
TK58_VIEW_INT(MediaUIKeyAction, 2, v.UIKeyAction(Byte(a[0]), UInt(a[1])))
TK58_VIEW_TEXT(GetBorderUponFolderName, 1, v.GetNeighbourFolderName(static_cast<uint32_t>(Int(a[0]))))
TK58_VIEW_TEXT(GetBorderUponFileName, 1, v.GetNeighbourFileName(static_cast<uint32_t>(Int(a[0]))))
TK58_VIEW_INT(EnterMediaPreviewMode, 0, v.EnterPreview())
TK58_VIEW_INT(QuitMediaPreviewMode, 1, v.QuitPreview())
TK58_VIEW_INT(SetMediaPreviewDirection, 1, v.MovePreview(static_cast<uint32_t>(Int(a[0]))))
TK58_MPEG_INT(GetMediaType, m_byMediaType)
TK58_VIEW_INT(MediaMPEGStop, 0, (v.UIKeyAction(6, 0), 1))
TK58_VIEW_INT(GetCurPlayingFileNo, 0, v.GetPlayingEntryPos())
TK58_VIEW_INT(GetMediaUIState, 0, v.GetUIState())
TK58_VIEW_TEXT(GetMediaVideoInfo, 1, v.VideoInfoAnswer(Byte(a[0])))
TK58_MPEG_INT(GetMediaMenuState, m_byMenuState)
TK58_MPEG_INT(GetMediaListPlayTpye, m_byListPlayType)
TK58_VIEW_TEXT(MediaGetCurFileTitle, 0, v.GetCurFileTitle())
TK58_VIEW_INT(MediaProcessBarKeyState, 1, v.SetProgressBarKey(Byte(a[0])))
TK58_VIEW_INT(SetMpegVideoFlag, 2, v.SetVideoFlag(Byte(a[0]), Byte(a[1])))
TK58_VIEW_INT(MediaPasswordSubmit, 1, v.SubmitParentalCode(Word(a[0])))
TK58_VIEW_INT(MediaExistAudioOrVideo, 1, v.HasFilesOfType(Byte(a[0])))
TK58_VIEW_INT(MediaEraseVideoOSD, 0, (v.EraseVideoOsd(), 1))
TK58_VIEW_INT(MediaGetRegionError, 0, v.m_bRegionError ? 1 : 0)
TK58_MPEG_INT(MediaGetMpegErrorStatus, m_byErrorStatus)
TK58_VIEW_INT(MediaSaveDiscRotate, 1, v.SaveDiscRotate(Byte(a[0])))

#undef TK58_VIEW_INT
#undef TK58_VIEW_TEXT
#undef TK58_MPEG_INT

BOOL GotoPlayTime(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    // Without a protocol object the request is dropped and the answer is still 1, so a script
    // cannot learn from it whether anything was sent. MediaGotoChapter and MediaGotoTrack behave
    // alike.
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpegGotoTime(Byte(argv[0]), Word(argv[1]));
    return ScriptAnswer(result, 1);
}

// The second argument is the layout's and not used.
BOOL SetMediaScroll(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    MpegView* view = View();
    if (!view) return 0;
    // Keeps the low 16 bits of the number: 65537 is stored as 1 and -1 as 65535. The value is not
    // compared with the list's length here.
    view->m_wListStart = static_cast<uint16_t>(Int(argv[0]));
    return ScriptAnswer(result, 1);
}

// Moving the focus also gives the key beep, so a script that calls this for its own purposes is
// heard. The number is cut to 16 bits as in SetMediaScroll.
BOOL SetMediaFocus(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    MpegView* view = View();
    if (!view) return 0;
    view->m_wFocus = static_cast<uint16_t>(Int(argv[0]));
    if (g_pUI) g_pUI->TxBeep(0);
    return ScriptAnswer(result, 1);
}

BOOL MediaGetCurViewID(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Without a UI the answer is 0 and the call still succeeds.
    return ScriptAnswer(result, static_cast<int32_t>(g_pUI ? g_pUI->DefaultView : 0));
}

// Forwards everything, the argument count test included, and so answers m_wCurFolder. MovePreview
// changes m_wPreviewFolder instead; the choice reaches this answer when QuitPreview copies it
// over.
BOOL GetMediaPreviewFolderIdx(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    return GetMediaFolder(argc, argv, result);
}

BOOL GetMediaParkingState(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    // A missing protocol object reads the same as a parking status of 0, so a script cannot tell
    // the two apart.
    return ScriptAnswer(result, static_cast<int32_t>(protocol && protocol->GetParkingStatus() ? 1 : 0));
}

BOOL SetMediaVideoRootMenu(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    // Sent as a player key with both parameters 0; without a player nothing is sent and the answer
    // stays 1.
    if (CMPEG* m = Mpeg()) m->KeyControl(kKeyDiscMenu, 0, 0);
    return ScriptAnswer(result, 1);
}

BOOL MediaGotoChapter(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    // Both numbers travel as 16-bit words, unlike the track number in MediaGotoTrack, which is a
    // single byte.
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpegGotoChapter(Word(argv[0]), Word(argv[1]));
    return ScriptAnswer(result, 1);
}

// The first argument is the layout's and not used: the mode is always 7.
BOOL MediaGotoTrack(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    if (CProtocol* protocol = RootProtocol()) protocol->TxMpegGotoTrack(kGotoTrackMode, Byte(argv[1]));
    return ScriptAnswer(result, 1);
}

BOOL MediaGetDiscRotate(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CProtocol* protocol = RootProtocol();
    uint32_t flags = 0;
    if (protocol) {
        // The lock covers just the copy of the flags word. It is released at the end of this
        // block, before the script answer is built, so no script code runs while it is held.
        platform::os::LockGuard guard(protocol->m_csLock);
        flags = protocol->m_SysSettings.dwGeneralFlags;
    }
    // Reduces the bit to 0 or 1: flags of 0x0400 or 0x0C00 give 1, flags of 0x0800 give 0.
    return ScriptAnswer(result, static_cast<int32_t>((flags & kGeneralDiscRotate) ? 1 : 0));
}

// Pairs the name a script uses with its function. The texts are the interface to the layouts, so
// their spelling must stay, GetMediaListPlayTpye included. GetMediaPreviewAttribute has no
// function of its own here and uses the shared ScriptMethodReturnTrue. A method defined above
// cannot be called by name through this table until it has a row.
constexpr ScriptMethodRegistrar kMpegViewMethods[] = {
    {u"GetCurFolderName", &GetCurFolderName},
    {u"GetMediaNameAt", &GetMediaNameAt},
    {u"GetMediaTypeAt", &GetMediaTypeAt},
    {u"GetMediaTotalNum", &GetMediaTotalNum},
    {u"GetMediaFocus", &GetMediaFocus},
    {u"GetMediaPlayTime", &GetMediaPlayTime},
    {u"GetMediaID3", &GetMediaID3},
    {u"GetMediaPlayMode", &GetMediaPlayMode},
    {u"GetMediaPlayState", &GetMediaPlayState},
    {u"GetMediaPlay", &GetMediaPlay},
    {u"GetMediaFolder", &GetMediaFolder},
    {u"GotoPlayTime", &GotoPlayTime},
    {u"GetCurPlayingFolderNo", &GetCurPlayingFolderNo},
    {u"SetMediaType", &SetMediaType},
    {u"SetMediaScroll", &SetMediaScroll},
    {u"SetMediaFocus", &SetMediaFocus},
    {u"FiveNoOperate", &FiveNoOperate},
    {u"SetMediaSelect", &SetMediaSelect},
    {u"SetMediaKey", &SetMediaKey},
    {u"MediaUIKeyAction", &MediaUIKeyAction},
    {u"GetBorderUponFolderName", &GetBorderUponFolderName},
    {u"GetBorderUponFileName", &GetBorderUponFileName},
    {u"EnterMediaPreviewMode", &EnterMediaPreviewMode},
    {u"QuitMediaPreviewMode", &QuitMediaPreviewMode},
    {u"GetMediaPreviewAttribute", &ScriptMethodReturnTrue},
    {u"SetMediaPreviewDirection", &SetMediaPreviewDirection},
    {u"GetMediaType", &GetMediaType},
    {u"MediaGetCurViewID", &MediaGetCurViewID},
    {u"MediaMPEGStop", &MediaMPEGStop},
    {u"GetCurPlayingFileNo", &GetCurPlayingFileNo},
    {u"GetMediaPreviewFolderIdx", &GetMediaPreviewFolderIdx},
    {u"GetMediaUIState", &GetMediaUIState},
    {u"GetMediaVideoInfo", &GetMediaVideoInfo},
    {u"GetMediaMenuState", &GetMediaMenuState},
    {u"GetMediaListPlayTpye", &GetMediaListPlayTpye},
    {u"GetMediaParkingState", &GetMediaParkingState},
    {u"SetMediaVideoRootMenu", &SetMediaVideoRootMenu},
    {u"MediaGotoChapter", &MediaGotoChapter},
    {u"MediaGotoTrack", &MediaGotoTrack},
    {u"MediaGetCurFileTitle", &MediaGetCurFileTitle},
    {u"MediaProcessBarKeyState", &MediaProcessBarKeyState},
    {u"SetMpegVideoFlag", &SetMpegVideoFlag},
    {u"MediaPasswordSubmit", &MediaPasswordSubmit},
    {u"MediaExistAudioOrVideo", &MediaExistAudioOrVideo},
    {u"MediaEraseVideoOSD", &MediaEraseVideoOSD},
    {u"MediaGetRegionError", &MediaGetRegionError},
    {u"MediaGetMpegErrorStatus", &MediaGetMpegErrorStatus},
    {u"MediaSaveDiscRotate", &MediaSaveDiscRotate},
    {u"MediaGetDiscRotate", &MediaGetDiscRotate},
};
// Stops the build when a row is added or lost without the number being changed too. It does not
// notice a name listed twice or paired with the wrong function.
static_assert(std::size(kMpegViewMethods) == 49);

// A namespace-scope object, set up with the program's static data and not by a call in these
// methods. Its table is constexpr and therefore already complete when the constructor runs.
EnrolledScriptObject g_mpegViewScript{u"MpegView", kMpegViewMethods};

}  // namespace
