// The script object "MediaView": the 27 methods of the media screen, and the view's side of them.
#include <cstdint>
#include <iterator>
#include <string>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "platform/media/media_tags.h"
#include "views/media/media_view.h"
#include "views/media/media_view_callbacks.h"

namespace {

// Counted in UTF-16 units, not in visible characters.
constexpr size_t kTextMax = 80;
// The play index when no file of the current folder is playing, as xListPosition also tests.
constexpr uint32_t kNoPlayIndex = 65535;

std::u16string Cut(std::u16string text) {
    if (text.size() > kTextMax) text.resize(kTextMax);
    return text;
}

// Only the last dot counts: "a.b.mp3" becomes "a.b". A name without a dot, or with its only dot in
// front, stays whole so the list never shows an empty row because of the cut.
std::u16string WithoutExtension(const std::u16string& name) {
    const size_t dot = name.rfind(u'.');
    return (dot == std::u16string::npos || dot == 0) ? name : name.substr(0, dot);
}

}  // namespace

std::u16string MediaView::CurFolderName() {
    if (m_pLayer->IsRoot()) return u"Root";
    return Cut(m_pLayer->DirectoryName());
}

// Rows are folders first, then files, and xKeyEntry reads them the same way, so the two must
// change together. Folder names keep their dots, file names lose the extension, and a row past the
// end gives an empty text.
std::u16string MediaView::NameAt(uint32_t index) {
    const uint32_t dirs = m_pLayer->ChildDirectoryCount();
    if (index < dirs) return Cut(m_pLayer->ChildDirectoryName(index));
    if (index - dirs >= m_pLayer->FileCount(0)) return {};
    return Cut(WithoutExtension(m_pLayer->FileName(index - dirs)));
}

// Packs two numbers into one answer: the low half counts folders and files together, the high half
// folders alone. 3 folders and 12 files give 0x0003000F.
uint32_t MediaView::TotalNum(int kind) {
    const uint32_t dirs = m_pLayer->ChildDirectoryCount();
    return ((dirs + m_pLayer->FileCount(kind)) & 0xFFFF) | (dirs << 16);
}

std::u16string MediaView::Id3(uint8_t field) {
    // The record holds three texts: any other field has none.
    return field <= 2 ? Cut(m_pLayer->Id3Text(field)) : std::u16string();
}

// With navigation in front the answer is the state last stored from a notification; otherwise the
// library is asked directly.
int32_t MediaView::ScriptPlayState() {
    return m_pHost->NaviInFront() ? m_byPlayState : m_pLayer->PlayState();
}

// Kind 0 answers the file number counted from one. Other kinds answer the list row counted from
// zero, so index 2 behind 3 folders gives 5, or -2 when the playing file isn't in this folder.
int32_t MediaView::CurPlayNo(uint8_t kind) {
    if (kind == 0) return m_wCurrentIndex;
    const uint32_t index = m_pLayer->PlayIndex();
    if (index == kNoPlayIndex) return -2;
    return static_cast<int32_t>(index + m_pLayer->ChildDirectoryCount());
}

// Refused calls also answer 1, so the script can't tell them apart from a change.
BOOL MediaView::SetMediaType(uint32_t type) {
    if (m_pHost->ViewID() != kMediaViewId) return 1;
    if (type != 0 && type != 2) return 1;
    // Set before ChangeMode, since xFolderRead refreshes the list only in this state once loading
    // is over.
    xSetState(kMediaList);
    m_pLayer->ChangeMode(type == 2 ? 1 : 0);
    m_byMediaType = static_cast<uint8_t>(type);
    m_pHost->TxBeep(0);
    return 1;
}

BOOL MediaView::Select(uint32_t index) {
    // An index past the folder's files is refused here, before it reaches the library.
    if (index >= m_pLayer->FileCount(0)) return 1;
    // The same command as in xKeyEntry, but the index here counts files alone; the caller has
    // already taken the folders off.
    m_pLayer->Command(6, index, 0);
    return 1;
}

// Only 0 has an effect: it stops the time reports. No other value turns them on again, which is
// left to xOnTimeResume.
BOOL MediaView::ProcessBarKeyState(uint8_t value) {
    if (value == 0) m_byTimeReports = 0;
    return 1;
}

// Concerns the folder being browsed, which may differ from the one being played.
BOOL MediaView::IsThePlayingFolder() {
    return m_pLayer->PlayIndex() != kNoPlayIndex;
}

