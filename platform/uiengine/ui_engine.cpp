/*
 * Runs the program's side of a layout without drawing it: script calls go to registered
 * dispatchers, and layout operations are journalled and printed as text lines. Console text is
 * parsed into commands; calls and captures from the reader thread are handed to the main thread
 * through one pending slot and a posted message, while touches and quits just post window
 * messages. Engine state and the pending slot have separate mutexes, and neither is held while a
 * script handler runs or an output line is emitted. Initialize must come before elements can be
 * named, and Uninitialize wakes a waiting reader before it stops the console.
 */
#include "platform/uiengine/ui_engine.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>

#include "platform/board/board.h"
#include "platform/ddraw/compositor.h"
#include "platform/gdi/png_writer.h"
#include "platform/os/command_line.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/console_channel.h"
#include "platform/uiengine/console_output.h"
#include "platform/uiengine/element_table.h"
#include "platform/win/window.h"

namespace platform::uiengine {
namespace {

// A result string longer than this is cut: the console answers on one bounded line.
constexpr size_t kResultTextMax = 64 * 1024;
// How often a reader waiting for the main thread checks that the main window still exists.
constexpr auto kReaderPoll = std::chrono::milliseconds(100);

// Pairs a console touch action with the mouse message that PostTouch sends for it.
struct TouchMessage {
    ConsoleCommand::Touch touch;
    uint32_t message;
};
constexpr TouchMessage kTouchMessages[] = {
    {ConsoleCommand::Touch::Down, win::WM_LBUTTONDOWN},
    {ConsoleCommand::Touch::Move, win::WM_MOUSEMOVE},
    {ConsoleCommand::Touch::Up, win::WM_LBUTTONUP},
};

// Builds the whole line first and writes it with one call, so its pieces are not interleaved with
// other writers. Standard error keeps it apart from console answers on standard output.
void Report(const std::string& text) {
    const std::string line = "UI engine: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The hand-over record between RunFromReader and OnConsoleCall, guarded by callMutex. The sequence
// ties a posted message to its call, taken is set once the main thread starts running it, and done
// once the answer is stored.
struct PendingCall {
    uint64_t sequence = 0;
    ConsoleCommand command;
    bool taken = false;
    bool done = false;
    std::optional<std::string> answer;
};

// Tests the start of the answer, so "error bad argument" is a failure but "ok error" is not.
bool IsFailureAnswer(const std::string& answer) {
    return answer == "fail" || answer == "unknown" || answer.rfind("error", 0) == 0;
}

}  // namespace

ConsoleOptions ConsoleOptions::FromCommandLine(const os::CommandLine& commandLine) {
    ConsoleOptions options;
    // A socket path wins when both switches are given.
    if (!commandLine.control.empty()) {
        options.mode = Mode::Socket;
        options.socketPath = commandLine.control;
    } else if (commandLine.console) {
        options.mode = Mode::Stdio;
    }
    return options;
}

// Holds two independent locks: mutex for the engine's data and callMutex for the console call in
// flight. No method here holds both at once; keep it so, or fix one order for taking them.
struct UIEngine::State {
    MethodRegistry registry;

    mutable std::mutex mutex;  // guards everything from here to the console
    bool initialised = false;
    win::WindowHandle window = nullptr;
    ElementTable elements;
    SurfaceTable surfaces;
    LayoutJournal journal;
    ElementHandle root = nullptr;
    bool renderSuspended = false;
    std::u16string resourceFolder;
    std::optional<ConsoleOptions> consoleOptions;
    // Both message numbers stay 0 until the first Initialize and are kept through Uninitialize, so
    // a later run reuses them and their handlers.
    uint32_t callMessage = 0;
    uint32_t closeMessage = 0;

    // Must stay declared before channel, which is constructed from it and destroyed before it.
    ConsoleOutput output;
    ConsoleChannel channel{output};
    // Atomic because touches run on the reader thread as well as on the main thread, outside both
    // locks.
    std::atomic<bool> touchPressed{false};

