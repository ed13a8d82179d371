/*
 * Checks the lookup table of script methods, which is built from an array of registrars. A new
 * table is empty; the first Find or Fill copies the methods in and sorts them by name, and Release
 * returns it to the empty state. The tests therefore watch Sorted() and Methods() before and after
 * each step, besides what Find answers.
 */
#include "app/script/script_method_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script/script_method.h"
#include "platform/os/utf16.h"

namespace {

// The tests compare the handlers' addresses and never call them. Different return values keep a
// linker that merges identical functions from giving both the same address.
BOOL HandlerA(uint32_t, const ScriptValue*, ScriptValue*) {
    return 1;
}
BOOL HandlerB(uint32_t, const ScriptValue*, ScriptValue*) {
    return 2;
}

// Registration order differs from sorted order; the names probe code-unit order: upper case before
// lower case, a prefix before its extensions, and U+00E9 after every ASCII letter.
const ScriptMethodRegistrar kRegistrars[] = {
    {{u"getValue", &HandlerA}},      {{u"GetValue", &HandlerA}},
    {{u"Get", &HandlerB}},           {{u"Z", &HandlerA}},
    {{u"\u00e9t\u00e9", &HandlerB}}, {{u"GetValueList", &HandlerB}},
    {{u"A_B", &HandlerA}},           {{u"AB", &HandlerB}},
};
// Code units decide the order: B (0x42) comes before the underscore (0x5F), so AB precedes A_B,
// and Z (0x5A) precedes the g (0x67) of getValue.
const char* const kSorted[] = {"AB",           "A_B", "Get",      "GetValue",
                               "GetValueList", "Z",   "getValue", "\u00e9t\u00e9"};

std::vector<std::string> Names(const ScriptMethodTable& table) {
    std::vector<std::string> names;
    for (const ScriptMethod& m : table.Methods()) names.push_back(platform::os::ToUtf8(m.name));
    return names;
}

TEST(ScriptMethodTableTest, EmptyUntilFirstUseThenSortedInCodeUnitOrder) {
    ScriptMethodTable table(kRegistrars);
    // Constructing the table only ties it to the registrars; nothing is copied until a lookup or
    // Fill.
    EXPECT_FALSE(table.Sorted());
    EXPECT_TRUE(table.Methods().empty());

    EXPECT_EQ(table.Find(u"NotThere"), nullptr);  // an unknown name still fills and sorts
    EXPECT_TRUE(table.Sorted());
    EXPECT_EQ(Names(table), std::vector<std::string>(std::begin(kSorted), std::end(kSorted)));
}

TEST(ScriptMethodTableTest, FindsExactNamesOnly) {
    ScriptMethodTable table(kRegistrars);
    for (const ScriptMethodRegistrar& r : kRegistrars) {
        SCOPED_TRACE(platform::os::ToUtf8(r.method.name));
        const ScriptMethod* found = table.Find(r.method.name);
        ASSERT_NE(found, nullptr);
        // Several names share a handler, GetValue and getValue among them, so the handler alone
        // would not prove that the right entry was found.
        EXPECT_EQ(platform::os::StrCmp(found->name, r.method.name), 0);
        EXPECT_EQ(found->handler, r.method.handler);
    }
    // Prefixes, extensions, other case and neighbours in the order are not matches.
    for (const char16_t* name : {u"", u"G", u"Ge", u"GetV", u"GetValueL", u"GetValueLists", u"getvalue", u"A",
                                 u"ZZ", u"\u00e9", u"\uffff", u"0"}) {
        SCOPED_TRACE(platform::os::ToUtf8(name));
        // The list reaches past both ends of the order: "0" sorts before AB and U+FFFF after the
        // last name, so the search has to stop properly at either edge.
        EXPECT_EQ(table.Find(name), nullptr);
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

TEST(ScriptMethodTableTest, EachRegistrarRunsOnceAndTheTableNeverChangesAfter) {
    ScriptMethodTable table(kRegistrars);
    table.Fill();
    // The address is kept because a second fill that grew or rebuilt the storage would normally
    // move it, even if the size came out equal.
    const ScriptMethod* data = table.Methods().data();
    table.Fill();
    table.Find(u"Z");
    table.Find(u"Missing");
    EXPECT_EQ(table.Methods().size(), std::size(kRegistrars));
    EXPECT_EQ(table.Methods().data(), data);  // neither regrown nor resorted into new storage
}

TEST(ScriptMethodTableTest, ReleaseEmptiesAndTheNextUseFillsAgain) {
    ScriptMethodTable table(kRegistrars);
    ASSERT_NE(table.Find(u"Get"), nullptr);
    // After this the table must look as it did before its first use, so the next Find has to fill
    // it from the registrars again.
    table.Release();
    EXPECT_FALSE(table.Sorted());
    EXPECT_TRUE(table.Methods().empty());
    ASSERT_NE(table.Find(u"Get"), nullptr);
    EXPECT_EQ(table.Methods().size(), std::size(kRegistrars));
}

TEST(ScriptMethodTableTest, ManyRegistrarsAndNone) {
    // More registrars than one run-once word has bits.
    std::vector<std::u16string> names;
    std::vector<ScriptMethodRegistrar> registrars;
    // Counting down delivers M1099 first and M1000 last, so the sort has to reverse the whole
    // list.
    for (int i = 99; i >= 0; --i) names.push_back(u"M" + platform::os::FromUtf8(std::to_string(1000 + i)));
    // The registrars keep pointers into these strings, so names has to be complete first: growing
    // it would move short strings along with their text.
    for (const auto& n : names) registrars.push_back({{n.c_str(), &HandlerA}});
    ScriptMethodTable table(registrars);
    EXPECT_NE(table.Find(u"M1000"), nullptr);
    EXPECT_NE(table.Find(u"M1099"), nullptr);
    EXPECT_EQ(table.Methods().size(), 100u);
    EXPECT_EQ(platform::os::ToUtf8(table.Methods().front().name), "M1000");

    ScriptMethodTable empty({});
    EXPECT_EQ(empty.Find(u"M1000"), nullptr);
    // Sorted() records that the fill has happened, not that there are entries, so it is true for
    // an empty table too.
    EXPECT_TRUE(empty.Sorted());
}

TEST(ScriptMethodTableTest, ANameRegisteredTwiceResolvesToItsFirstRegistrar) {
    // Sorted by name this becomes W, X, X. The two X entries must keep their registration order,
    // and the search must land on the first of them.
    const ScriptMethodRegistrar twice[] = {{{u"X", &HandlerB}}, {{u"W", &HandlerA}}, {{u"X", &HandlerA}}};
    ScriptMethodTable table(twice);
    ASSERT_NE(table.Find(u"X"), nullptr);
    EXPECT_EQ(table.Find(u"X")->handler, &HandlerB);
}

}  // namespace