// Kind 1 asks for video; any other kind asks for audio.
BOOL MediaView::HaveAudioOrVideo(uint8_t kind) {
    return kind == 1 ? m_pLayer->HasVideoFiles() : m_pLayer->HasAudioFiles();
}

std::u16string MediaView::CurFileTitle() {
    if (m_wCurrentIndex == 0) return {};
    // The stored number counts from one, so file 5 is read at index 4. The name comes from the
    // folder being played, so browsing elsewhere doesn't change the title.
    return Cut(WithoutExtension(m_pLayer->PlayFolderFileName(m_wCurrentIndex - 1u)));
}

// Moves to the picture without waiting for xOnVideo, which then finds the state already set and
// sends no second message.
BOOL MediaView::PlayVideoAfterWaitEnd() {
    m_pLayer->Command(1, 0, 0);
    xSetState(kMediaVideo);
    xSend(kMediaMsgState, kMediaVideo, m_byMediaType);
    return 1;
}

BOOL MediaView::EraseVideoOsd() {
    m_pHost->ResetOsd();
    return 1;
}

BOOL MediaView::NavigationIsFinish() {
    return m_pHost->NaviFinished();
}

// Null when there is no UI yet, or when its media object isn't a MediaView. Callers have to test
// for it.
MediaView* TheMediaView() {
    return g_pUI ? dynamic_cast<MediaView*>(g_pUI->MediaObject()) : nullptr;
}

void MediaMessageReceived(uint8_t code, uint32_t param) {
    // A message that comes while there is no view is dropped.
    if (MediaView* view = TheMediaView()) view->OnMediaCallback(code, param);
}

BOOL MediaOverlayAsked() {
    MediaView* view = TheMediaView();
    return view ? view->OnOverlayAsked() : 0;
}

namespace {

MediaView* View() {
    return TheMediaView();
}

// The text the layout reads after the call returned.
std::u16string g_text;

BOOL Text(ScriptValue* result, std::u16string text) {
    // One buffer serves every text method, so the pointer handed out holds only until the next
    // text answer replaces it.
    g_text = std::move(text);
    return ScriptAnswerText(result, g_text.c_str());
}

// A method of no argument answering a number.
template <int32_t (*kGet)(MediaView&)>
BOOL Number0(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // A wrong argument count returns 0 and leaves the result untouched. A missing view is
    // different: the call succeeds and answers the number 0.
    if (argc != 0) return 0;
    MediaView* view = View();
    return ScriptAnswer(result, view ? kGet(*view) : 0);
}

// A method of one argument answering a number.
template <int32_t (*kGet)(MediaView&, const ScriptValue&)>
BOOL Number1(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    MediaView* view = View();
    return ScriptAnswer(result, view ? kGet(*view, argv[0]) : 0);
}

// Takes argv only so that its getters share one signature with those of Text1; they must not read
// it, as there are no arguments.
template <std::u16string (*kGet)(MediaView&, const ScriptValue*)>
BOOL Text0(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 0) return 0;
    MediaView* view = View();
    return Text(result, view ? kGet(*view, argv) : std::u16string());
}

template <std::u16string (*kGet)(MediaView&, const ScriptValue*)>
BOOL Text1(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // This check is what lets the getter read argv[0].
    if (argc != 1) return 0;
    MediaView* view = View();
    return Text(result, view ? kGet(*view, argv) : std::u16string());
}

// Keeps the bits as they are, so a packed value such as TotalNum arrives whole, though one with
// the top bit set reads as negative.
int32_t I(uint32_t v) {
    return static_cast<int32_t>(v);
}

// Written out by hand because it takes two arguments, the key and its value. It answers 1 even
// when there is no view to receive them.
BOOL SetMpuMediaKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    if (MediaView* view = View()) view->MediaKey(ScriptValueToByte(argv[0]), ScriptValueToUInt(argv[1]));
    return ScriptAnswer(result, 1);
}