    // The one console call in flight between the reader and the main thread.
    std::mutex callMutex;
    std::condition_variable callDone;
    std::optional<PendingCall> pending;
    uint64_t nextSequence = 0;
    bool stopping = false;
};

UIEngine& UIEngine::Instance() {
    static UIEngine* const engine = new UIEngine();
    return *engine;
}

UIEngine::UIEngine() : m_state(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State type to destroy it, and the header only
// declares that type.
UIEngine::~UIEngine() = default;

// --- script objects ---

MethodHandle UIEngine::RegisterMethod(ScriptDispatcher dispatcher, void* context, HasMethodQuery hasMethod) {
    return m_state->registry.Register(dispatcher, context, hasMethod);
}

BOOL UIEngine::UnRegisterMethod(MethodHandle handle) {
    return m_state->registry.Unregister(handle) ? 1 : 0;
}

CallOutcome UIEngine::CallScriptMethod(const char16_t* name, uint32_t argc, ScriptValue* argv,
                                       ScriptValue* result) {
    // Called without the engine lock, so a dispatcher may use layout operations, which take that
    // lock themselves.
    return m_state->registry.Call(name, argc, argv, result);
}

// --- engine life ---

BOOL UIEngine::Initialize(const char16_t* layoutPath, win::WindowHandle mainWindow) {
    State& s = *m_state;
    if (!layoutPath || !win::IsWindow(mainWindow)) return 0;
    {
        // The lock is dropped after this check, so the file is read without blocking other
        // callers.
        std::lock_guard lock(s.mutex);
        if (s.initialised) return 0;
    }
    const std::string path = os::ToUtf8(layoutPath);
    struct stat st {};
    std::ifstream file;
    // Requires a regular file, since opening a directory can succeed on Linux and opening a FIFO
    // can block.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) file.open(path);
    if (!file.is_open()) {
        Report("cannot read the layout file '" + path + "'");
        return 0;
    }
    // The whole file is read before any engine state changes, so an unreadable file leaves the
    // engine as it was.
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(std::move(line));

    {
        std::lock_guard lock(s.mutex);
        // Handlers are installed once per process; a second Initialize finds the number set and
        // skips this. They may capture this because the engine is never destroyed.
        if (!s.callMessage) {
            s.callMessage = win::RegisterWindowMessage(u"UIEngineConsoleCall");
            s.closeMessage = win::RegisterWindowMessage(u"UIEngineConsoleClose");
            win::SetMessageHandler(s.callMessage, [this](win::WindowHandle, win::WParam w, win::LParam) {
                OnConsoleCall(w);
                return win::LResult{0};
            });
            win::SetMessageHandler(s.closeMessage, [](win::WindowHandle window, win::WParam, win::LParam) {
                win::DestroyWindow(window);
                return win::LResult{0};
            });
        }
        // Set before the layout lines run, because ElementByName answers null until then. The lock
        // is released before those lines as well, since the operations they reach take it again
        // and std::mutex is not recursive.
        s.initialised = true;
        s.window = mainWindow;
        s.journal.Clear();
        s.root = s.elements.Obtain("root", nullptr);
        s.elements.Obtain("screen", s.root);  // the root's first child, which drawing suspension switches
        s.renderSuspended = false;
    }

    // Reports name the file without its folder: "/app/sample.dui" becomes "sample.dui", and a path
    // without a slash is used whole.
    const auto slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Leading blanks are ignored, so "  # note" is a comment, and a line holding just the '\r'
        // of a CRLF ending counts as blank.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        // A failing line does not stop the load; the following lines still run. Touch and quit
        // lines give no answer and are not reported.
        const auto answer = ExecuteLine(line);
        if (answer && IsFailureAnswer(*answer))
            Report(fileName + ":" + std::to_string(i + 1) + ": '" + line + "': " + *answer);
    }

    // Started last, so console calls cannot overtake the layout lines. If it fails, Uninitialize
    // undoes the steps above and the caller may try Initialize again.
    if (!StartConsole()) {
        Uninitialize();
        return 0;
    }
    return 1;
}

bool UIEngine::StartConsole() {
    State& s = *m_state;
    ConsoleOptions options;
    {
        // Copies the options and releases the lock before the channel starts, because a line
        // arriving at once on the reader thread needs the same lock.
        std::lock_guard lock(s.mutex);
        options = s.consoleOptions.value_or(ConsoleOptions::FromCommandLine(os::LoadTimeCommandLine()));
    }
    auto onLine = [this](std::string_view line) { return RunFromReader(line); };
    switch (options.mode) {
        case ConsoleOptions::Mode::None:
            return true;
        case ConsoleOptions::Mode::Stdio:
            // A console reader that went away must not kill the program with SIGPIPE.
            signal(SIGPIPE, SIG_IGN);
            if (s.channel.StartStream(options.inputFd, options.outputFd, onLine, [this] { PostClose(); }))
                return true;
            Report("cannot start the console");
            return false;
        // Unlike the stream, the socket is given no end-of-input callback, so a client that
        // disconnects does not post a close from here.
        case ConsoleOptions::Mode::Socket: {
            std::string error;
            if (s.channel.StartSocket(options.socketPath, onLine, &error)) return true;
            Report("console: " + error);
            return false;
        }
    }
    return false;
}

// Stops in a fixed order: refuse and wake the reader, stop the channel, clear the engine data,
// then reset the call slot. A call while the engine is not initialised does nothing.
void UIEngine::Uninitialize() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (!s.initialised) return;
    }
    {
        // Must come before the channel stops: a reader waiting in RunFromReader needs an answer
        // from the main thread, which is busy here and cannot give one. The flag ends that wait.
        std::lock_guard lock(s.callMutex);
        s.stopping = true;
    }
    s.callDone.notify_all();
    s.channel.Stop();
    {
        std::lock_guard lock(s.mutex);
        s.elements.Clear();
        s.surfaces.Clear();
        s.root = nullptr;
        s.window = nullptr;
        s.initialised = false;
        s.renderSuspended = false;
    }
    // Otherwise a touch left down in this run would make the next run's moves carry MK_LBUTTON.
    s.touchPressed = false;
    // The flag is lowered after the channel has been stopped, so calls arriving during the
    // shutdown are still refused, and the next Initialize starts with an empty slot.
    std::lock_guard lock(s.callMutex);
    s.pending.reset();
    s.stopping = false;
}

