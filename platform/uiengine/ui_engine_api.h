#pragma once
// The UI engine's interface as the program calls it (see ui_engine.h for what each operation does).
// Registration keeps the role of the engine's register and unregister entry points; their names lose
// the leading underscore because such names are reserved in C++.
#include <cstdint>

#include "platform/os/types.h"
#include "platform/uiengine/script_value.h"
#include "platform/uiengine/ui_element.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/win/win_types.h"

// Script objects. hasMethod is optional; see UIEngine::RegisterMethod for the contract.
platform::uiengine::MethodHandle UIERegisterMethod(platform::uiengine::ScriptDispatcher dispatcher,
                                                   void* context = nullptr,
                                                   platform::uiengine::HasMethodQuery hasMethod = nullptr);
BOOL UIEUnRegisterMethod(platform::uiengine::MethodHandle handle);

// Engine life: the layout file path (a host path) and the main window. 0 on failure.
BOOL UIEInitialize(const char16_t* layoutPath, platform::win::WindowHandle mainWindow);
void UIEUninitialize();

// Layout operations.
platform::uiengine::ElementHandle UIEGetRootElement();
platform::uiengine::ElementHandle UIEGetChildElement(platform::uiengine::ElementHandle element,
                                                     uint32_t index);
// flags: 0. Writes {1, 1} into result (when not null) and answers 1; 0 for an unknown element.
BOOL UIECallMethod(platform::uiengine::ElementHandle element, const char16_t* method, uint32_t argc,
                   ScriptValue* argv, ScriptValue* result, uint32_t flags);
BOOL UIESendElementMessage(platform::uiengine::ElementHandle element, uint32_t message, uint32_t a,
                           uint32_t b, uint32_t c);
// A folder path ending in a separator; recorded.
BOOL UIESetResourceFolder(const char16_t* folder);
BOOL UIESetElementStateA(platform::uiengine::ElementHandle element, BOOL on);
BOOL UIESetElementStateB(platform::uiengine::ElementHandle element, BOOL on);
// 1 stops drawing ("render suspend"), 0 resumes it ("render resume").
BOOL UIESuspendRender(BOOL suspend);

// Shared drawing surfaces (null or 0 on failure).
platform::uiengine::SurfaceHandle UIECreateSharedSurface(int32_t width, int32_t height, int32_t pitch,
                                                         void* pixels);
platform::uiengine::ElementHandle UIECreateImageElement(platform::uiengine::SurfaceHandle surface,
                                                        uint32_t flags);
BOOL UIEReleaseImageElement(platform::uiengine::ElementHandle element);
BOOL UIEReleaseSurface(platform::uiengine::SurfaceHandle surface);
BOOL UIEReverseAlpha(platform::uiengine::SurfaceHandle surface);
