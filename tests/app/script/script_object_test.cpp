/*
 * Drives a script object as the engine does, by method name through the dispatcher, against a
 * table of local handlers and one shared handler. The handlers keep their state in one global
 * integer that the fixture clears before each test. Two answers are kept apart throughout: the
 * dispatcher's return says whether a handler took the call, the result value says what the handler
 * answered. One test also reads a counter fed by a replaced global operator new, which shows that
 * calls stop allocating once the table is filled.
 */
#include "app/script/script_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/script/script_value_convert.h"
#include "app/script/shared_script_methods.h"
#include "platform/os/utf16.h"

// Counts the allocations of this program, to show that a script call makes none. The sanitizers
// bring their own allocator, which must not be replaced: there the count is not kept.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TK58_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TK58_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TK58_COUNT_ALLOCATIONS
// The feature tests above are nested in an #if of their own because a compiler without
// __has_feature could not parse them in one condition.
#define TK58_COUNT_ALLOCATIONS 1
#endif

namespace {
// Only the difference between two readings means anything, since the rest of the program allocates
// as well.
std::atomic<long> g_allocations{0};
}  // namespace

#if TK58_COUNT_ALLOCATIONS
// The library's default array form of new calls this one, so arrays are counted too.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, while operator new has to return a usable pointer or throw, so
    // size 0 asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Replaced together with operator new, because memory from malloc must go back through free. The
// sized form below serves compilers that pass the size along.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

// A small script object of the usual shape: a setter with one argument, a getter without, a text.
int32_t g_stored = 0;
const char16_t kLabel[] = u"label";

BOOL SetStored(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    // The count is checked before argv is read or anything is stored, so a refused call leaves
    // g_stored and the result as they were.
    if (argc != 1) return 0;
    g_stored = ScriptValueToInt(argv[0]);
    return ScriptAnswer(result, 1);
}

BOOL GetStored(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswer(result, g_stored);
}

BOOL GetLabel(uint32_t argc, const ScriptValue*, ScriptValue* result) {
    if (argc != 0) return 0;
    return ScriptAnswerText(result, kLabel);
}

// Answers the length of its text argument, -1 for a null text.
BOOL TextLength(uint32_t argc, const ScriptValue* argv, ScriptValue* result) {
    if (argc != 1) return 0;
    const char16_t* text = ScriptValueToString(argv[0]);
    // -1 keeps a null text apart from an empty one, whose length is 0.
    return ScriptAnswer(result, text ? static_cast<int32_t>(platform::os::StrLen(text)) : -1);
}

// The names stand in neither ascending nor descending order, so this order alone does not count as
// sorted.
constexpr ScriptMethodRegistrar kMethods[] = {
    {{u"TextLength", &TextLength}},
    {{u"SetStored", &SetStored}},
    {{u"GetStored", &GetStored}},
    {{u"GetLabel", &GetLabel}},
    {{u"IsAlwaysOff", &ScriptMethodReturnFalse}},
};

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_stored = 0; }

    // A call as the engine makes it: through the dispatcher with the object as context.
    BOOL Call(const char16_t* name, uint32_t argc, ScriptValue* argv, ScriptValue* result) {
        return ScriptObject::InvokeMethod(&m_object, name, argc, argv, result);
    }

    // gtest builds a new fixture for each test, so each test begins with an object that has not
    // been called yet.
    ScriptObject m_object{u"Test", kMethods};
};

TEST_F(ScriptObjectTest, FirstCallWithAnUnknownNameFillsAndSortsThenAnswersZero) {
    // Type 0 and 0xDEAD are markers: an answer written for an unknown name would replace them.
    ScriptValue result{0, 0xDEAD};
    EXPECT_EQ(Call(u"NoSuchMethod", 0, nullptr, &result), 0);
    EXPECT_TRUE(m_object.Table().Sorted());
    EXPECT_EQ(m_object.Table().Methods().size(), std::size(kMethods));
    EXPECT_EQ(result.type, 0u);  // untouched
    EXPECT_EQ(result.value, 0xDEADu);
}