bool UIEngine::Initialized() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->initialised;
}

void UIEngine::SetConsoleOptions(const ConsoleOptions& options) {
    std::lock_guard lock(m_state->mutex);
    m_state->consoleOptions = options;
}

// --- layout operations ---

ElementHandle UIEngine::GetRootElement() {
    std::lock_guard lock(m_state->mutex);
    return m_state->initialised ? m_state->root : nullptr;
}

ElementHandle UIEngine::GetChildElement(ElementHandle element, uint32_t index) {
    std::lock_guard lock(m_state->mutex);
    return m_state->elements.Child(element, index);
}

CUIElement* UIEngine::ElementObject(ElementHandle element) {
    std::lock_guard lock(m_state->mutex);
    const ElementTable::Element* e = m_state->elements.Get(element);
    return e ? e->object.get() : nullptr;
}

// Takes the lock twice, once to check the element and once to journal the call. The arguments are
// converted in between without it, because ToConsoleValue looks up element names under the same
// lock. An unknown element leaves no journal entry and no output.
BOOL UIEngine::CallMethod(ElementHandle element, const char16_t* method, uint32_t argc,
                          const ScriptValue* argv, ScriptValue* result) {
    if (!method || (argc && !argv)) return 0;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->elements.Get(element)) return 0;
    }
    LayoutCall call;
    call.element = element;
    call.method = os::ToUtf8(method);
    std::string line = "layout " + call.method;
    for (uint32_t i = 0; i < argc; ++i) {
        call.args.push_back(ToConsoleValue(argv[i]));
        line += " " + call.args.back().Format();
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->journal.Add(std::move(call));
    }
    // Printed after the lock is released, so an output sink may query the engine from inside its
    // callback.
    Emit(line);
    if (result) *result = ScriptValue::Integer(1);
    return 1;
}

