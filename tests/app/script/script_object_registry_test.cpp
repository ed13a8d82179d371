/*
 * Checks how script objects are enrolled, registered with the UI engine and taken down again. Most
 * tests give a registry of their own the functions of FakeEngine, which note each call in order,
 * so the log shows the sequence. One test uses the real engine to see what a script call gets
 * back, and the last one inspects the program's own registry. Enrolling comes first, RegisterAll
 * then hands the objects to the engine, and UnregisterAll reverses that and frees the method
 * tables.
 */
#include "app/script/script_object_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "platform/os/utf16.h"
#include "platform/uiengine/ui_engine.h"
#include "platform/uiengine/ui_engine_api.h"

namespace {

using platform::uiengine::HasMethodQuery;
using platform::uiengine::MethodHandle;
using platform::uiengine::ScriptDispatcher;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the registry asks of the engine, in order.
struct FakeEngine {
    // What the engine was given for one object; the tests call through these pointers just as the
    // engine would.
    struct Registration {
        ScriptDispatcher dispatcher;
        void* context;
        HasMethodQuery hasMethod;
    };
    // The registry takes plain functions, which carry no object of their own, so the records are
    // static and shared by all tests.
    static inline std::vector<Registration> registered;
    static inline std::vector<std::string> log;  // "+Name" / "-Name"
    static inline uintptr_t nextHandle = 0x100;

    // The context is the ScriptObject the registry passed along, so the cast is valid only for
    // contexts that came from a registry.
    static std::string NameOf(void* context) {
        return platform::os::ToUtf8(static_cast<ScriptObject*>(context)->Name());
    }
    static MethodHandle Register(ScriptDispatcher dispatcher, void* context, HasMethodQuery hasMethod) {
        registered.push_back({dispatcher, context, hasMethod});
        log.push_back("+" + NameOf(context));
        // Handles count up from 0x100 in step with registered, so handle 0x102 belongs to entry 2.
        // Starting above 0 also keeps the first handle from being null.
        return reinterpret_cast<MethodHandle>(nextHandle++);
    }
    static BOOL Unregister(MethodHandle handle) {
        // Turns the handle back into an index. A handle below 0x100 wraps round to a huge unsigned
        // value, so the one comparison below rejects it too.
        const size_t i = reinterpret_cast<uintptr_t>(handle) - 0x100;
        if (i >= registered.size()) {
            log.push_back("-?");
            return 0;
        }
        log.push_back("-" + NameOf(registered[i].context));
        return 1;
    }
    // The list and the counter have to be reset together, or the handles would no longer match
    // their entries.
    static void Reset() {
        registered.clear();
        log.clear();
        nextHandle = 0x100;
    }
};

constexpr ScriptMethodRegistrar kRadioMethods[] = {
    {{u"GetCurrentFreq", &ScriptMethodReturnTrue}},
    {{u"GetCurrentBand", &ScriptMethodReturnFalse}},
};
constexpr ScriptMethodRegistrar kBtMethods[] = {{{u"GetBTState", &ScriptMethodReturnTrue}}};
constexpr ScriptMethodRegistrar kUiMethods[] = {{{u"GetViewID", &ScriptMethodReturnFalse}}};
constexpr ScriptMethodRegistrar kWallpaperMethods[] = {{{u"GetWallpaper", &ScriptMethodReturnFalseArg1}}};

class ScriptObjectRegistryTest : public ::testing::Test {
protected:
    // Clears what the previous test left in the static records. The fixture's members are built
    // before this runs, which is harmless because constructing them registers nothing.
    void SetUp() override { FakeEngine::Reset(); }