// Scripts reach a method by the name given here, so changing one breaks the layouts that call it.
// The lambdas capture nothing, which is what allows them as template arguments.
constexpr ScriptMethodRegistrar kMediaViewMethods[] = {
    {u"GetMpuMediaCurFolderName", &Text0<[](MediaView& v, const ScriptValue*) { return v.CurFolderName(); }>},
    {u"GetMpuMediaNameAt",
     &Text1<[](MediaView& v, const ScriptValue* a) { return v.NameAt(ScriptValueToUInt(a[0])); }>},
    {u"GetMpuMediaTotalNum",
     &Number1<[](MediaView& v, const ScriptValue& a) { return I(v.TotalNum(ScriptValueToInt(a))); }>},
    {u"GetMpuMediaID3",
     &Text1<[](MediaView& v, const ScriptValue* a) { return v.Id3(ScriptValueToByte(a[0])); }>},
    {u"GetMpuMediaPlayState", &Number0<[](MediaView& v) { return v.ScriptPlayState(); }>},
    {u"GetMpuMediaCurPlayNo",
     &Number1<[](MediaView& v, const ScriptValue& a) { return v.CurPlayNo(ScriptValueToByte(a)); }>},
    {u"IsMpuMediaRootDir", &Number0<[](MediaView& v) { return I(v.Layer().IsRoot()); }>},
    {u"SetMpuMediaType",
     &Number1<[](MediaView& v, const ScriptValue& a) { return I(v.SetMediaType(ScriptValueToUInt(a))); }>},
    {u"SetMpuMediaSelect",
     &Number1<[](MediaView& v, const ScriptValue& a) { return I(v.Select(ScriptValueToWord(a))); }>},
    {u"SetMpuMediaKey", &SetMpuMediaKey},
    {u"MpuProcessBarKeyState", &Number1<[](MediaView& v, const ScriptValue& a) {
         return I(v.ProcessBarKeyState(ScriptValueToByte(a)));
     }>},
    {u"IsThePlayingFolder", &Number0<[](MediaView& v) { return I(v.IsThePlayingFolder()); }>},
    {u"GetMpuPlayListMode", &Number0<[](MediaView& v) { return I(v.GetMediaType()); }>},
    {u"MpuIsHaveAudioOrVideo", &Number1<[](MediaView& v, const ScriptValue& a) {
         return I(v.HaveAudioOrVideo(ScriptValueToByte(a)));
     }>},
    {u"GetMediaMpuUIState", &Number0<[](MediaView& v) { return I(v.GetMediaUIStatus()); }>},
    {u"GetMediaMpuPlayMode",
     &Number1<[](MediaView& v, const ScriptValue& a) { return I(v.GetPlayMode(ScriptValueToByte(a))); }>},
    {u"GetMediaMpuVideoInfo",
     &Text1<[](MediaView& v, const ScriptValue* a) { return v.GetVideoInfoText(ScriptValueToByte(a[0])); }>},
    {u"GetMpuMediaCurFileTitle", &Text0<[](MediaView& v, const ScriptValue*) { return v.CurFileTitle(); }>},
    {u"GetMpuMediaCurrentFileIdx", &Number0<[](MediaView& v) { return I(v.GetCurrentFileIndex()); }>},
    {u"GetMpuMediaCurPlayTime", &Number0<[](MediaView& v) { return I(v.GetCurPlayTime()); }>},
    {u"GetMpuMediaTotalTime", &Number0<[](MediaView& v) { return I(v.GetTotalTime()); }>},
    {u"GetMpuPlayingMedia", &Number0<[](MediaView& v) { return v.IsVideoFile() ? 2 : 1; }>},
    {u"GetMpuFFandFBInfo", &Number0<[](MediaView& v) { return I(v.GetFFFBInfo()); }>},
    {u"GetMpuCurDirTotalFileNum", &Number1<[](MediaView& v, const ScriptValue& a) {
         return I(v.GetDirectoryFileCount(ScriptValueToByte(a)));
     }>},
    {u"MpuEraseVideoOSD", &Number0<[](MediaView& v) { return I(v.EraseVideoOsd()); }>},
    {u"MpuPalyVideoAfterWaitEnd", &Number0<[](MediaView& v) { return I(v.PlayVideoAfterWaitEnd()); }>},
    {u"MpuNavigationIsFinish", &Number0<[](MediaView& v) { return I(v.NavigationIsFinish()); }>},
};
// Stops the build when a method is added or dropped without the count being changed too.
static_assert(std::size(kMediaViewMethods) == 27);

// The table is constexpr, so it is ready before this object is constructed at program start.
EnrolledScriptObject g_mediaViewScript{u"MediaView", kMediaViewMethods};

}  // namespace