BOOL UIEngine::SendElementMessage(ElementHandle element, uint32_t message, uint32_t a, uint32_t b,
                                  uint32_t c) {
    // The name is copied under the lock because the element may be removed once it is released.
    // For root, message 7 and values 1, 2, 3 the line is "msg @root 7 1 2 3".
    std::string name;
    {
        std::lock_guard lock(m_state->mutex);
        const ElementTable::Element* e = m_state->elements.Get(element);
        if (!e) return 0;
        name = e->name;
        m_state->journal.Add(ElementMessage{element, message, a, b, c});
    }
    Emit("msg @" + name + " " + std::to_string(message) + " " + std::to_string(a) + " " + std::to_string(b) +
         " " + std::to_string(c));
    return 1;
}

BOOL UIEngine::SetResourceFolder(const char16_t* folder) {
    if (!folder) return 0;
    std::lock_guard lock(m_state->mutex);
    m_state->resourceFolder = folder;
    return 1;
}

BOOL UIEngine::SetElementStateA(ElementHandle element, BOOL on) {
    std::string name;
    {
        std::lock_guard lock(m_state->mutex);
        ElementTable::Element* e = m_state->elements.Get(element);
        if (!e) return 0;
        // Any non-zero value counts as on: 5 is stored as true and printed as 1. The line is
        // printed even when the state does not change.
        e->stateA = on != 0;
        name = e->name;
    }
    Emit("state A @" + name + (on ? " 1" : " 0"));
    return 1;
}

BOOL UIEngine::SetElementStateB(ElementHandle element, BOOL on) {
    std::string name;
    {
        std::lock_guard lock(m_state->mutex);
        ElementTable::Element* e = m_state->elements.Get(element);
        if (!e) return 0;
        e->stateB = on != 0;
        name = e->name;
    }
    Emit("state B @" + name + (on ? " 1" : " 0"));
    return 1;
}

BOOL UIEngine::SuspendRender(BOOL suspend) {
    {
        std::lock_guard lock(m_state->mutex);
        // Initialize and Uninitialize both reset this, so a suspension does not carry over into
        // the next run.
        m_state->renderSuspended = suspend != 0;
    }
    Emit(suspend ? "render suspend" : "render resume");
    return 1;
}

SurfaceHandle UIEngine::CreateSharedSurface(int32_t width, int32_t height, int32_t pitch, void* pixels) {
    std::lock_guard lock(m_state->mutex);
    return m_state->surfaces.Create(width, height, pitch, pixels);
}

ElementHandle UIEngine::CreateImageElement(SurfaceHandle surface, uint32_t) {
    std::lock_guard lock(m_state->mutex);
    State& s = *m_state;
    // The surface must exist at this moment; the element stores its handle, not a copy of the
    // pixels.
    if (!s.initialised || !s.surfaces.Get(surface)) return nullptr;
    const ElementHandle element = s.elements.Obtain(s.elements.FreshName("image"), nullptr);
    s.elements.Get(element)->surface = surface;
    return element;
}

BOOL UIEngine::ReleaseImageElement(ElementHandle element) {
    std::lock_guard lock(m_state->mutex);
    const ElementTable::Element* e = m_state->elements.Get(element);
    // A stored surface handle marks an image element, so root, screen and elements created by name
    // cannot be removed through this call.
    if (!e || !e->surface) return 0;
    return m_state->elements.Remove(element) ? 1 : 0;
}

