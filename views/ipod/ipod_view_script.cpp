// The script object "iPodView": the iPod screen's 40 script methods. Unless a method names its own
// answer, it answers 0 (or an empty text) while the player is not ready; the list methods answer so
// also while the player is under its own control.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "protocol/ipod/ipod_data.h"
#include "views/ipod/ipod_view.h"

namespace {

// Has to stay equal to the constant of the same name in ipod_view.cpp, since both address the same
// client flag.
constexpr int kFlagVideoAllowed = 13;
// The category that the layout's button 0 opens through the view's own table.
constexpr uint8_t kCategoryPlayback = 9;
constexpr uint16_t kNotFound = 65535;
// Kept apart from 0, which is the music media type and so a real answer.
constexpr uint32_t kNoMedia = 255;
constexpr uint32_t kNoList = 2;

// Null while there is no UI manager; Player and the methods that call this directly test for it.
iPodView* View() {
    return g_pUI ? g_pUI->iPodObject() : nullptr;
}

// The client while its player is ready; null otherwise.
CiPodData* Player() {
    iPodView* view = View();
    // Ready has already found a client, so Data() is asked only once there is one to return.
    return view && view->Ready() ? view->Data() : nullptr;
}

// The client while the player is ready and under the head unit's control.
CiPodData* Normal() {
    CiPodData* d = Player();
    // Control mode 0 is the head unit's. In mode 1 the client is ready, yet this answers null and
    // the methods built on it give their empty answer.
    return d && d->GetCurrentControlMode() == 0 ? d : nullptr;
}

BOOL Text(ScriptValue* result, const char16_t* text) {
    // Lets the name lookups return null for "nothing here" without a test in each of them.
    return ScriptAnswerText(result, text ? text : u"");
}

// A method of argc arguments answering f(ready client, argv), or 0 without one.
#define TK58_IPOD_VALUE(count, expr)                                          \
    [](uint32_t argc, const ScriptValue* argv, ScriptValue* result) -> BOOL { \
        (void)argv;                                                           \
        if (argc != (count)) return 0;                                        \
        CiPodData* d = Player();                                              \
        return ScriptAnswer(result, static_cast<int32_t>(d ? (expr) : 0));    \
    }
// Same shape as the macro above but with Normal as the gate. expr may use d and argv: it is
// evaluated only when d is not null and after the argument count has matched, so reading argv[0]
// needs a count of at least 1. The lambda captures nothing, which lets it convert to the plain
// function pointer the table stores.
#define TK58_IPOD_NORMAL(count, expr)                                         \
    [](uint32_t argc, const ScriptValue* argv, ScriptValue* result) -> BOOL { \
        (void)argv;                                                           \
        if (argc != (count)) return 0;                                        \
        CiPodData* d = Normal();                                              \
        return ScriptAnswer(result, static_cast<int32_t>(d ? (expr) : 0));    \
    }
// getter is the bare name Player or Normal and picks the gate row by row. A null client and a null
// expr both end as the empty text.
#define TK58_IPOD_TEXT(count, getter, expr)                                   \
    [](uint32_t argc, const ScriptValue* argv, ScriptValue* result) -> BOOL { \
        (void)argv;                                                           \
        if (argc != (count)) return 0;                                        \
        CiPodData* d = getter();                                              \
        return Text(result, d ? (expr) : nullptr);                            \
    }

// Which list is counted follows the UI state, so the same call can give another total after a
// change of screen.
uint32_t TotalNum(CiPodData& d) {
    switch (d.GetiPodUIState()) {
        case kiPodStateNowPlaying:
        case kiPodStatePlayback:
            return d.GetPlaybackListTotal();
        case kiPodStateDatabase:
        case kiPodStateVideo:
        case kiPodStateSearchResult:
            // A search can leave a playback list on show in a database state; the total then has
            // to come from that list.
            return d.IsSearchedPlaybackList() ? d.GetPlaybackListTotal() : d.GetDatabaseListTotal();
        default:
            return 0;
    }
}

// The search-result state has a total above but no focus here, so it answers 0. That 0 cannot be
// told from a focus on the first row.
uint32_t Focus(CiPodData& d) {
    switch (d.GetiPodUIState()) {
        case kiPodStateNowPlaying:
        case kiPodStatePlayback:
            return d.GetCurrPlayingIndex();
        case kiPodStateDatabase:
        case kiPodStateVideo:
            return d.GetCurrentListFocus();
        default:
            return 0;
    }
}

// The client's own answer is dropped and 0 returned in every case, so a script cannot learn from
// it whether the row was taken.
uint32_t UISelect(CiPodData& d, uint16_t index) {
    switch (d.GetiPodUIState()) {
        case kiPodStateDatabase:
        case kiPodStateVideo:
            d.OnSelectDatabaseList(index);
            break;
        case kiPodStateNowPlaying:
        case kiPodStatePlayback:
            d.OnSelectPlaybackList(index);
            break;
        default:
            break;
    }
    return 0;
}

// Unlike the selection above, the now-playing state has no names here: it gives null, which
// reaches the script as an empty text.
const char16_t* NameAt(CiPodData& d, uint16_t index) {
    switch (d.GetiPodUIState()) {
        case kiPodStateDatabase:
        case kiPodStateVideo:
            return d.GetDbListItemName(index, 0);
        case kiPodStatePlayback:
            return d.GetPbListItemName(index, 0);
        default:
            return nullptr;
    }
}

// "GetiPodArtworkSize" asks 1 for the height; the client's size answers the width for non-zero.
uint32_t ArtworkSize(CiPodData& d, uint32_t which) {
    // The two numberings run opposite ways: a script's 1 becomes 0 and yields the height, while 0
    // or any other number becomes 1 and yields the width.
    return d.GetArtworkNeedDisplaySize(which == 1 ? 0 : 1);
}

uint32_t UpdateArtwork(CiPodData& d) {
    return static_cast<uint32_t>(
        d.DrawArtwork(u"ArtworkArea", d.GetArtworkNeedDisplaySize(1), d.GetArtworkNeedDisplaySize(0)));
}

uint32_t GotoState(CiPodData& d, uint32_t state) {
    // Tested before the cast to a byte below, which would cut 256 to 0 and set a state nobody
    // asked for. An unknown state still answers 1.
    if (state >= kiPodStateCount) return 1;
    if (state == kiPodStatePlayback) {
        // Playback is entered by opening its category and not by setting the state directly; the
        // client's answer is not passed on.
        d.OnOpenCategoryList(kCategoryPlayback);
    } else {
        d.SetiPodUIState(static_cast<uint8_t>(state));
    }
    return 1;
}

BOOL SetiPodUIKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    iPodView* view = View();
    // Only a missing view answers 0. Once there is one the script gets 1 even for a refused
    // command, and the beep from UIKey tells the difference.
    if (!view) return ScriptAnswer(result, 0);
    view->UIKey(ScriptValueToByte(argv[0]), ScriptValueToUInt(argv[1]));
    return ScriptAnswer(result, 1);
}

