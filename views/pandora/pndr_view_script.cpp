// The script object "PndrView": the Pandora screen's 20 script methods. Unless a method says
// otherwise it answers 0 (or no text) while the Pandora connection is not ready.
#include <cstdint>
#include <iterator>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "protocol/pandora/pndr_data.h"
#include "views/pandora/pndr_view.h"

namespace {

// Indexed by the kind argument of GetPndrTrackID3, so the order is title 0, artist 1, album 2, and
// the range check there must match the length.
constexpr const char16_t* kTrackFallbacks[] = {u"Pndr Title", u"Pndr Artist", u"Pndr Album"};
constexpr uint32_t kArtSide = 200;

PndrView* View() {
    return g_pUI ? g_pUI->PndrObject() : nullptr;
}

// The client while its connection is ready, else null.
CPndrData* Ready() {
    // A missing UI manager, view or client and an unset ready flag all end in null, so callers
    // need one check. A non-null answer also means that View() found a view, which GotoPndrUIState
    // relies on.
    PndrView* view = View();
    CPndrData* data = view ? view->Data() : nullptr;
    return data && data->GetPndrStatusFlag(kPndrFlagReady) ? data : nullptr;
}

BOOL Text(ScriptValue* result, const char16_t* text) {
    return ScriptAnswerText(result, text ? text : u"");
}

// A number read from the ready client.
template <auto kRead>
BOOL Number(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // A wrong argument count returns 0 without writing a result, unlike the answer 0 below, which
    // is a written value. kRead is a captureless lambda used as a template argument, so each table
    // row gets its own function with the signature the registrar takes.
    if (argc != 0) return 0;
    CPndrData* data = Ready();
    return ScriptAnswer(result, data ? static_cast<uint32_t>(kRead(*data)) : 0u);
}

// An accepted change beeps the normal beep and answers 1; a refused one the failure beep and 0.
BOOL Confirm(ScriptValue* result, bool accepted) {
    // The answer does not depend on the beep: without a view the beep is left out and the result
    // is still written.
    if (PndrView* view = View()) view->Host().TxBeep(accepted ? 0 : 1);
    return ScriptAnswer(result, accepted ? 1 : 0);
}

BOOL GetPndrConnectState(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, Ready() ? 1 : 0);
}

BOOL SetPndrUIKey(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    PndrView* view = View();
    // No Ready() here, since SendKey checks the connection itself and gives the failure beep.
    return ScriptAnswer(result,
                        view ? view->SendKey(ScriptValueToUInt(argv[0]), ScriptValueToUInt(argv[1])) : 0);
}

BOOL GetPndrTrackID3(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    const int32_t kind = ScriptValueToInt(argv[0]);
    // The kind is read as signed and checked before it is narrowed to a byte and used as an index.
    // Kind 1 without a text from the client answers "Pndr Artist"; kind 3 or -1 answers an empty
    // text.
    if (!data || kind < 0 || kind > 2) return Text(result, u"");
    const char16_t* text = data->GetTrackID3(static_cast<uint8_t>(kind));
    return Text(result, text ? text : kTrackFallbacks[kind]);
}

BOOL SetPndrFocus(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    if (!data) return ScriptAnswer(result, 0);
    data->SetStationFocus(ScriptValueToByte(argv[0]));
    return ScriptAnswer(result, 1);
}

BOOL GetPndrListItemName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    if (!data) return Text(result, u"");
    const char16_t* name = data->GetStationItemName(static_cast<uint16_t>(ScriptValueToUInt(argv[0])));
    // A ready client without a name for the item gives this placeholder, while a connection that
    // is not ready gives an empty text, so the layout can tell the two apart.
    return Text(result, name ? name : u"ListItem Name");
}

BOOL GetPndrListItemFlags(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    return ScriptAnswer(
        result, data ? data->GetStationItemFlags(static_cast<uint16_t>(ScriptValueToUInt(argv[0]))) : 0u);
}

BOOL GetPndrActiveStationName(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    CPndrData* data = Ready();
    if (!data) return Text(result, u"");
    const char16_t* name = data->GetActiveStationName();
    return Text(result, name ? name : u"Active Station Name");
}

