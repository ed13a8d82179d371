/*
 * Drives the process-wide engine through its API calls and through console lines, with lambdas
 * standing in for the program's script methods. A call line enters ExecuteLine, is offered to the
 * registered dispatchers in order of registration, and comes back as a reply text. Traffic the
 * other way, from the program to elements, lands in a journal and in the output sink. The engine
 * outlives each test, so the fixture has to stop it, drop the registrations and detach the sink
 * afterwards. Objects that a layout calls must be registered before the engine starts, because the
 * layout runs during the start.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/command_line.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/uiengine/ui_engine_api.h"
#include "platform/win/window.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::uiengine;
using platform::os::FromUtf8;
using platform::os::ToUtf8;
namespace win = platform::win;

// A script object for the tests: its methods are lambdas; it records every dispatch it gets.
struct FakeScriptObject {
    using Method = std::function<BOOL(uint32_t argc, ScriptValue* argv, ScriptValue* result)>;
    // Prefix of the log entries, so that objects sharing one log can be told apart: object "a"
    // asked for Same logs "a:Same".
    std::string label;
    std::map<std::u16string, Method> methods;
    // Not owned; null turns recording off. AddObject points it at the fixture's m_log, so the
    // entries show the order of calls across objects.
    std::vector<std::string>* log = nullptr;

    // Static, so that it can be registered as a plain function pointer; context is the object
    // passed at registration. A name missing from the map answers 0, the same value a method uses
    // for failure, so the caller cannot tell the two apart from the answer alone.
    static BOOL Dispatch(void* context, const char16_t* name, uint32_t argc, ScriptValue* argv,
                         ScriptValue* result) {
        auto* self = static_cast<FakeScriptObject*>(context);
        // Logged before the lookup, so a call for a name this object lacks still leaves an entry.
        if (self->log) self->log->push_back(self->label + ":" + ToUtf8(name));
        const auto it = self->methods.find(name);
        return it == self->methods.end() ? 0 : it->second(argc, argv, result);
    }
    // Reads the same map as Dispatch but logs nothing, so m_log holds real dispatches only and not
    // the queries before them.
    static BOOL Has(void* context, const char16_t* name) {
        return static_cast<FakeScriptObject*>(context)->methods.count(name) ? 1 : 0;
    }
};

// Global because the window procedure is a plain function without access to the fixture. SetUp
// clears it before the window is created.
std::vector<win::Message> g_windowMessages;

// Records before the default handling, which can send further messages to this procedure. Recorded
// afterwards, a nested WM_DESTROY would stand ahead of the message that caused it.
win::LResult EngineTestProc(win::WindowHandle window, uint32_t message, win::WParam wParam,
                            win::LParam lParam) {
    g_windowMessages.push_back({window, message, wParam, lParam});
    return win::DefWindowProc(window, message, wParam, lParam);
}

// Owns what the engine holds only by pointer or handle: the window, the script objects and the
// target of the sink. TearDown cuts those links while the members still exist.
class UIEngineTest : public ::testing::Test {
protected:
    // Prepares everything except the start of the engine. Each test starts it itself, after
    // registering its objects and choosing its layout lines.
    void SetUp() override {
        g_windowMessages.clear();
        m_folder = m_temp.emplace("engine").Path();
        win::RegisterClass(u"Engine test", EngineTestProc);
        m_window = win::CreateWindow(u"Engine test", u"", 0);
        // A failure here leaves SetUp at once and the test body does not run. TearDown still does,
        // with m_window null.
        ASSERT_NE(m_window, nullptr);
        Engine().SetConsoleOptions({});
        Engine().SetOutputSink([this](const std::string& line) {
            // The lock allows the sink to be called on another thread than the one that reads
            // Output.
            std::lock_guard lock(m_mutex);
            m_output.push_back(line);
        });
    }
    // Stops the engine first, then releases what it was given. It has to cope with tests that have
    // already unregistered a handle, closed the window or stopped the engine.
    void TearDown() override {
        Engine().Uninitialize();
        // Registrations survive Uninitialize, so without this loop the next test would find
        // dispatchers whose objects are destroyed. A handle already unregistered just answers
        // false, which is ignored.
        for (MethodHandle h : m_handles) UIEUnRegisterMethod(h);
        // The sink captures this fixture, and the engine lives on after it.
        Engine().SetOutputSink(nullptr);
        if (win::IsWindow(m_window)) win::DestroyWindow(m_window);
        // Drains what is still queued, so that no leftover message is dispatched during the next
        // test.
        Pump();
        // Comes after the window is gone, since a class is not meant to be removed under a live
        // window. The next SetUp registers the same name again.
        win::UnregisterClass(u"Engine test");
        m_temp.reset();
    }
    static UIEngine& Engine() { return UIEngine::Instance(); }

    // Uses one fixed path and truncates it, so a second call in a test replaces the first layout.
    // No lines give an empty file, which is a valid layout that runs nothing. The stream closes on
    // return, so the text is on disk before the engine reads it.
    std::u16string WriteLayout(const std::vector<std::string>& lines) {
        const std::string path = m_folder + "/sample.dui";
        std::ofstream out(path);
        for (const auto& l : lines) out << l << "\n";
        return FromUtf8(path);
    }
    // The assertion leaves only this helper: after a failed start the calling test goes on, though
    // it is marked as failed.
    void StartWith(const std::vector<std::string>& lines) {
        const std::u16string path = WriteLayout(lines);
        ASSERT_TRUE(UIEInitialize(path.c_str(), m_window));
    }
    // Each object sits behind a unique_ptr, so the address registered as context and the returned
    // reference stay valid when the vector grows. Methods may be added after registration, because
    // they are looked up at call time. Objects and handles share an index: the second object added
    // has m_handles[1].
    FakeScriptObject& AddObject(const std::string& label, bool withHasMethod) {
        m_objects.push_back(std::make_unique<FakeScriptObject>());
        FakeScriptObject& o = *m_objects.back();
        o.label = label;
        o.log = &m_log;
        m_handles.push_back(UIERegisterMethod(FakeScriptObject::Dispatch, &o,
                                              withHasMethod ? FakeScriptObject::Has : nullptr));
        return o;
    }
    // Turns a missing reply into a visible text, so that a comparison fails readably where a reply
    // was expected.
    std::string Run(const std::string& line) { return Engine().ExecuteLine(line).value_or("<none>"); }
    // Returns a copy made under the lock, so callers can compare it without holding the mutex.
    std::vector<std::string> Output() {
        std::lock_guard lock(m_mutex);
        return m_output;
    }
    // Runs until the queue is empty and does not wait for more. Messages posted by a handler
    // meanwhile are dispatched in the same run.
    static void Pump() {
        win::Message msg;
        while (win::PeekMessage(&msg)) win::DispatchMessage(&msg);
    }

    // Optional, so that the folder is created in SetUp and removed at a chosen point in TearDown,
    // after the engine has stopped.
    std::optional<test_support::TempFolder> m_temp;
    std::string m_folder;
    win::WindowHandle m_window = nullptr;
    std::vector<std::unique_ptr<FakeScriptObject>> m_objects;
    std::vector<MethodHandle> m_handles;
    std::vector<std::string> m_log;
    // Guards m_output. m_log has no lock.
    std::mutex m_mutex;
    std::vector<std::string> m_output;
};

// Stores the value and returns 1, the success answer, so a lambda can do both in one statement.
// The result pointer may be null when the caller wants no value.
BOOL Answer(ScriptValue* result, ScriptValue value) {
    if (result) *result = value;
    return 1;
}

// The order of the AddObject calls is the search order, so the expected logs depend on plain
// coming first, then a, then b.
TEST_F(UIEngineTest, CallsGoToTheFirstObjectThatHasTheName) {
    FakeScriptObject& plain = AddObject("plain", false);  // no has-method query
    FakeScriptObject& a = AddObject("a", true);
    FakeScriptObject& b = AddObject("b", true);
    plain.methods[u"Same"] = [](uint32_t, ScriptValue*, ScriptValue*) { return BOOL{0}; };
    a.methods[u"Same"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(1));
    };
    a.methods[u"Broken"] = [](uint32_t, ScriptValue*, ScriptValue*) { return BOOL{0}; };
    b.methods[u"Same"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(2));
    };
    b.methods[u"Broken"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(9));
    };
    b.methods[u"OnlyB"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(3));
    };
    StartWith({});

    // The plain object answers 0, which reads as "not mine": the next object is asked.
    EXPECT_EQ(Run("call Same"), "ok 1");
    // There is no "b:Same": the search ends at the first success, although b would have answered
    // 2.
    EXPECT_EQ(m_log, (std::vector<std::string>{"plain:Same", "a:Same"}));
    m_log.clear();
    // Objects with a query are only called for their own names.
    EXPECT_EQ(Run("call OnlyB"), "ok 3");
    // The object a has a query and denies the name, so it leaves no entry. plain cannot be asked
    // beforehand, so it is called even though its map lacks the name.
    EXPECT_EQ(m_log, (std::vector<std::string>{"plain:OnlyB", "b:OnlyB"}));
    // The object that has the name decides: 0 is a failure, the later object is not tried.
    EXPECT_EQ(Run("call Broken"), "fail");
    // plain answers 0 and neither a nor b claims the name, so the search runs out. That is
    // "unknown", as opposed to the "fail" of an object that has the name.
    EXPECT_EQ(Run("call Nobody"), "unknown");
    EXPECT_EQ(Engine().CallScriptMethod(u"Nobody", 0, nullptr, nullptr), CallOutcome::Unknown);

    // Index 1 is the object a. Without it, plain still answers 0 for Same and b is next, so the
    // reply changes from 1 to 2.
    ASSERT_TRUE(UIEUnRegisterMethod(m_handles[1]));
    EXPECT_FALSE(UIEUnRegisterMethod(m_handles[1]));
    EXPECT_EQ(Run("call Same"), "ok 2");
    // Without a dispatch function there is nothing to call, so no handle is given out.
    EXPECT_EQ(UIERegisterMethod(nullptr), nullptr);
}

TEST_F(UIEngineTest, ResultsPrintByTheirType) {
    FakeScriptObject& o = AddObject("o", true);
    // Static storage lets the lambda use the text without a capture, and keeps it alive after the
    // method returns, when the reply is put together.
    static const char16_t kText[] = u"h\u00e9 \"x\"";
    o.methods[u"Int"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(-5));
    };
    o.methods[u"Flt"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Float(2.5f));
    };
    o.methods[u"Str"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::String(kText));
    };
    o.methods[u"NullStr"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::String(nullptr));
    };
    // Hands its single argument back, so @clock returns under its own name. Without an argument it
    // gives a null element, which has no name and prints as "@?".
    o.methods[u"El"] = [](uint32_t argc, ScriptValue* argv, ScriptValue* r) {
        return Answer(r, argc == 1 ? argv[0] : ScriptValue::Element(nullptr));
    };
    // Succeeds without touching the result, which must print as a bare "ok" and not as some
    // default value.
    o.methods[u"Nothing"] = [](uint32_t, ScriptValue*, ScriptValue*) { return BOOL{1}; };
    StartWith({});
    EXPECT_EQ(Run("call Int"), "ok -5");
    EXPECT_EQ(Run("call Flt"), "ok 2.5");
    // The reply is UTF-8, so U+00E9 becomes the two bytes C3 A9, and the quotes inside the text
    // are escaped with backslashes.
    EXPECT_EQ(Run("call Str"), "ok \"h\xC3\xA9 \\\"x\\\"\"");
    EXPECT_EQ(Run("call NullStr"), "ok \"\"");
    EXPECT_EQ(Run("call El @clock"), "ok @clock");
    EXPECT_EQ(Run("call El"), "ok @?");
    EXPECT_EQ(Run("call Nothing"), "ok");
    // The unclosed quote decides the reply: Int would answer -5 whatever its arguments are.
    EXPECT_EQ(Run("call Int 1 \"open"), "error unterminated string");
    // A blank line has no reply at all, which differs from an empty reply.
    EXPECT_EQ(Engine().ExecuteLine("   "), std::nullopt);
}

TEST_F(UIEngineTest, ArgumentsReachTheDispatcherAsScriptValues) {
    FakeScriptObject& o = AddObject("o", true);
    std::vector<ScriptValue> seen;
    std::u16string text;
    o.methods[u"Echo"] = [&](uint32_t argc, ScriptValue* argv, ScriptValue*) {
        // Copies the values, because argv is only relied on during the call.
        seen.assign(argv, argv + argc);
        // The text is copied here too, since the pointer in the value need not outlive the call.
        // Index 4 is the quoted argument.
        if (argc > 4 && argv[4].type == ScriptValue::kString) text = argv[4].StringPointer();
        return BOOL{1};
    };
    StartWith({});
    ASSERT_EQ(Run("call Echo 12 -3 0x1F 3.5 \"Gr\xC3\xBC\xC3\x9F\" @volume @volume"), "ok");
    // Echo itself is not counted, and the quoted text is one argument. A wrong count has to stop
    // the test here, because the checks below index up to 6.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].type, ScriptValue::kInteger);
    EXPECT_EQ(seen[0].value, 12u);
    // IntegerBits reads the bits as signed, while value shows them unsigned: -3 becomes 2^32 - 3 =
    // 4294967293.
    EXPECT_EQ(seen[1].IntegerBits(), -3);
    EXPECT_EQ(seen[1].value, 0xFFFFFFFDu);  // the low 32 bits only
    EXPECT_EQ(seen[2].value, 0x1Fu);
    EXPECT_EQ(seen[3].type, ScriptValue::kFloat);
    // 3.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(seen[3].FloatBits(), 3.5f);
    // The console line is UTF-8 and the dispatcher gets UTF-16: C3 BC becomes U+00FC and C3 9F
    // becomes U+00DF.
    EXPECT_EQ(text, u"Gr\u00fc\u00df");
    EXPECT_EQ(seen[5].type, ScriptValue::kElement);
    // One element per name, created on first use.
    const ElementHandle volume = seen[5].ElementValue();
    EXPECT_EQ(seen[6].ElementValue(), volume);
    EXPECT_EQ(Engine().ElementByName("volume"), volume);
    EXPECT_EQ(Engine().ElementName(volume), "volume");
    ASSERT_NE(CUIElement::FromHandle(volume), nullptr);
    EXPECT_EQ(CUIElement::FromHandle(volume)->Handle(), volume);
    // An invented handle gives null, so a handle is checked against known elements and not merely
    // cast to a pointer.
    EXPECT_EQ(CUIElement::FromHandle(reinterpret_cast<ElementHandle>(0x7777)), nullptr);
}

// The lines run inside UIEInitialize, so Note has to be registered before StartWith. A failing
// line is reported and skipped: the start still succeeds and the last line still runs.
TEST_F(UIEngineTest, LayoutFileRunsOnceAtInitializeAfterTheDispatchers) {
    FakeScriptObject& o = AddObject("o", true);
    std::vector<uint32_t> notes;
    o.methods[u"Note"] = [&](uint32_t argc, ScriptValue* argv, ScriptValue*) {
        // Answers 0 for a wrong argument count, which makes "call Note 1 2" a failure and keeps it
        // out of notes.
        if (argc != 1) return BOOL{0};
        notes.push_back(static_cast<uint32_t>(argv[0].value));
        return BOOL{1};
    };
    testing::internal::CaptureStderr();
    StartWith({"# a comment", "", "call Note 1", "   # indented comment", "call Nope", "bogus line",
               "call Note 1 2", "call Note 2"});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(notes, (std::vector<uint32_t>{1, 2}));
    EXPECT_NE(errors.find("sample.dui:5: 'call Nope': unknown"), std::string::npos) << errors;
    EXPECT_NE(errors.find("sample.dui:6: 'bogus line': error unknown command"), std::string::npos) << errors;
    EXPECT_NE(errors.find("sample.dui:7: 'call Note 1 2': fail"), std::string::npos) << errors;
    // Once running, a second start is refused and runs nothing.
    const std::u16string path = WriteLayout({"call Note 3"});
    // The new file is readable and the window is valid, so only the running engine can be the
    // reason for the refusal.
    EXPECT_FALSE(UIEInitialize(path.c_str(), m_window));
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(UIEngineTest, InitializeFailsWithoutTheLayoutFileOrTheWindow) {
    // The same path that WriteLayout fills later; at this point the file does not exist yet.
    const std::u16string missing = FromUtf8(m_folder + "/sample.dui");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(UIEInitialize(missing.c_str(), m_window));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the layout file"), std::string::npos);
    EXPECT_FALSE(Engine().Initialized());
    EXPECT_EQ(UIEGetRootElement(), nullptr);
    const std::u16string path = WriteLayout({});
    EXPECT_FALSE(UIEInitialize(nullptr, m_window));
    EXPECT_FALSE(UIEInitialize(path.c_str(), nullptr));
    // A handle that is not null but belongs to no window is refused as well.
    EXPECT_FALSE(UIEInitialize(path.c_str(), reinterpret_cast<win::WindowHandle>(0x5555)));
    const std::u16string folder = FromUtf8(m_folder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(UIEInitialize(folder.c_str(), m_window));  // a folder is no layout file
    testing::internal::GetCapturedStderr();
    // The refused starts leave nothing behind that would block a proper one.
    EXPECT_TRUE(UIEInitialize(path.c_str(), m_window));
}

// Any method name is accepted, as "Other" shows: a call to the layout is recorded and printed, not
// looked up.
TEST_F(UIEngineTest, LayoutCallsAreJournaledAndPrinted) {
    StartWith({});
    const ElementHandle root = UIEGetRootElement();
    ASSERT_NE(root, nullptr);
    ScriptValue args[] = {ScriptValue::Integer(5), ScriptValue::Integer(0)};
    // Zeroed first, so the 1 found below must have been written by the call.
    ScriptValue result{0, 0};
    ASSERT_TRUE(UIECallMethod(root, u"OpenDUIView", 2, args, &result, 0));
    EXPECT_EQ(result.type, ScriptValue::kInteger);
    EXPECT_EQ(result.value, 1u);
    ScriptValue one[] = {ScriptValue::Integer(71)};
    ASSERT_TRUE(UIECallMethod(root, u"DestroyWindow", 1, one, nullptr, 0));
    ScriptValue mixed[] = {ScriptValue::String(u"a \"b\""),
                           ScriptValue::Element(Engine().ElementByName("home")), ScriptValue::Float(0.5f)};
    ASSERT_TRUE(UIECallMethod(root, u"Other", 3, mixed, nullptr, 0));
    // An unknown element and a null method name are refused before anything is recorded: output
    // and journal both stay at three entries.
    EXPECT_FALSE(UIECallMethod(reinterpret_cast<ElementHandle>(0x9999), u"OpenDUIView", 2, args, &result, 0));
    EXPECT_FALSE(UIECallMethod(root, nullptr, 0, nullptr, nullptr, 0));

    EXPECT_EQ(Output(), (std::vector<std::string>{"layout OpenDUIView 5 0", "layout DestroyWindow 71",
                                                  "layout Other \"a \\\"b\\\"\" @home 0.5"}));
    const auto journal = Engine().LayoutCalls();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].element, root);
    EXPECT_EQ(journal[0].method, "OpenDUIView");
    EXPECT_EQ(journal[0].args,
              (std::vector<ConsoleValue>{ConsoleValue::Integer(5), ConsoleValue::Integer(0)}));
    // The journal keeps the plain text; the backslashes exist only in the printed line.
    EXPECT_EQ(journal[2].args[0], ConsoleValue::String("a \"b\""));
    // An element argument is stored by its name, not by its handle.
    EXPECT_EQ(journal[2].args[1], ConsoleValue::Element("home"));
    Engine().ClearJournal();
    EXPECT_TRUE(Engine().LayoutCalls().empty());
}

TEST_F(UIEngineTest, MessagesToElementsArePrintedUnsigned) {
    StartWith({});
    const ElementHandle volume = Engine().ElementByName("volume");
    EXPECT_TRUE(UIESendElementMessage(volume, 10507, 1, 0xFFFFFFFFu, 0));
    // The null element is refused and leaves neither a printed line nor a journal entry.
    EXPECT_FALSE(UIESendElementMessage(nullptr, 10507, 1, 2, 3));
    EXPECT_EQ(Output(), (std::vector<std::string>{"msg @volume 10507 1 4294967295 0"}));
    const auto messages = Engine().ElementMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].element, volume);
    EXPECT_EQ(messages[0].message, 10507u);
    EXPECT_EQ(messages[0].b, 0xFFFFFFFFu);
}

TEST_F(UIEngineTest, JournalKeepsTheLatestEntries) {
    StartWith({});
    const ElementHandle e = Engine().ElementByName("e");
    // The counter serves as message id, so the surviving entries tell which were dropped. Ids run
    // from 0 to kCapacity + 9; the ten oldest, 0 to 9, fall out and 10 becomes the first.
    for (uint32_t i = 0; i < LayoutJournal::kCapacity + 10; ++i) UIESendElementMessage(e, i, 0, 0, 0);
    const auto messages = Engine().ElementMessages();
    ASSERT_EQ(messages.size(), LayoutJournal::kCapacity);
    EXPECT_EQ(messages.front().message, 10u);
    EXPECT_EQ(messages.back().message, LayoutJournal::kCapacity + 9);
}

TEST_F(UIEngineTest, RootChildrenSwitchesAndDrawingSuspension) {
    StartWith({});
    const ElementHandle root = UIEGetRootElement();
    EXPECT_EQ(Engine().ElementName(root), "root");
    const ElementHandle screen = UIEGetChildElement(root, 0);
    EXPECT_EQ(Engine().ElementName(screen), "screen");
    // Naming an element for the first time creates it as the next child of the root, so it takes
    // index 1 after the screen.
    const ElementHandle later = Engine().ElementByName("later");
    EXPECT_EQ(UIEGetChildElement(root, 1), later);
    EXPECT_EQ(UIEGetChildElement(root, 2), nullptr);
    EXPECT_EQ(UIEGetChildElement(screen, 0), nullptr);

    // The two switches get opposite values, so confusing A with B would show.
    EXPECT_TRUE(UIESetElementStateA(screen, 1));
    EXPECT_TRUE(UIESetElementStateB(screen, 0));
    EXPECT_TRUE(UIESuspendRender(1));
    EXPECT_TRUE(Engine().ElementStateA(screen));
    EXPECT_FALSE(Engine().ElementStateB(screen));
    EXPECT_TRUE(Engine().RenderSuspended());
    EXPECT_TRUE(UIESuspendRender(0));
    EXPECT_FALSE(Engine().RenderSuspended());
    EXPECT_FALSE(UIESetElementStateA(nullptr, 1));
    EXPECT_EQ(Output(), (std::vector<std::string>{"state A @screen 1", "state B @screen 0", "render suspend",
                                                  "render resume"}));
}

// Stopping the engine discards the elements, while the dispatchers and the resource folder stay
// for the next start.
TEST_F(UIEngineTest, UninitializeForgetsElementsAndKeepsRegistrations) {
    FakeScriptObject& o = AddObject("o", true);
    o.methods[u"One"] = [](uint32_t, ScriptValue*, ScriptValue* r) {
        return Answer(r, ScriptValue::Integer(1));
    };
    ASSERT_TRUE(UIESetResourceFolder(u"/opt/tk58/"));
    StartWith({});
    const ElementHandle root = UIEGetRootElement();
    const ElementHandle clock = Engine().ElementByName("clock");
    UIEUninitialize();
    EXPECT_FALSE(Engine().Initialized());
    EXPECT_EQ(UIEGetRootElement(), nullptr);
    EXPECT_FALSE(UIESendElementMessage(clock, 10500, 0, 0, 0));
    // While the engine is stopped, asking for a name does not create an element as it does in a
    // running one.
    EXPECT_EQ(Engine().ElementByName("clock"), nullptr);
    StartWith({});
    EXPECT_NE(UIEGetRootElement(), root);  // handles are never reused
    // The old handle stays invalid in the new run. With reused handles, this message could reach
    // an unrelated element.
    EXPECT_FALSE(UIESendElementMessage(clock, 10500, 0, 0, 0));
    EXPECT_EQ(Run("call One"), "ok 1");
    EXPECT_EQ(Engine().ResourceFolder(), u"/opt/tk58/");
}

// Touch lines give no reply; they queue mouse messages, which reach the window procedure only when
// Pump dispatches them.
TEST_F(UIEngineTest, TouchLinesPostMouseMessagesAndQuitClosesTheWindow) {
    StartWith({});
    EXPECT_EQ(Engine().ExecuteLine("touch down 10 20"), std::nullopt);
    EXPECT_EQ(Engine().ExecuteLine("touch move 11 21"), std::nullopt);
    EXPECT_EQ(Engine().ExecuteLine("touch up 12 22"), std::nullopt);
    // The same command as the second line, but after the release, so the message must no longer
    // carry MK_LBUTTON.
    EXPECT_EQ(Engine().ExecuteLine("touch move 13 23"), std::nullopt);
    Pump();
    struct Expected {
        uint32_t message;
        win::WParam keys;
        // x is in the low 16 bits and y in the high ones: 10 | 20 << 16 is 10 + 1310720 = 1310730.
        win::LParam lParam;
    } expected[] = {
        {win::WM_LBUTTONDOWN, win::MK_LBUTTON, 10 | 20 << 16},
        {win::WM_MOUSEMOVE, win::MK_LBUTTON, 11 | 21 << 16},
        {win::WM_LBUTTONUP, 0, 12 | 22 << 16},
        {win::WM_MOUSEMOVE, 0, 13 | 23 << 16},
    };
    std::vector<win::Message> mouse;
    // The three mouse ids are consecutive, so this range picks them out from creation and other
    // window messages.
    for (const auto& m : g_windowMessages)
        if (m.message >= win::WM_MOUSEMOVE && m.message <= win::WM_LBUTTONUP) mouse.push_back(m);
    ASSERT_EQ(mouse.size(), std::size(expected));
    for (size_t i = 0; i < mouse.size(); ++i) {
        EXPECT_EQ(mouse[i].window, m_window);
        EXPECT_EQ(mouse[i].message, expected[i].message) << i;
        EXPECT_EQ(mouse[i].wParam, expected[i].keys) << i;
        EXPECT_EQ(mouse[i].lParam, expected[i].lParam) << i;
    }
    win::Point p;
    // The cursor follows the last touch line, even though that move came without a button.
    win::GetCursorPos(&p);
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, 23);

    EXPECT_EQ(Engine().ExecuteLine("quit"), std::nullopt);
    EXPECT_TRUE(win::IsWindow(m_window));  // closed by the loop, on the main thread
    Pump();
    EXPECT_FALSE(win::IsWindow(m_window));
    EXPECT_EQ(g_windowMessages.back().message, win::WM_DESTROY);
}

}  // namespace

namespace {

// Console options are found by their PlatformSetting and not by their spelling: --control selects
// the socket because the table maps it to ConsoleSocket. An option with another setting, such as
// --root, leaves the mode at None.
TEST(UIEngineConsoleOptionsTest, CommandLineChoosesTheConsole) {
    using platform::os::CommandLine;
    using platform::os::PlatformSetting;
    // A program's table: the console options under names of its own choosing.
    constexpr platform::os::OptionSpec kOptions[] = {
        {"--root", "a folder", PlatformSetting::DeviceRoot},
        {"--console", "", PlatformSetting::ConsoleOnStdio},
        {"--control", "a socket path", PlatformSetting::ConsoleSocket},
    };
    struct Case {
        std::vector<std::string> args;
        ConsoleOptions::Mode mode;
        std::string socket;
    } cases[] = {
        {{"TK58", "--root", "/r"}, ConsoleOptions::Mode::None, ""},
        {{"TK58", "--console"}, ConsoleOptions::Mode::Stdio, ""},
        {{"TK58", "--control", "/run/user/0/tk58.sock"},
         ConsoleOptions::Mode::Socket,
         "/run/user/0/tk58.sock"},
    };
    // Taken by non-const reference, because a.data() must give char* as in main. The pointers
    // refer to the strings in c.args, which outlive the parse.
    for (auto& c : cases) {
        std::vector<char*> argv;
        for (auto& a : c.args) argv.push_back(a.data());
        const auto options = ConsoleOptions::FromCommandLine(
            CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), kOptions, true));
        EXPECT_EQ(options.mode, c.mode) << c.args.back();
        EXPECT_EQ(options.socketPath, c.socket);
        // The descriptors stay at standard input and output in all three modes.
        EXPECT_EQ(options.inputFd, 0);
        EXPECT_EQ(options.outputFd, 1);
    }
}

}  // namespace
