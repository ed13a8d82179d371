#pragma once
// The headless UI engine. The real engine draws the layout's screens; this one keeps what the program
// relies on and makes it visible: the registered script objects, the layout's elements (named,
// created on first use), the journal of what the program asked of the layout, and a text console that
// speaks for the layout in tests and in the bench run.
//
// Console (one UTF-8 line per command or event; see console_command.h and console_value.h):
//   in:  call NAME [ARG ...]   -> "ok VALUE" | "ok" (no result written) | "fail" | "unknown" | "error ..."
//                                 (a type-4 VALUE that names no element prints as @?)
//        touch down|move|up X Y -> no answer; WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP to the main
//                                 window, lParam = x | y << 16, wParam MK_LBUTTON while pressed
//        quit                  -> no answer; the main window is destroyed on the main thread
//        capture PATH          -> "ok" | "fail": the composed screen as an 800 x 480 RGB PNG at the host
//                                 path (written beside it as PATH.tmp, then renamed), on the main thread
//   out: msg @ELEMENT ID A B C    (A, B, C unsigned decimal)
//        layout METHOD ARG ...
//        render suspend | render resume
//        state A @ELEMENT 0|1, state B @ELEMENT 0|1
// The console reads standard input (end of input closes the main window too) or serves a Unix socket,
// one client at a time (the socket is mode 0600 in a folder that only this user can write, and only
// clients of this user are served). Lines are read on a reader thread; every call runs on the main
// thread: the reader posts a registered message to the main window and waits for the answer. Output
// lines are written whole under one lock and flushed.
//
// The layout file ("sample.dui") is read as console lines run once inside Initialize, after the
// program registered its dispatchers; blank lines and lines starting with # are skipped. Their
// answers are not printed; a line that fails is reported on standard error. Initialize fails without
// the file.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/types.h"
#include "platform/uiengine/console_command.h"
#include "platform/uiengine/console_value.h"
#include "platform/uiengine/layout_journal.h"
#include "platform/uiengine/method_registry.h"
#include "platform/uiengine/script_value.h"
#include "platform/uiengine/surface_table.h"
#include "platform/win/win_types.h"

class CUIElement;

namespace platform::os {
struct CommandLine;
}

namespace platform::uiengine {

struct ConsoleOptions {
    enum class Mode { None, Stdio, Socket };
    Mode mode = Mode::None;
    int inputFd = 0;   // Stdio: where lines come from
    int outputFd = 1;  // Stdio: where answers and output lines go
    std::string socketPath;

    // --console: standard input and output; --control PATH: the socket; neither: no console.
    static ConsoleOptions FromCommandLine(const platform::os::CommandLine& commandLine);
};

class UIEngine {
public:
    // The one engine of the process. It is never destroyed, so that registrations made and undone by
    // static initialisers and exit routines always find it.
    static UIEngine& Instance();

    // --- script objects ---

    // Adds a dispatcher; script calls try the dispatchers in registration order. Contract:
    //  - with hasMethod: the engine asks it first; an object without the name is skipped; the object
    //    that has it decides: non-zero -> ok, 0 -> fail.
    //  - without hasMethod: a dispatcher answering 0 counts as not having the name and the next one is
    //    tried (so its failures read as unknown).
    // No object takes the name -> unknown. Answers a handle, null for a null dispatcher. Thread-safe.
    MethodHandle RegisterMethod(ScriptDispatcher dispatcher, void* context = nullptr,
                                HasMethodQuery hasMethod = nullptr);
    // The dispatcher is not called any more. FALSE for an unknown handle.
    BOOL UnRegisterMethod(MethodHandle handle);
    // Runs a script call as the layout would (on the calling thread).
    CallOutcome CallScriptMethod(const char16_t* name, uint32_t argc, ScriptValue* argv, ScriptValue* result);

    // --- engine life ---