// An image element showing the surface keeps the old handle, which no longer resolves. It can
// still be released, since that checks the stored handle and not the surface table.
BOOL UIEngine::ReleaseSurface(SurfaceHandle surface) {
    std::lock_guard lock(m_state->mutex);
    return m_state->surfaces.Release(surface) ? 1 : 0;
}

BOOL UIEngine::ReverseAlpha(SurfaceHandle surface) {
    std::lock_guard lock(m_state->mutex);
    return m_state->surfaces.ReverseAlpha(surface) ? 1 : 0;
}

// --- console ---

std::optional<std::string> UIEngine::ExecuteLine(std::string_view line) {
    const ConsoleCommand command = ConsoleCommand::Parse(line);
    if (command.kind == ConsoleCommand::Kind::Empty) return std::nullopt;
    if (command.kind == ConsoleCommand::Kind::Error) return "error " + command.error;
    return Execute(command);
}

// Shared by the layout file, the main thread's message handler and the reader thread. The reader
// comes here directly for touch and quit, so those cases may only post messages and must not wait
// for the main thread.
std::optional<std::string> UIEngine::Execute(const ConsoleCommand& command) {
    switch (command.kind) {
        case ConsoleCommand::Kind::Call:
            return ExecuteCall(command);
        case ConsoleCommand::Kind::Touch:
            PostTouch(command);
            return std::nullopt;
        case ConsoleCommand::Kind::Quit:
            PostClose();
            return std::nullopt;
        case ConsoleCommand::Kind::Capture:
            return ExecuteCapture(command);
        case ConsoleCommand::Kind::Error:
            return "error " + command.error;
        case ConsoleCommand::Kind::Empty:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> UIEngine::ExecuteCall(const ConsoleCommand& command) {
    // There is at most one string per argument, so the reserved space is never outgrown. Growth
    // would move the strings, and short text stored inside a string object would change its
    // address under the pointers in argv.
    std::vector<std::u16string> strings;
    strings.reserve(command.args.size());  // the arguments point into it
    std::vector<ScriptValue> argv;
    for (const ConsoleValue& arg : command.args) {
        switch (arg.type) {
            case ScriptValue::kString:
                strings.push_back(os::FromUtf8(arg.text));
                argv.push_back(ScriptValue::String(strings.back().c_str()));
                break;
            case ScriptValue::kElement:
                // Naming an element here is enough to create it; before Initialize the argument is
                // a null element.
                argv.push_back(ScriptValue::Element(ElementByName(arg.text)));
                break;
            default:
                argv.push_back({arg.type, arg.bits});
                break;
        }
    }
    const std::u16string name = os::FromUtf8(command.name);
    // Type 0 means that no result was written. If the handler leaves it so, the value formats to
    // nothing and the answer is a plain "ok".
    ScriptValue result{0, 0};
    const auto outcome = m_state->registry.Call(name.c_str(), static_cast<uint32_t>(argv.size()),
                                                argv.empty() ? nullptr : argv.data(), &result);
    switch (outcome) {
        case CallOutcome::Ok: {
            // Formatted here, on the main thread, while the handler's text is still valid.
            const std::string value = ToConsoleValue(result).Format();
            return value.empty() ? "ok" : "ok " + value;
        }
        case CallOutcome::Fail:
            return "fail";
        case CallOutcome::Unknown:
            break;
    }
    return "unknown";
}

std::optional<std::string> UIEngine::ExecuteCapture(const ConsoleCommand& command) {
    ddraw::ComposedFrame frame;
    ddraw::ComposeScreen(frame);
    return gdi::WritePng(command.path, frame.width, frame.height, frame.pixels) ? "ok" : "fail";
}

void UIEngine::PostTouch(const ConsoleCommand& command) {
    State& s = *m_state;
    uint32_t message = 0;
    for (const TouchMessage& t : kTouchMessages)
        if (t.touch == command.touch) message = t.message;
    // The pressed state is updated before the key flags are worked out, so a down message carries
    // MK_LBUTTON, moves after it do too, and the up message carries 0.
    if (command.touch == ConsoleCommand::Touch::Down) s.touchPressed = true;
    if (command.touch == ConsoleCommand::Touch::Up) s.touchPressed = false;
    const win::WParam keys = s.touchPressed ? win::MK_LBUTTON : 0;
    win::SetCursorPos(command.x, command.y);
    win::WindowHandle window = nullptr;
    {
        std::lock_guard lock(s.mutex);
        window = s.window;
    }
    // Without an engine window the message goes to the process's main window. The position is
    // packed into one number: x 10 and y 20 give 10 + 20 * 65536 = 1310730.
    win::PostMessage(window ? window : win::GetMainWindow(), message, keys,
                     static_cast<win::LParam>(command.x | (static_cast<uint32_t>(command.y) << 16)));
    // Inside a claimed region the panel reports the touch to the touch-key driver as well.
    if (command.touch == ConsoleCommand::Touch::Move) return;
    // A result of 0 means there is nothing to tell the driver. The mouse message above has been
    // posted by then, so the driver message comes in addition to it.
    const uint32_t driverMessage =
        board::PanelTouch(command.touch == ConsoleCommand::Touch::Down, command.x, command.y);
    const auto* touchKeyWindow = static_cast<const win::WindowObject*>(board::TouchKeyWindow());
    if (driverMessage && touchKeyWindow)
        win::PostMessage(const_cast<win::WindowHandle>(touchKeyWindow), driverMessage, 0, 0);
}

// Posts instead of destroying the window directly, because this can run on the reader thread while
// the close handler runs where the window's messages are handled. Without a running engine the
// window is null and nothing is posted.
void UIEngine::PostClose() {
    win::WindowHandle window = nullptr;
    uint32_t message = 0;
    {
        std::lock_guard lock(m_state->mutex);
        window = m_state->window;
        message = m_state->closeMessage;
    }
    if (window && message) win::PostMessage(window, message, 0, 0);
}

// Fills the pending slot, posts its sequence number to the main window and sleeps until the answer
// is stored, the engine stops, or the window vanishes before the call was taken. An empty result
// means that no answer was obtained.
std::optional<std::string> UIEngine::RunFromReader(std::string_view line) {
    State& s = *m_state;
    ConsoleCommand command = ConsoleCommand::Parse(line);
    // Calls and captures run on the main thread, where drawing happens.
    if (command.kind != ConsoleCommand::Kind::Call && command.kind != ConsoleCommand::Kind::Capture)
        return Execute(command);

    win::WindowHandle window = nullptr;
    uint32_t message = 0;
    {
        std::lock_guard lock(s.mutex);
        window = s.window;
        message = s.callMessage;
    }
    uint64_t sequence = 0;
    {
        std::lock_guard lock(s.callMutex);
        if (s.stopping) return std::nullopt;
        sequence = ++s.nextSequence;
        // The slot is filled before the message is posted, because OnConsoleCall drops a message
        // that finds no matching call.
        s.pending.emplace();
        s.pending->sequence = sequence;
        s.pending->command = std::move(command);
    }
    // Held across the post, so the main thread cannot take the call until the wait below releases
    // the lock.
    std::unique_lock lock(s.callMutex);
    if (!win::PostMessage(window, message, static_cast<win::WParam>(sequence), 0)) {
        s.pending.reset();
        return std::nullopt;
    }
    while (s.pending && !s.pending->done && !s.stopping) {
        // A call already taken is being run: wait for it even if it destroys the window.
        if (s.callDone.wait_for(lock, kReaderPoll) == std::cv_status::timeout && !s.pending->taken &&
            !win::IsWindow(window))
            break;
    }
    std::optional<std::string> answer;
    if (s.pending && s.pending->done) answer = s.pending->answer;
    // Clearing the slot also cancels a call that was given up. If call 7 is abandoned and call 8
    // is pending, a late message 7 matches nothing and is ignored.
    s.pending.reset();
    return answer;
}

// Runs on the main thread when the posted message arrives. It claims the call, works on a copy of
// the command and then publishes the answer.
void UIEngine::OnConsoleCall(win::WParam sequence) {
    State& s = *m_state;
    ConsoleCommand command;
    {
        std::lock_guard lock(s.callMutex);
        if (!s.pending || s.pending->sequence != sequence || s.pending->taken) return;
        s.pending->taken = true;
        command = s.pending->command;
    }
    // Runs without callMutex, so the waiting reader can keep polling and a handler that calls
    // Uninitialize does not block on a lock its own thread holds.
    auto answer = Execute(command);
    {
        std::lock_guard lock(s.callMutex);
        // Checked again because the slot may have been cleared or reused while the command ran; a
        // stale answer is dropped.
        if (s.pending && s.pending->sequence == sequence) {
            s.pending->answer = std::move(answer);
            s.pending->done = true;
        }
    }
    s.callDone.notify_all();
}

// --- inspection ---

ElementHandle UIEngine::ElementByName(std::string_view name) {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->initialised) return nullptr;
    // Root is passed as the parent for a name that is not in the table yet.
    return m_state->elements.Obtain(name, m_state->root);
}

std::string UIEngine::ElementName(ElementHandle element) const {
    std::lock_guard lock(m_state->mutex);
    const ElementTable::Element* e = m_state->elements.Get(element);
    return e ? e->name : std::string();
}

bool UIEngine::ElementStateA(ElementHandle element) const {
    std::lock_guard lock(m_state->mutex);
    const ElementTable::Element* e = m_state->elements.Get(element);
    // An unknown element reads as off, the same as a known element whose state is off.
    return e && e->stateA;
}

bool UIEngine::ElementStateB(ElementHandle element) const {
    std::lock_guard lock(m_state->mutex);
    const ElementTable::Element* e = m_state->elements.Get(element);
    return e && e->stateB;
}

bool UIEngine::RenderSuspended() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->renderSuspended;
}

