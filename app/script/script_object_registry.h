#pragma once
// The program's script objects and their registration with the UI engine.
//
// The order of registration is fixed by kScriptObjectOrder. Each script object enrols itself at its
// name's place when the program loads (EnrolledScriptObject, one line next to the object's methods);
// a name outside the list does not compile. Start-up registers the enrolled objects in that order
// before the engine is initialised, and shutdown unregisters them in the reverse order after the
// engine is uninitialised.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/script/script_object.h"
#include "platform/uiengine/script_value.h"

inline constexpr size_t kScriptObjectCount = 41;

// The script objects in registration order.
inline constexpr std::array<std::u16string_view, kScriptObjectCount> kScriptObjectOrder = {
    u"BTView",        u"DabView",    u"FactoryVersion",  u"FactorySystem",  u"FactoryRadio",
    u"FactoryTFT",    u"FactoryDVD", u"FactoryKey",      u"FactoryView",    u"HdRadioView",
    u"StartMsg",      u"RadioView",  u"GeneralSetting",  u"TimeSetting",    u"SoundSetting",
    u"VideoSetting",  u"BTSetting",  u"LanguageSetting", u"VolumeSetting",  u"RatingSetting",
    u"OtherSetting",  u"SetupView",  u"SwcView",         u"AuxView",        u"PwdLockView",
    u"OutDraw",       u"EQView",     u"HomeView",        u"iPodView",       u"LightView",
    u"MediaView",     u"MpegView",   u"PndrView",        u"SpeakerSetting", u"OsdLanguageView",
    u"SxmView",       u"TvView",     u"UpgradeView",     u"VideoWindow",    u"UI",
    u"WallpaperView",
};

// A name of kScriptObjectOrder, checked when the program is compiled.
class ScriptObjectName {
public:
    consteval ScriptObjectName(const char16_t* name) : m_index(IndexOf(name)) {}

    constexpr size_t Index() const { return m_index; }
    // The name as a zero-terminated string (the list holds literals).
    constexpr const char16_t* Text() const { return kScriptObjectOrder[m_index].data(); }

private:
    static consteval size_t IndexOf(std::u16string_view name) {
        for (size_t i = 0; i < kScriptObjectOrder.size(); ++i) {
            if (kScriptObjectOrder[i] == name) return i;
        }
        throw "not a script object of kScriptObjectOrder";  // stops the compilation
    }

    size_t m_index;
};

class ScriptObjectRegistry {
public:
    using RegisterFunction = platform::uiengine::MethodHandle (*)(platform::uiengine::ScriptDispatcher, void*,
                                                                  platform::uiengine::HasMethodQuery);
    using UnregisterFunction = BOOL (*)(platform::uiengine::MethodHandle);

    ScriptObjectRegistry(RegisterFunction registerMethod, UnregisterFunction unregisterMethod)
        : m_register(registerMethod), m_unregister(unregisterMethod) {}
    ScriptObjectRegistry(const ScriptObjectRegistry&) = delete;
    ScriptObjectRegistry& operator=(const ScriptObjectRegistry&) = delete;

    // The program's registry, registering with the UI engine.
    static ScriptObjectRegistry& Instance();

    // Puts the object at its name's place. A second object for a taken place is refused (false) and
    // reported by Problems.
    bool Enrol(ScriptObjectName name, ScriptObject& object);

    // Hands every enrolled object's dispatcher to the engine, in order, and keeps the handles. Objects
    // registered already are left as they are.
    void RegisterAll();
    // In the reverse order: takes each dispatcher back from the engine, then frees the object's table.
    void UnregisterAll();

    // The enrolled objects in registration order.
    std::vector<ScriptObject*> Objects() const;
    // Whether the object at that place holds an engine registration.
    bool IsRegistered(ScriptObjectName name) const { return m_handles[name.Index()] != nullptr; }

    // What is wrong with the enrolled objects, one line each (empty when nothing is): a place enrolled
    // twice, a method without name or handler, a name twice in one table or in two objects. Fills
    // every table.
    std::vector<std::string> Problems() const;

private:
    RegisterFunction m_register;
    UnregisterFunction m_unregister;
    std::array<ScriptObject*, kScriptObjectCount> m_objects{};
    std::array<platform::uiengine::MethodHandle, kScriptObjectCount> m_handles{};
    std::array<bool, kScriptObjectCount> m_conflict{};
};

// Start-up: every script object registered with the engine; call before UIEInitialize.
void RegisterScriptObjects();
// Shutdown: every registration undone and the method tables freed; call after UIEUninitialize.
void UnregisterScriptObjects();