BOOL SetiPodType(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    iPodView* view = View();
    // Here the answer does tell acceptance. SelectType is reached without a readiness test, so it
    // beeps for a refusal too.
    return ScriptAnswer(result, view ? view->SelectType(ScriptValueToByte(argv[0])) : 0);
}

BOOL GetiPodCurrPlayingMedia(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CiPodData* d = Player();
    // Without a ready player the answer is 255 and not 0, which would read as music.
    return ScriptAnswer(result, d ? d->GetCurrPlayingMedia() : kNoMedia);
}

template <uint8_t (CiPodData::*kGet)()>
BOOL ListIndex(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CiPodData* d = Player();
    // Gated by Player and not Normal, so the index is answered under the player's own control as
    // well; 2 stands for no ready player.
    return ScriptAnswer(result, d ? (d->*kGet)() : kNoList);
}

template <uint16_t (CiPodData::*kSearch)(const char16_t*)>
BOOL Search(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CiPodData* d = Normal();
    const char16_t* text = ScriptValueToString(argv[0]);
    // 65535 covers a player that is not ready, one under its own control and an argument that
    // gives no text; the client's search runs only when all three are ruled out.
    return ScriptAnswer(result, d && text ? (d->*kSearch)(text) : kNotFound);
}

BOOL IsTelephoneOnTalking(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    iPodView* view = View();
    // Asks the host and not the client, so it answers correctly with no iPod connected.
    return ScriptAnswer(result, view && view->Host().TelephoneAudio() ? 1 : 0);
}