    // A registry separate from Instance(), so the program's own objects neither appear in these
    // tests nor are touched by them.
    ScriptObjectRegistry m_registry{&FakeEngine::Register, &FakeEngine::Unregister};
    ScriptObject m_radio{u"RadioView", kRadioMethods};
    ScriptObject m_bt{u"BTView", kBtMethods};
    ScriptObject m_ui{u"UI", kUiMethods};
    ScriptObject m_wallpaper{u"WallpaperView", kWallpaperMethods};
};

TEST_F(ScriptObjectRegistryTest, NamesTakeTheirPlaceInTheOrderWhenCompiled) {
    // The place of a name is known to the compiler, so a changed order breaks the build here
    // instead of failing at run time. BTView is first and WallpaperView last.
    static_assert(ScriptObjectName(u"BTView").Index() == 0);
    static_assert(ScriptObjectName(u"StartMsg").Index() == 10);
    static_assert(ScriptObjectName(u"UI").Index() == 39);
    static_assert(ScriptObjectName(u"WallpaperView").Index() == kScriptObjectCount - 1);
    EXPECT_EQ(platform::os::ToUtf8(ScriptObjectName(u"iPodView").Text()), "iPodView");
}

TEST_F(ScriptObjectRegistryTest, RegistersInTheFixedOrderWhateverTheEnrolmentOrder) {
    ASSERT_TRUE(m_registry.Enrol(u"WallpaperView", m_wallpaper));
    ASSERT_TRUE(m_registry.Enrol(u"UI", m_ui));
    ASSERT_TRUE(m_registry.Enrol(u"RadioView", m_radio));
    ASSERT_TRUE(m_registry.Enrol(u"BTView", m_bt));
    m_registry.RegisterAll();
    EXPECT_THAT(FakeEngine::log, ElementsAre("+BTView", "+RadioView", "+UI", "+WallpaperView"));
    EXPECT_TRUE(m_registry.IsRegistered(u"UI"));
    // StartMsg has a place in the order but no object was enrolled for it, so RegisterAll passes
    // it over.
    EXPECT_FALSE(m_registry.IsRegistered(u"StartMsg"));

    // Each registration is the object's dispatcher and query with the object as context.
    ScriptValue result{0, 0};
    for (const FakeEngine::Registration& r : FakeEngine::registered) {
        SCOPED_TRACE(FakeEngine::NameOf(r.context));
        EXPECT_EQ(r.dispatcher(r.context, u"NotAMethod", 0, nullptr, &result), 0);
        // The dispatcher's 0 alone would not say whether the name is unknown or the method failed;
        // this query is what tells the two apart.
        EXPECT_EQ(r.hasMethod(r.context, u"NotAMethod"), 0);
    }
    // Entry 1 is RadioView because registration follows the fixed order, although it was enrolled
    // third.
    const FakeEngine::Registration& radio = FakeEngine::registered[1];
    EXPECT_EQ(radio.dispatcher(radio.context, u"GetCurrentFreq", 0, nullptr, &result), 1);
    EXPECT_EQ(radio.hasMethod(radio.context, u"GetCurrentBand"), 1);

    // Registering again registers nothing twice.
    m_registry.RegisterAll();
    // Still the four entries from the first call, so objects that are already registered are
    // skipped.
    EXPECT_EQ(FakeEngine::registered.size(), 4u);
}

TEST_F(ScriptObjectRegistryTest, UnregistersInTheReverseOrderAndFreesTheTables) {
    m_registry.Enrol(u"UI", m_ui);
    m_registry.Enrol(u"BTView", m_bt);
    m_registry.Enrol(u"RadioView", m_radio);
    m_registry.RegisterAll();
    // These lookups fill both tables. Without them the checks for freed tables below would pass
    // even if nothing was released.
    ASSERT_TRUE(m_ui.Table().Find(u"GetViewID"));
    ASSERT_TRUE(m_radio.Table().Find(u"GetCurrentFreq"));
    // Only the log is cleared; registered has to stay, since Unregister looks up the names there.
    FakeEngine::log.clear();

    m_registry.UnregisterAll();
    EXPECT_THAT(FakeEngine::log, ElementsAre("-UI", "-RadioView", "-BTView"));
    EXPECT_FALSE(m_registry.IsRegistered(u"UI"));
    EXPECT_FALSE(m_ui.Table().Sorted());
    EXPECT_THAT(m_radio.Table().Methods(), IsEmpty());

    // Nothing is left to undo; a later start registers afresh.
    FakeEngine::log.clear();
    m_registry.UnregisterAll();
    EXPECT_THAT(FakeEngine::log, IsEmpty());
    m_registry.RegisterAll();
    // The second start appends to registered and gets new handles from 0x103 on, while the order
    // is the same as the first time.
    EXPECT_THAT(FakeEngine::log, ElementsAre("+BTView", "+RadioView", "+UI"));
}

TEST_F(ScriptObjectRegistryTest, APlaceTakenTwiceIsRefusedAndReported) {
    // It has the same name and methods as m_radio, so only the object's identity can tell the
    // registry that the place is taken by another.
    ScriptObject other{u"RadioView", kRadioMethods};
    EXPECT_TRUE(m_registry.Enrol(u"RadioView", m_radio));
    EXPECT_TRUE(m_registry.Enrol(u"RadioView", m_radio));  // the same object again is harmless
    EXPECT_THAT(m_registry.Problems(), IsEmpty());
    EXPECT_FALSE(m_registry.Enrol(u"RadioView", other));
    // The refused object does not push out the first one, which keeps its place.
    EXPECT_THAT(m_registry.Objects(), ElementsAre(&m_radio));
    EXPECT_THAT(m_registry.Problems(), ElementsAre("RadioView: enrolled by more than one object"));
}

TEST_F(ScriptObjectRegistryTest, ProblemsFindsDuplicateAndIncompleteMethods) {
    // Four faulty objects follow: a name listed twice in one table, a name that RadioView has as
    // well, a method without handler and one without name.
    const ScriptMethodRegistrar twice[] = {{{u"GetA", &ScriptMethodReturnTrue}},
                                           {{u"GetB", &ScriptMethodReturnTrue}},
                                           {{u"GetA", &ScriptMethodReturnFalse}}};
    const ScriptMethodRegistrar sharesWithRadio[] = {{{u"GetCurrentBand", &ScriptMethodReturnTrue}}};
    const ScriptMethodRegistrar noHandler[] = {{{u"GetC", nullptr}}};
    const ScriptMethodRegistrar noName[] = {{{nullptr, &ScriptMethodReturnTrue}}};
    ScriptObject dab{u"DabView", twice};
    ScriptObject hd{u"HdRadioView", sharesWithRadio};
    ScriptObject aux{u"AuxView", noHandler};
    ScriptObject tv{u"TvView", noName};
    m_registry.Enrol(u"RadioView", m_radio);
    m_registry.Enrol(u"DabView", dab);
    m_registry.Enrol(u"HdRadioView", hd);
    m_registry.Enrol(u"AuxView", aux);
    m_registry.Enrol(u"TvView", tv);
    // Faults within one object are listed before the name shared by two objects. A null name is
    // printed as (null) and must not be read as a string.
    EXPECT_THAT(
        m_registry.Problems(),
        ElementsAre("DabView: GetA registered twice", "AuxView: method GetC without handler",
                    "TvView: method (null) without name", "GetCurrentBand: in HdRadioView and RadioView"));
}

TEST_F(ScriptObjectRegistryTest, SoundObjectsHaveNoProblems) {
    m_registry.Enrol(u"RadioView", m_radio);
    m_registry.Enrol(u"BTView", m_bt);
    m_registry.Enrol(u"UI", m_ui);
    m_registry.Enrol(u"WallpaperView", m_wallpaper);
    // The counterpart to the test above: with complete methods and no shared names the list has to
    // be empty, so it can serve as a pass or fail check.
    EXPECT_THAT(m_registry.Problems(), IsEmpty());
}

// Registered with the real engine, the objects answer script calls the way the layout sees them.
TEST(ScriptObjectRegistryEngineTest, TheEngineTellsOkFromFailFromUnknown) {
    using platform::uiengine::CallOutcome;
    using platform::uiengine::UIEngine;
    const ScriptMethodRegistrar radioMethods[] = {{{u"TestRadioFreq", &ScriptMethodReturnTrue}},
                                                  {{u"TestRadioBand", &ScriptMethodReturnFalseArg1}}};
    const ScriptMethodRegistrar uiMethods[] = {{{u"TestViewId", &ScriptMethodReturnFalse}}};
    ScriptObject radio{u"RadioView", radioMethods};
    ScriptObject ui{u"UI", uiMethods};
    // Uses the functions of the real engine, which outlives this test, while the objects and the
    // registry are local to it.
    ScriptObjectRegistry registry{&UIERegisterMethod, &UIEUnRegisterMethod};
    registry.Enrol(u"UI", ui);
    registry.Enrol(u"RadioView", radio);
    registry.RegisterAll();

    UIEngine& engine = UIEngine::Instance();
    ScriptValue arg = ScriptValue::Integer(4);
    ScriptValue result{0, 0};
    EXPECT_EQ(engine.CallScriptMethod(u"TestRadioFreq", 0, nullptr, &result), CallOutcome::Ok);
    // Ok says only that the method ran; the value it returned is read from result, 1 here and 0
    // for TestViewId, which is Ok all the same.
    EXPECT_EQ(ScriptValueToInt(result), 1);
    EXPECT_EQ(engine.CallScriptMethod(u"TestViewId", 0, nullptr, &result), CallOutcome::Ok);
    EXPECT_EQ(ScriptValueToInt(result), 0);
    // This handler wants exactly one argument, so the same method succeeds here and fails below
    // when called with none.
    EXPECT_EQ(engine.CallScriptMethod(u"TestRadioBand", 1, &arg, &result), CallOutcome::Ok);
    // A wrong argument count is the method failing, not a name nobody has.
    EXPECT_EQ(engine.CallScriptMethod(u"TestRadioFreq", 1, &arg, &result), CallOutcome::Fail);
    EXPECT_EQ(engine.CallScriptMethod(u"TestViewId", 1, &arg, &result), CallOutcome::Fail);
    EXPECT_EQ(engine.CallScriptMethod(u"TestRadioBand", 0, nullptr, &result), CallOutcome::Fail);
    EXPECT_EQ(engine.CallScriptMethod(u"TestNoSuchMethod", 0, nullptr, &result), CallOutcome::Unknown);

    // Must run before the local objects go out of scope, because the engine holds their addresses
    // as contexts.
    registry.UnregisterAll();
    EXPECT_EQ(engine.CallScriptMethod(u"TestRadioFreq", 0, nullptr, &result), CallOutcome::Unknown);
    EXPECT_EQ(engine.CallScriptMethod(u"TestViewId", 0, nullptr, &result), CallOutcome::Unknown);
}

// The program's own script objects: checked on every build.
TEST(ProgramScriptObjectsTest, EveryMethodNameIsUniqueAndEveryTableSortsWithoutDuplicates) {
    ScriptObjectRegistry& registry = ScriptObjectRegistry::Instance();
    // This call also fills every table, so it has to come before the loop: Methods() of an
    // unfilled table is empty and the sizes below would differ.
    EXPECT_THAT(registry.Problems(), IsEmpty());
    for (ScriptObject* object : registry.Objects()) {
        SCOPED_TRACE(platform::os::ToUtf8(object->Name()));
        // Equal counts mean that no registrar was lost or added twice while its table was filled.
        EXPECT_EQ(object->Table().Methods().size(), object->Table().Registrars().size());
        EXPECT_NE(std::find(kScriptObjectOrder.begin(), kScriptObjectOrder.end(), object->Name()),
                  kScriptObjectOrder.end());
    }
    registry.UnregisterAll();  // frees the tables Problems filled; nothing was registered
}

}  // namespace
