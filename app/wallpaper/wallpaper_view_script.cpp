// The script object "WallpaperView": the wallpaper screen's 8 script methods.
#include <iterator>
#include <string>

#include "app/script/enrolled_script_object.h"
#include "app/script/script_method.h"
#include "app/script/script_value_convert.h"
#include "app/ui/ui.h"
#include "app/wallpaper/wallpaper_view.h"

namespace {

// Script calls arrive by method name, pass through the table below to a wrapper, and go on to the
// wallpaper view. Each wrapper first demands an exact argument count and returns 0 on a mismatch,
// leaving the result unwritten. It then looks the view up afresh, so no pointer outlives a call,
// and converts its arguments to integers for the view. While there is no UI or no view, the script
// still gets an answer: 0, -1 or an empty text, depending on the method.
WallpaperView* View() {
    return g_pUI ? g_pUI->WallpaperObject() : nullptr;
}

BOOL GetWallpaperListItemCount(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(result, view ? view->GetWallpaperListItemCount(ScriptValueToInt(argv[0])) : 0);
}

BOOL GetWallpaperListName(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    // The engine reads the text after the call returns.
    static std::u16string text;
    WallpaperView* view = View();
    // The static string holds the text until the next call of this method overwrites it, so one
    // answer has to be read before the next is asked for.
    text = view ? view->GetWallpaperListName(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) : u"";
    return ScriptAnswerText(result, text.c_str());
}

BOOL GetImageFilesFromDevice(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    WallpaperView* view = View();
    // Without a view this answers -1, as SetCurrentWallpaper does, while the other numeric methods
    // answer 0.
    return ScriptAnswer(result, view ? view->GetImageFilesFromDevice() : -1);
}

BOOL CanImportFromDevice(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(result, view ? view->CanImportFromDevice() : 0);
}

BOOL ImportImageFromDevice(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(
        result, view ? view->ImportImageFromDevice(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) : 0);
}

BOOL IsImageAlreadyExist(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(result, view ? view->IsImageAlreadyExist(ScriptValueToInt(argv[0])) : 0);
}

BOOL DrawWallpaperPreview(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(
        result, view ? view->DrawWallpaperPreview(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) : 0);
}

BOOL SetCurrentWallpaper(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 2) return 0;
    WallpaperView* view = View();
    return ScriptAnswer(
        result, view ? view->SetCurrentWallpaper(ScriptValueToInt(argv[0]), ScriptValueToInt(argv[1])) : -1);
}

// Scripts reach a function only through its row here, since the functions themselves are local to
// this file.
constexpr ScriptMethodRegistrar kWallpaperViewMethods[] = {
    {{u"GetWallpaperListItemCount", &GetWallpaperListItemCount}},
    {{u"GetWallpaperListName", &GetWallpaperListName}},
    {{u"GetImageFilesFromDevice", &GetImageFilesFromDevice}},
    {{u"CanImportFromDevice", &CanImportFromDevice}},
    {{u"ImportImageFromDevice", &ImportImageFromDevice}},
    {{u"IsImageAlreadyExist", &IsImageAlreadyExist}},
    {{u"DrawWallpaperPreview", &DrawWallpaperPreview}},
    {{u"SetCurrentWallpaper", &SetCurrentWallpaper}},
};
// Adding or dropping a row stops the build until this number is changed too.
static_assert(std::size(kWallpaperViewMethods) == 8);

// Built during static initialisation, which works without a UI because View() runs only inside a
// call.
EnrolledScriptObject g_wallpaperViewScript{u"WallpaperView", kWallpaperViewMethods};

}  // namespace