// In the order of their registration.
constexpr ScriptMethodRegistrar kiPodViewMethods[] = {
    {u"GetiPodConnectState", TK58_IPOD_VALUE(0, d->IsiPodConnected())},
    {u"SetiPodUIKey", &SetiPodUIKey},
    {u"SetiPodUISelect", TK58_IPOD_VALUE(1, UISelect(*d, ScriptValueToWord(argv[0])))},
    {u"GetiPodTotalNum", TK58_IPOD_NORMAL(0, TotalNum(*d))},
    {u"GetiPodFocus", TK58_IPOD_VALUE(0, Focus(*d))},
    {u"GetiPodPlayTime",
     TK58_IPOD_VALUE(0, d->GetNowPlayingCurrTime() | uint32_t{d->GetNowPlayingTotalTime()} << 16)},
    {u"GetiPodID3", TK58_IPOD_TEXT(1, Player,
                                   d->GetiPodUIState() == kiPodStateNowPlaying
                                       ? d->GetNowPlayingTrackID3(ScriptValueToByte(argv[0]))
                                       : nullptr)},
    {u"GetiPodNameAt", TK58_IPOD_TEXT(1, Player, NameAt(*d, ScriptValueToWord(argv[0])))},
    {u"GetiPodPlayMode",
     TK58_IPOD_VALUE(0, d->GetCurrentShuffleMode() | uint32_t{d->GetCurrentRepeatMode()} << 16)},
    {u"GetiPodPlayState", TK58_IPOD_VALUE(0, d->GetCurrPlayState())},
    {u"GetiPodCurrPlayingMedia", &GetiPodCurrPlayingMedia},
    {u"GetiPodCurrentFolderName", TK58_IPOD_TEXT(0, Player, u"")},
    {u"iPodFiveNoOperate", TK58_IPOD_VALUE(0, 1)},
    {u"IsiPodByMpu", TK58_IPOD_VALUE(0, 1)},
    {u"SetiPodScroll", TK58_IPOD_VALUE(2, 1)},
    {u"SetiPodType", &SetiPodType},
    {u"SetiPodFocus", TK58_IPOD_VALUE(1, d->SetCurrentListFocus(ScriptValueToWord(argv[0])))},
    {u"GetiPodTypeAt", TK58_IPOD_VALUE(0, d->GetSelectedMode().mediaType)},
    {u"GetiPodArtworkSize", TK58_IPOD_VALUE(1, ArtworkSize(*d, ScriptValueToUInt(argv[0])))},
    {u"UpdateiPodArtwork", TK58_IPOD_VALUE(0, UpdateArtwork(*d))},
    {u"GetiPodIsRootMenu", TK58_IPOD_VALUE(0, d->IsiPodInRootMenu())},
    {u"GetiPodIsFirstLevel", TK58_IPOD_VALUE(0, d->IsiPodInFirstLevel())},
    {u"GetiPodPlayNumInfo",
     TK58_IPOD_VALUE(0, d->GetCurrPlayingIndex() | uint32_t{d->GetPlaybackListTotal()} << 16)},
    {u"GetiPodPlayingTrackID3",
     TK58_IPOD_TEXT(1, Normal, d->GetNowPlayingTrackID3(ScriptValueToByte(argv[0])))},
    {u"GetiPodListItemType", TK58_IPOD_NORMAL(0, d->GetCurrListItemType())},
    {u"GetiPodListItemName",
     TK58_IPOD_TEXT(2, Normal,
                    d->GetCurrListItemName(ScriptValueToWord(argv[0]), ScriptValueToByte(argv[1]) != 0))},
    {u"GetiPodListTitleIndex", &ListIndex<&CiPodData::GetCurrListType>},
    {u"GetiPodListCategoryType", &ListIndex<&CiPodData::GetCurrListCategory>},
    {u"GetiPodListTitleName", TK58_IPOD_TEXT(0, Normal, d->GetCurrListTitleName())},
    {u"GetiPodListLevel", TK58_IPOD_VALUE(0, d->GetListLevel())},
    {u"GotoiPodUIState", TK58_IPOD_VALUE(1, GotoState(*d, ScriptValueToUInt(argv[0])))},
    {u"SetSimpleCtrlMode",
     TK58_IPOD_VALUE(
         1, (d->OnSelectControlMode(ScriptValueToUInt(argv[0]) != 0 ? 1 : 0, d->GetDispMediaType()), 1))},
    {u"GetSimpleCtrlMode", TK58_IPOD_VALUE(0, d->GetCurrentControlMode() == 1)},
    {u"SetiPodVideoParking",
     TK58_IPOD_VALUE(1, (d->SetiPodFlag(kFlagVideoAllowed, ScriptValueToUInt(argv[0]) != 0), 1))},
    {u"GetiPodListAlphabitFlag", TK58_IPOD_NORMAL(0, d->GetListAlphabetFlag())},
    {u"SearchiPodListItem", &Search<&CiPodData::SearchListItem>},
    {u"SearchiPodTrack", &Search<&CiPodData::SearchTrack>},
    {u"GetAudiobookSpeed", TK58_IPOD_VALUE(0, d->GetCurrAudiobookSpeed())},
    {u"GetiPodIsVideoPlayingList", TK58_IPOD_VALUE(0, d->IsVideoPlayingList())},
    {u"IsTelephoneOnTalking", &IsTelephoneOnTalking},
};
// Ties the table to the number of methods, so a lost or added row stops the build. Rows that join
// two values put the second in the upper 16 bits: playing index 3 in a list of 12 answers 3 | 12
// << 16 = 786435, and the script has to split it again.
static_assert(std::size(kiPodViewMethods) == 40);

#undef TK58_IPOD_VALUE
#undef TK58_IPOD_NORMAL
#undef TK58_IPOD_TEXT

// The table holds only constants, the lambdas included, so it is complete before this global is
// constructed.
EnrolledScriptObject g_iPodViewScript{u"iPodView", kiPodViewMethods};

}  // namespace