std::u16string UIEngine::ResourceFolder() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->resourceFolder;
}

std::vector<LayoutCall> UIEngine::LayoutCalls() const {
    std::lock_guard lock(m_state->mutex);
    // Hands out a copy, so the caller can walk it while other threads add entries.
    return m_state->journal.Calls();
}

std::vector<ElementMessage> UIEngine::ElementMessages() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->journal.Messages();
}

void UIEngine::ClearJournal() {
    std::lock_guard lock(m_state->mutex);
    m_state->journal.Clear();
}

void UIEngine::SetOutputSink(std::function<void(const std::string&)> sink) {
    m_state->output.SetSink(std::move(sink));
}

// Takes the engine lock through ElementName for element values, so it must be called without that
// lock held.
ConsoleValue UIEngine::ToConsoleValue(const ScriptValue& value) const {
    switch (value.type) {
        case ScriptValue::kInteger:
            return ConsoleValue::Integer(value.IntegerBits());
        case ScriptValue::kFloat:
            return ConsoleValue::Float(value.FloatBits());
        case ScriptValue::kString: {
            const char16_t* text = value.StringPointer();
            // Counts UTF-16 units up to the limit of 65536, so a text of 70000 units keeps its
            // first 65536 and the scan never reads past the limit. A null pointer becomes an empty
            // string.
            size_t length = 0;
            while (text && length < kResultTextMax && text[length]) ++length;
            return ConsoleValue::String(text ? os::ToUtf8(std::u16string_view(text, length)) : std::string());
        }
        case ScriptValue::kElement: {
            const std::string name = ElementName(value.ElementValue());
            return ConsoleValue::Element(name.empty() ? "?" : name);
        }
        default:
            return ConsoleValue{0, 0, {}};
    }
}

// Callers release the engine lock first, as the sink behind output may call back into the engine.
void UIEngine::Emit(const std::string& line) {
    m_state->output.WriteLine(line);
}

}  // namespace platform::uiengine
