/*
 * Forwards free functions to the one UIEngine object, so callers need no engine object of their
 * own. Arguments and results pass straight through, and no state, checking or locking is added
 * here. Handles link the calls: an element handle from the root or child lookup goes into the
 * message, method and state calls, and a surface handle goes into the image element, alpha and
 * release calls.
 */
#include "platform/uiengine/ui_engine_api.h"

using platform::uiengine::ElementHandle;
using platform::uiengine::SurfaceHandle;
using platform::uiengine::UIEngine;

namespace {
// Each forwarder fetches the engine through this at the time of its call, so no reference to it is
// stored in this file.
UIEngine& E() {
    return UIEngine::Instance();
}
}  // namespace

// Turns a handle into the element object by asking the engine, which keeps the mapping; nothing is
// cached here.
CUIElement* CUIElement::FromHandle(ElementHandle handle) {
    return E().ElementObject(handle);
}

// The returned handle is what UIEUnRegisterMethod takes later, so the caller has to keep it. A
// call with the dispatcher alone reaches the engine with a null context and a null hasMethod.
platform::uiengine::MethodHandle UIERegisterMethod(platform::uiengine::ScriptDispatcher dispatcher,
                                                   void* context,
                                                   platform::uiengine::HasMethodQuery hasMethod) {
    return E().RegisterMethod(dispatcher, context, hasMethod);
}
BOOL UIEUnRegisterMethod(platform::uiengine::MethodHandle handle) {
    return E().UnRegisterMethod(handle);
}

BOOL UIEInitialize(const char16_t* layoutPath, platform::win::WindowHandle mainWindow) {
    return E().Initialize(layoutPath, mainWindow);
}
void UIEUninitialize() {
    E().Uninitialize();
}

ElementHandle UIEGetRootElement() {
    return E().GetRootElement();
}
ElementHandle UIEGetChildElement(ElementHandle element, uint32_t index) {
    return E().GetChildElement(element, index);
}
// The last argument, flags in the header, is unnamed because it is dropped here: the engine never
// sees it, and no value of it changes the call.
BOOL UIECallMethod(ElementHandle element, const char16_t* method, uint32_t argc, ScriptValue* argv,
                   ScriptValue* result, uint32_t) {
    return E().CallMethod(element, method, argc, argv, result);
}
BOOL UIESendElementMessage(ElementHandle element, uint32_t message, uint32_t a, uint32_t b, uint32_t c) {
    return E().SendElementMessage(element, message, a, b, c);
}
BOOL UIESetResourceFolder(const char16_t* folder) {
    return E().SetResourceFolder(folder);
}
BOOL UIESetElementStateA(ElementHandle element, BOOL on) {
    return E().SetElementStateA(element, on);
}
BOOL UIESetElementStateB(ElementHandle element, BOOL on) {
    return E().SetElementStateB(element, on);
}
BOOL UIESuspendRender(BOOL suspend) {
    return E().SuspendRender(suspend);
}

SurfaceHandle UIECreateSharedSurface(int32_t width, int32_t height, int32_t pitch, void* pixels) {
    return E().CreateSharedSurface(width, height, pitch, pixels);
}
ElementHandle UIECreateImageElement(SurfaceHandle surface, uint32_t flags) {
    return E().CreateImageElement(surface, flags);
}
BOOL UIEReleaseImageElement(ElementHandle element) {
    return E().ReleaseImageElement(element);
}
BOOL UIEReleaseSurface(SurfaceHandle surface) {
    return E().ReleaseSurface(surface);
}
BOOL UIEReverseAlpha(SurfaceHandle surface) {
    return E().ReverseAlpha(surface);
}