TEST_F(ScriptObjectTest, RunsTheHandlerOfTheName) {
    // A negative fraction shows the direction of rounding: -41.9 is cut towards zero to -41, where
    // rounding down would give -42.
    ScriptValue arg = ScriptValue::Float(-41.9f);
    ScriptValue result{0, 0};
    EXPECT_EQ(Call(u"SetStored", 1, &arg, &result), 1);
    EXPECT_EQ(ScriptValueToInt(result), 1);
    EXPECT_EQ(Call(u"GetStored", 0, nullptr, &result), 1);
    EXPECT_EQ(result.type, ScriptValue::kInteger);
    EXPECT_EQ(ScriptValueToInt(result), -41);
    EXPECT_EQ(Call(u"GetLabel", 0, nullptr, &result), 1);
    // Compares addresses, not characters: the handler hands out kLabel itself and no copy.
    EXPECT_EQ(ScriptValueToString(result), kLabel);
    // A handler answering 0 through the dispatcher is a failure, not an unknown name.
    EXPECT_EQ(Call(u"IsAlwaysOff", 0, nullptr, &result), 1);
    EXPECT_EQ(ScriptValueToInt(result), 0);
}

TEST_F(ScriptObjectTest, WorkIsDoneAlsoWithoutAResult) {
    ScriptValue arg = ScriptValue::Integer(12);
    EXPECT_EQ(Call(u"SetStored", 1, &arg, nullptr), 1);
    EXPECT_EQ(g_stored, 12);
}

TEST_F(ScriptObjectTest, AWrongArgumentCountChangesNothing) {
    // Two real values back the array, so the call with argc 2 stays within it.
    ScriptValue args[2] = {ScriptValue::Integer(5), ScriptValue::Integer(6)};
    for (uint32_t argc : {0u, 2u}) {
        SCOPED_TRACE(argc);
        ScriptValue result{0, 0xDEAD};
        EXPECT_EQ(Call(u"SetStored", argc, args, &result), 0);
        EXPECT_EQ(g_stored, 0);
        EXPECT_EQ(result.type, 0u);
        EXPECT_EQ(result.value, 0xDEADu);
    }
    ScriptValue result{0, 0xDEAD};
    EXPECT_EQ(Call(u"GetStored", 1, args, &result), 0);
    EXPECT_EQ(result.value, 0xDEADu);
}

TEST_F(ScriptObjectTest, AStringArgumentOfAnotherTypeReadsAsNull) {
    ScriptValue text = ScriptValue::String(u"abc");
    // Carries the low 32 bits of a text's address under the integer type. The handler must go by
    // the type and see null, hence -1 below.
    ScriptValue integer = ScriptValue::Integer(static_cast<int32_t>(reinterpret_cast<uintptr_t>(u"abc")));
    ScriptValue result{0, 0};
    EXPECT_EQ(Call(u"TextLength", 1, &text, &result), 1);
    EXPECT_EQ(ScriptValueToInt(result), 3);
    EXPECT_EQ(Call(u"TextLength", 1, &integer, &result), 1);
    EXPECT_EQ(ScriptValueToInt(result), -1);
}

TEST_F(ScriptObjectTest, HasMethodAnswersFromTheSameTable) {
    EXPECT_EQ(ScriptObject::HasMethod(&m_object, u"GetStored"), 1);
    EXPECT_EQ(ScriptObject::HasMethod(&m_object, u"IsAlwaysOff"), 1);
    // Names match by case and in full: neither another spelling nor a mere beginning of GetStored
    // is found.
    EXPECT_EQ(ScriptObject::HasMethod(&m_object, u"getstored"), 0);
    EXPECT_EQ(ScriptObject::HasMethod(&m_object, u"GetStore"), 0);
    EXPECT_EQ(ScriptObject::HasMethod(&m_object, nullptr), 0);
    EXPECT_TRUE(m_object.Table().Sorted());  // the query fills the table like a call
}

TEST_F(ScriptObjectTest, CallsAfterTheFirstAllocateNothing) {
    if (!TK58_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    ScriptValue arg = ScriptValue::Integer(3);
    ScriptValue result{0, 0};
    Call(u"GetStored", 0, nullptr, &result);  // fills the table
    // Read after the first call, so that filling the table is not counted.
    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) {
        // The round covers a stored argument, a text answer, an unknown name and a query. Nothing
        // is checked inside the loop, so the count covers these calls alone.
        Call(u"SetStored", 1, &arg, &result);
        Call(u"GetLabel", 0, nullptr, &result);
        Call(u"Unknown", 0, nullptr, &result);
        ScriptObject::HasMethod(&m_object, u"GetStored");
    }
    EXPECT_EQ(g_allocations.load(), before);
}

}  // namespace