    // Loads the layout file (a host path) and runs its lines, then starts the console. 0 when the
    // engine runs already, the window is unknown, the file cannot be read or the console cannot be
    // opened. Call on the main thread.
    BOOL Initialize(const char16_t* layoutPath, platform::win::WindowHandle mainWindow);
    // Stops the console and forgets the elements and surfaces. Registrations stay, and so does the
    // journal until the next Initialize (or ClearJournal).
    void Uninitialize();
    bool Initialized() const;
    // The console used by the next Initialize. Until set, the load-time command line decides.
    void SetConsoleOptions(const ConsoleOptions& options);

    // --- layout operations ---

    ElementHandle GetRootElement();
    ElementHandle GetChildElement(ElementHandle element, uint32_t index);
    CUIElement* ElementObject(ElementHandle element);
    // Records the call, prints "layout METHOD ARG ..." and answers {1, 1}. 0 for an unknown element.
    BOOL CallMethod(ElementHandle element, const char16_t* method, uint32_t argc, const ScriptValue* argv,
                    ScriptValue* result);
    // Prints "msg @ELEMENT ID A B C" and answers 1; 0 for an unknown element.
    BOOL SendElementMessage(ElementHandle element, uint32_t message, uint32_t a, uint32_t b, uint32_t c);
    BOOL SetResourceFolder(const char16_t* folder);
    BOOL SetElementStateA(ElementHandle element, BOOL on);
    BOOL SetElementStateB(ElementHandle element, BOOL on);
    BOOL SuspendRender(BOOL suspend);

    // Shared drawing surfaces: a surface over width x height 32-bit pixels of pitch bytes per row
    // (the caller's memory, e.g. a NamedSharedMemory block, which must outlive the surface) and an
    // image element showing it.
    SurfaceHandle CreateSharedSurface(int32_t width, int32_t height, int32_t pitch, void* pixels);
    ElementHandle CreateImageElement(SurfaceHandle surface, uint32_t flags);
    BOOL ReleaseImageElement(ElementHandle element);
    BOOL ReleaseSurface(SurfaceHandle surface);
    // Turns every pixel's alpha byte (the top byte of each little-endian 32-bit pixel) into 255 - alpha.
    BOOL ReverseAlpha(SurfaceHandle surface);

    // --- console and inspection (tests, the console itself) ---

    // Runs one console line on the calling thread (the main thread) and answers what the console
    // would print, or nothing for lines without an answer.
    std::optional<std::string> ExecuteLine(std::string_view line);
    // The element of that name, created on first use; null when not initialised or not a name.
    ElementHandle ElementByName(std::string_view name);
    std::string ElementName(ElementHandle element) const;  // empty for an unknown element
    bool ElementStateA(ElementHandle element) const;
    bool ElementStateB(ElementHandle element) const;
    bool RenderSuspended() const;
    std::u16string ResourceFolder() const;
    // The journal keeps the latest 4096 entries of each kind.
    std::vector<LayoutCall> LayoutCalls() const;
    std::vector<ElementMessage> ElementMessages() const;
    void ClearJournal();
    // Receives every output line (msg, layout, render, state; without its line end) besides the
    // console.
    void SetOutputSink(std::function<void(const std::string&)> sink);

    UIEngine(const UIEngine&) = delete;
    UIEngine& operator=(const UIEngine&) = delete;

private:
    struct State;

    UIEngine();
    ~UIEngine();
    std::optional<std::string> Execute(const ConsoleCommand& command);
    std::optional<std::string> ExecuteCall(const ConsoleCommand& command);
    std::optional<std::string> ExecuteCapture(const ConsoleCommand& command);
    void PostTouch(const ConsoleCommand& command);
    void PostClose();
    // From the console's reader thread: runs a line on the main thread and waits for its answer.
    std::optional<std::string> RunFromReader(std::string_view line);
    void OnConsoleCall(platform::win::WParam sequence);
    bool StartConsole();
    ConsoleValue ToConsoleValue(const ScriptValue& value) const;
    void Emit(const std::string& line);

    std::unique_ptr<State> m_state;
};

}  // namespace platform::uiengine
