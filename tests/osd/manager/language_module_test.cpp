/*
 * Checks the parser of language modules, which are UTF-8 texts with a header line and one "id,
 * tab, text" line per entry. A good module is read back by id as UTF-16, while each broken one
 * must be refused whole, with a null result.
 */
#include "osd/manager/language_module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::unique_ptr<LanguageModule> Parse(const std::string& bytes) {
    return LanguageModule::Parse({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(LanguageModuleTest, ReadsTextsByIdInUtf16) {
    // The literal is split after \x9F because a hex escape would otherwise swallow the following
    // "e". Id 3002 has an empty text, which differs from the absent id 3003.
    const auto m = Parse(
        "TK58-LANG 1\n1\tA\n3001\tStra\xC3\x9F"
        "e \xF0\x9F\x98\x80\n3002\t\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Size(), 3u);
    EXPECT_EQ(m->Text(1), u"A");
    EXPECT_EQ(m->Text(3001), u"Stra\u00DFe \U0001F600");
    EXPECT_EQ(m->Text(3002), u"");
    EXPECT_FALSE(m->Text(3003).has_value());
    EXPECT_TRUE(Parse("TK58-LANG 1\n"));
    EXPECT_TRUE(Parse("TK58-LANG 1\n1\t" + std::string(260, 'a') + "\n"));
}

TEST(LanguageModuleTest, RefusesEveryBrokenRule) {
    const std::string cases[] = {
        "",
        "TK58-LANG 2\n1\tA\n",
        "TK58-LANG 1",
        "TK58-LANG 1\r\n1\tA\n",
        "TK58-LANG 1\n1\tA",
        "TK58-LANG 1\n1 A\n",
        "TK58-LANG 1\n\tA\n",
        "TK58-LANG 1\nx1\tA\n",
        "TK58-LANG 1\n01\tA\n",
        "TK58-LANG 1\n4294967296\tA\n",
        "TK58-LANG 1\n2\tA\n2\tB\n",
        "TK58-LANG 1\n2\tA\n1\tB\n",
        "TK58-LANG 1\n1\tA\r\n",
        "TK58-LANG 1\n1\tA\tB\n",
        "TK58-LANG 1\n1\t\xC0\xAF\n",          // overlong
        "TK58-LANG 1\n1\t\xED\xA0\x80\n",      // surrogate
        "TK58-LANG 1\n1\t\xF4\x90\x80\x80\n",  // past U+10FFFF
        "TK58-LANG 1\n1\t\xE2\x82\n",          // cut short
        "TK58-LANG 1\n1\t" + std::string(261, 'a') + "\n",
        "TK58-LANG 1\n1\t" + std::string(130, '\0') + "\n",
    };
    for (const std::string& c : cases) EXPECT_FALSE(Parse(c)) << c.substr(0, 40);
    std::string big = "TK58-LANG 1\n";
    // Each line is valid by itself, with rising ids and 200 characters, so the total size is the
    // one reason left for refusing it.
    for (int id = 1; big.size() <= kLanguageModuleMaxBytes; ++id)
        big += std::to_string(id) + "\t" + std::string(200, 'a') + "\n";
    EXPECT_FALSE(Parse(big));
}

}  // namespace
