// The simulated player's description file: strict reading and the lists it gives.
#include "platform/docking/player_library.h"

#include <gtest/gtest.h>

using namespace platform::docking;

namespace {

// Songs are numbered from 0 in file order, so the playlist "2,0" holds Moon and then Zebra. Names
// repeat on purpose: Ann, Rock and the album First each occur more than once but must be listed
// once.
const char* const kPlayer =
    "# a small player\n"
    "song\tZebra\tAnn\tFirst\tRock\tCarl\t180\tart.png\n"
    "song\tapple\tBob\tSecond\tJazz\tDora\t200\t-\n"
    "song\tMoon\tAnn\tThird\tRock\tCarl\t60\t-\n"
    "song\tNoon\tAnn\tFirst\tRock\tCarl\t61\t-\n"
    "playlist\tMix\t2,0\n"
    "podcast\tNews\tMonday\t600\n"
    "podcast\tNews\tTuesday\t601\n"
    "audiobook\tSaga\t9000\n"
    "video\t2\tFilm\t5400\n";

ItemAttribute At(uint8_t category, uint8_t level, std::array<uint16_t, 3> index = {0, 0, 0}) {
    ItemAttribute a;
    a.category = category;
    a.level = level;
    a.index = index;
    return a;
}

// Gives "(none)" both when the list does not resolve and when it is too short, so a case can
// expect an empty list without reading past its end.
std::u16string First(const PlayerLibrary& l, ItemAttribute a, size_t i) {
    const auto list = l.Resolve(a);
    if (!list || i >= list->items.size()) return u"(none)";
    return list->items[i][0];
}

TEST(PlayerLibraryTest, ListsKeepFileOrderAtEveryLevel) {
    PlayerLibrary l;
    std::string error;
    ASSERT_TRUE(l.Parse(kPlayer, &error)) << error;
    struct Case {
        ItemAttribute at;
        size_t count;
        size_t item;
        const char16_t* name;
    };
    // The index values choose one entry at each level above. At(3, 3, {0, 0, 1}) goes from Rock to
    // Ann to her second album, Third, and finds only Moon. The last case is a known video kind
    // with no videos: it resolves to an empty list, unlike the unknown numbers checked after the
    // loop.
    const Case cases[] = {
        {At(7, 0), 4, 1, u"apple"},
        {At(0, 0), 1, 0, u"Mix"},
        {At(0, 1, {0, 0, 0}), 2, 0, u"Moon"},
        {At(1, 0), 2, 0, u"Ann"},
        {At(1, 1, {0, 0, 0}), 2, 1, u"Third"},
        {At(1, 2, {0, 0, 0}), 2, 1, u"Noon"},
        {At(2, 0), 3, 2, u"Third"},
        {At(3, 0), 2, 1, u"Jazz"},
        {At(3, 3, {0, 0, 1}), 1, 0, u"Moon"},
        {At(4, 1, {0, 0, 0}), 2, 0, u"First"},
        {At(5, 1, {0, 0, 0}), 2, 1, u"Tuesday"},
        {At(6, 0), 1, 0, u"Saga"},
        {At(8, 1, {2, 0, 0}), 1, 0, u"Film"},
        {At(8, 1, {0, 0, 0}), 0, 0, u"(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.at.category} << "/" << int{c.at.level});
        const auto list = l.Resolve(c.at);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->items.size(), c.count);
        EXPECT_EQ(First(l, c.at, c.item), c.name);
    }
    EXPECT_FALSE(l.Resolve(At(1, 1, {9, 0, 0})));  // no such artist
    EXPECT_FALSE(l.Resolve(At(8, 1, {5, 0, 0})));
    EXPECT_FALSE(l.Resolve(At(10, 0)));
    // Songs carry title, album, artist.
    EXPECT_EQ(l.Resolve(At(7, 0))->items[0][2], u"Ann");
    EXPECT_EQ(l.Resolve(At(7, 0))->items[0][1], u"First");
    // One bit for each first letter, whatever its case: Zebra sets 25, apple 0, Moon 12 and Noon
    // 13.
    EXPECT_EQ(PlayerLibrary::AlphabetFlags(*l.Resolve(At(7, 0))), (1u << 25) | 1u | (1u << 12) | (1u << 13));
}

TEST(PlayerLibraryTest, ABadLineRefusesTheFileWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Comment lines count towards the line number. 70000 seconds is refused because it does not
    // fit in 16 bits, and a playlist may name only songs that exist: with one song, number 1 is
    // already too high.
    const Case cases[] = {
        {"song\ta\tb\tc\td\te\t1\n", "line 1: a song has 7 fields"},
        {"# x\nsong\ta\tb\tc\td\te\tlong\t-\n", "line 2: bad seconds"},
        {"song\ta\tb\tc\td\te\t70000\t-\n", "line 1: bad seconds"},
        {"video\t5\tFilm\t10\n", "line 1: bad video kind"},
        {"disc\tx\n", "line 1: unknown item 'disc'"},
        {"song\ta\tb\tc\td\te\t1\t../x.png\n", "line 1: bad artwork file name"},
        {"song\ta\tb\tc\td\te\t1\t-\nplaylist\tP\t0,1\n", "line 2: playlist 'P' names song 1"},
        {"playlist\tP\t0,\n", "line 1: bad song number"},
    };
    for (const Case& c : cases) {
        PlayerLibrary l;
        std::string error;
        EXPECT_FALSE(l.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        // Nothing is kept from a refused file, not even the good song that stands before the bad
        // playlist.
        EXPECT_EQ(l.SongCount(), 0u);
    }
    PlayerLibrary empty;
    std::string error;
    // Blank lines, comments and a line holding only a carriage return are skipped. A file without
    // items is valid, and its song list resolves to an empty one.
    EXPECT_TRUE(empty.Parse("\n# nothing\n\r\n", &error));
    EXPECT_EQ(empty.Resolve(At(7, 0))->items.size(), 0u);
}

}  // namespace