BOOL GotoPndrUIState(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    // Only the now-playing state is acted on; another value leaves the client as it is.
    if (data && ScriptValueToInt(argv[0]) == kPndrStateNowPlaying) {
        // The state is set before the message goes out, so a layout that queries the client on the
        // notice finds the new state.
        data->SetPndrUIState(kPndrStateNowPlaying);
        View()->Host().ViewSendMessage(kPndrNoticeUIState, kPndrStateNowPlaying, 0);
    }
    // The answer is 0 whether or not the state was changed; the message is what reports the
    // change.
    return ScriptAnswer(result, 0);
}

BOOL SetPndrStationOrder(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    if (!data) return ScriptAnswer(result, 0);
    return Confirm(result, data->OnSetStationOrder(ScriptValueToByte(argv[0])) != 0);
}

BOOL NewPndrStation(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    CPndrData* data = Ready();
    if (!data) return ScriptAnswer(result, 0);
    return Confirm(result, data->OnNewPndrStation(ScriptValueToByte(argv[0])) != 0);
}

BOOL GetPndrAlbumArtSize(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    // One argument must be passed but its value is not read: the art is square, so 200 answers for
    // either side.
    if (argc != 1) return 0;
    return ScriptAnswer(result, Ready() ? kArtSide : 0u);
}

BOOL UpdatePandoraAlbumArt(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    PndrView* view = View();
    // Needs only a client, not a ready connection, and answers 1 even when nothing could be drawn.
    // The size matches kArtSide, which the layout gets from GetPndrAlbumArtSize.
    if (CPndrData* data = view ? view->Data() : nullptr) data->DrawAblumArt(u"PandoraAlbumArtArea", 200, 200);
    return ScriptAnswer(result, 1);
}

constexpr ScriptMethodRegistrar kPndrViewMethods[] = {
    {u"GetPndrConnectState", &GetPndrConnectState},
    {u"SetPndrUIKey", &SetPndrUIKey},
    {u"GetPndrPlayTime", &Number<[](CPndrData& d) {
         // Two times in one number: the current one in the low 16 bits, the total above it.
         // Current 65 and total 240 give 240 * 65536 + 65 = 15728705. The shift binds tighter than
         // the OR.
         return static_cast<uint32_t>(d.GetTrackCurrTime()) | static_cast<uint32_t>(d.GetTrackTotalTime())
                                                                  << 16;
     }>},
    {u"GetPndrTrackID3", &GetPndrTrackID3},
    {u"GetPndrPlayState", &Number<[](CPndrData& d) { return d.GetPlayStatus(); }>},
    {u"GetPndrPlayingStationIndex", &Number<[](CPndrData& d) { return d.GetPlayingStationIndex(); }>},
    {u"SetPndrFocus", &SetPndrFocus},
    {u"GetPndrFocus", &Number<[](CPndrData& d) { return d.GetStationFocus(); }>},
    {u"GetPndrListNum", &Number<[](CPndrData& d) { return d.GetStationTotal(); }>},
    {u"GetPndrListItemName", &GetPndrListItemName},
    {u"GetPndrListItemFlags", &GetPndrListItemFlags},
    {u"GetPndrActiveStationName", &GetPndrActiveStationName},
    {u"GetPndrActiveStationFlags", &Number<[](CPndrData& d) { return d.GetActiveStationFlags(); }>},
    {u"GotoPndrUIState", &GotoPndrUIState},
    {u"GetPndrPlayingTrackRating", &Number<[](CPndrData& d) { return d.GetPlayingTrackRating(); }>},
    {u"GetPndrStationOrder", &Number<[](CPndrData& d) { return d.GetStationOrder(); }>},
    {u"SetPndrStationOrder", &SetPndrStationOrder},
    {u"NewPndrStation", &NewPndrStation},
    {u"GetPndrAlbumArtSize", &GetPndrAlbumArtSize},
    {u"UpdatePandoraAlbumArt", &UpdatePandoraAlbumArt},
};
// Stops the build when a row is added or dropped without this count being changed too.
static_assert(std::size(kPndrViewMethods) == 20);

// The table is constexpr, so it is complete before this object's constructor runs, whatever the
// order of static initialization.
EnrolledScriptObject g_pndrViewScript{u"PndrView", kPndrViewMethods};

}  // namespace
