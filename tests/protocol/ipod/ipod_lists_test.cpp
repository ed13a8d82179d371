// CiPodData's list side over a fake docking library: navigation, counts, caches and search.
#include <gtest/gtest.h>

#include <memory>

#include "platform/os/fake_clock.h"
#include "protocol/ipod/ipod_data.h"
#include "tests/protocol/ipod/fake_ipod_world.h"

using fake_ipod::FakeDockingCalls;
using fake_ipod::FakeIpodHost;
using fake_ipod::Notice;

namespace {

// The notify hook is handed a plain function with no object behind it, so the notices collect in a
// global. SetUp clears it, so that one test's notices do not count in the next.
std::vector<Notice> g_notices;

void Record(uint32_t message, uint32_t wParam, intptr_t lParam) {
    g_notices.push_back({message, wParam, lParam});
}

using Items = std::vector<FakeDockingCalls::Item>;

// Each item carries three texts told apart by their wording, so a test can see which field it was
// given: item 2 of Named(u"track", 6) is "track2", "track second 2", "track third 2".
Items Named(const std::u16string& prefix, int n) {
    Items items;
    for (int i = 0; i < n; ++i) {
        // One digit is made from '0' + i, so n must stay at 10 or below for the names to end in a
        // number.
        const std::u16string number(1, static_cast<char16_t>(u'0' + i));
        items.push_back({prefix + number, prefix + u" second " + number, prefix + u" third " + number});
    }
    return items;
}

class IpodListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock->SetSleepAdvances(true);
        g_notices.clear();
        // Genres > artists of genre 1 > albums of artist 2 > songs of album 0.
        m_calls.SetList(FakeDockingCalls::At(3, 0), Named(u"genre", 4));
        // The braces hold the indexes chosen on the way down: {1, 0, 0} at level 1 is below genre
        // 1, and {1, 2, 0} at level 3 is below genre 1, artist 2, album 0. A list is found only
        // under its own path, so a wrong index on the way down shows up as a wrong name or count.
        m_calls.SetList(FakeDockingCalls::At(3, 1, {1, 0, 0}), Named(u"artist", 3));
        m_calls.SetList(FakeDockingCalls::At(3, 2, {1, 2, 0}), Named(u"album", 2));
        m_calls.SetList(FakeDockingCalls::At(3, 3, {1, 2, 0}), Named(u"song", 5));
        m_calls.SetList(FakeDockingCalls::At(7, 0), Named(u"track", 6));
        m_calls.SetList(FakeDockingCalls::At(0, 0), Named(u"playlist", 2));
        m_calls.SetList(FakeDockingCalls::At(9, 0), Named(u"queued", 3));
        m_calls.SetList(FakeDockingCalls::At(8, 1, {2, 0, 0}), Named(u"movie", 2));
        m_data = std::make_unique<CiPodData>(&m_calls, &m_host);
        m_data->m_pfnUINotify = Record;
        // Nothing clears the notices after this message, and the level-by-level test expects
        // exactly one after its first open, so the message itself must raise none.
        m_data->AnalyzedWndMessage(0, 3, 0);
    }
    // A null name becomes the text "(null)", because building a string from a null pointer is
    // undefined. Tests compare with that text where they expect no name.
    std::u16string Name(uint16_t index, uint8_t field = 0) {
        const char16_t* n = m_data->GetDbListItemName(index, field);
        return n ? n : u"(null)";
    }
    // The database list of category 3 as far down as the songs of album 0.
    void DownToSongs() {
        ASSERT_EQ(m_data->OnOpenCategoryList(3), 1);
        ASSERT_EQ(m_data->OnSelectDatabaseList(1), 1);
        ASSERT_EQ(m_data->OnSelectDatabaseList(2), 1);
        ASSERT_EQ(m_data->OnSelectDatabaseList(0), 1);
    }

    // Members are destroyed in reverse order: m_data goes first, while the calls and host it
    // points to still exist, and the clock goes last. Keep m_data below them.
    platform::os::ScopedFakeClock m_clock{5000};
    FakeDockingCalls m_calls;
    FakeIpodHost m_host;
    std::unique_ptr<CiPodData> m_data;
};

// The type follows from category and level together. Category 3 runs through 5, 3, 4, 2 (genres,
// artists, albums, songs), while category 1 starts two steps in and runs 3, 4, 2.
TEST_F(IpodListsTest, ListTypesAndLastLevelsByCategory) {
    struct Case {
        uint8_t category, level;
        // Only the category 8 rows use a nonzero first index: there 3 at level 1 gives type 3 and
        // a last level.
        uint16_t index0;
        uint8_t type;
        bool last;
    };
    const Case cases[] = {
        {0, 0, 0, 1, false}, {0, 1, 0, 2, true},  {1, 0, 0, 3, false},  {1, 1, 0, 4, false},
        {1, 2, 0, 2, true},  {2, 0, 0, 4, false}, {2, 1, 0, 2, true},   {3, 0, 0, 5, false},
        {3, 1, 0, 3, false}, {3, 2, 0, 4, false}, {3, 3, 0, 2, true},   {4, 0, 0, 6, false},
        {4, 2, 0, 2, true},  {5, 0, 0, 8, false}, {5, 1, 0, 2, true},   {6, 0, 0, 7, true},
        {6, 3, 0, 7, true},  {7, 0, 0, 2, true},  {8, 0, 0, 0, false},  {8, 1, 3, 3, true},
        {8, 2, 3, 0, false}, {9, 0, 0, 0, false}, {12, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The int{} conversions make the trace print numbers; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int{c.category} << "/" << int{c.level});
        const auto a = FakeDockingCalls::At(c.category, c.level, {c.index0, 0, 0});
        EXPECT_EQ(CiPodData::ListTypeOf(a), c.type);
        EXPECT_EQ(CiPodData::IsCurrLastLevel(a), c.last);
    }
}

// At level 2 just the first two indexes count, so 7 against 0 in the third place still matches. A
// different second index, level or category each breaks the match on its own.
TEST_F(IpodListsTest, SameItemAttributeComparesIndexesUpToTheLevel) {
    const auto a = FakeDockingCalls::At(3, 2, {1, 2, 7});
    EXPECT_TRUE(CiPodData::xIsSameItemAttribute(a, FakeDockingCalls::At(3, 2, {1, 2, 0})));
    EXPECT_FALSE(CiPodData::xIsSameItemAttribute(a, FakeDockingCalls::At(3, 2, {1, 3, 7})));
    EXPECT_FALSE(CiPodData::xIsSameItemAttribute(a, FakeDockingCalls::At(3, 1, {1, 2, 7})));
    EXPECT_FALSE(CiPodData::xIsSameItemAttribute(a, FakeDockingCalls::At(1, 2, {1, 2, 7})));
}

TEST_F(IpodListsTest, LevelByLevelDownAndBackToTheTopCategories) {
    ASSERT_EQ(m_data->OnOpenCategoryList(3), 1);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeUIState, 1, 0}}));
    EXPECT_EQ(m_data->GetDatabaseListTotal(), 4);
    EXPECT_EQ(Name(1), u"genre1");
    g_notices.clear();
    ASSERT_EQ(m_data->OnSelectDatabaseList(1), 1);
    // Going down within the database tells of a changed list, not of a changed UI state as the
    // opening did.
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeListChanged, 0, 0}}));
    EXPECT_EQ(Name(2), u"artist2");
    EXPECT_EQ(m_data->GetListLevel(), 1);
    // The title comes with the count; the player's 31 characters have no terminator.
    ASSERT_NE(m_data->GetCurrListTitleName(), nullptr);
    // The size is found by looking for the terminator, so 31 proves that CiPodData ends the title
    // itself.
    EXPECT_EQ(std::u16string(m_data->GetCurrListTitleName()).size(), 31u);
    ASSERT_EQ(m_data->OnSelectDatabaseList(2), 1);
    ASSERT_EQ(m_data->OnSelectDatabaseList(0), 1);
    EXPECT_EQ(m_data->GetDatabaseListTotal(), 5);
    EXPECT_EQ(Name(4), u"song4");
    // The last level plays.
    EXPECT_EQ(m_data->OnSelectDatabaseList(3), 1);
    ASSERT_EQ(m_calls.played.size(), 1u);
    EXPECT_EQ(m_calls.played[0].second, 3);
    EXPECT_EQ(m_data->GetCurrentListFocus(), 3);
    // Album 0 has 5 songs, so 4 is the highest index that can be chosen.
    EXPECT_EQ(m_data->OnSelectDatabaseList(5), 0);  // past the total

    // Back, level by level: the focus returns to the item chosen there.
    g_notices.clear();
    // The items chosen on the way down were 1, 2 and 0, so the way back meets them in reverse.
    const uint16_t focus[] = {0, 2, 1};
    for (uint16_t f : focus) {
        ASSERT_EQ(m_data->OniPodReturn(), 1);
        EXPECT_EQ(m_data->GetCurrentListFocus(), f);
    }
    EXPECT_EQ(m_data->GetListLevel(), 0);
    EXPECT_EQ(Name(3), u"genre3");
    // Back from level 0 of category 3: the top categories, focus on 3.
    g_notices.clear();
    // At the top the categories themselves are the list, which is why the focus is the category
    // number just left and the total is 8.
    ASSERT_EQ(m_data->OniPodReturn(), 1);
    EXPECT_TRUE(m_data->IsiPodInRootMenu());
    EXPECT_EQ(m_data->GetCurrentListFocus(), 3);
    EXPECT_EQ(m_data->GetDatabaseListTotal(), 8);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeListChanged, 1, 1}}));
    // From the top, index 0 opens the playlists.
    ASSERT_EQ(m_data->OnSelectDatabaseList(0), 1);
    EXPECT_FALSE(m_data->IsiPodInRootMenu());
    EXPECT_EQ(Name(0), u"playlist0");
    // The playlists are open by now and there are two of them, so 8 is past their total.
    EXPECT_EQ(m_data->OnSelectDatabaseList(8), 0);
}

// One read brings all three texts of an item, so asking for fields 0, 1 and 2 of index 2 costs a
// single read. The last count also covers field 3 and index 6, which are answered null without
// asking the player.
TEST_F(IpodListsTest, OneIndexReadTwiceAsksThePlayerOnce) {
    m_data->OnOpenCategoryList(7);
    EXPECT_EQ(Name(2, 0), u"track2");
    EXPECT_EQ(Name(2, 1), u"track second 2");
    EXPECT_EQ(Name(2, 2), u"track third 2");
    EXPECT_EQ(m_calls.itemReads, 1);
    EXPECT_EQ(Name(3), u"track3");
    EXPECT_EQ(m_calls.itemReads, 2);
    EXPECT_EQ(Name(2, 3), u"(null)");
    EXPECT_EQ(Name(6), u"(null)");  // past the total: not asked
    EXPECT_EQ(m_calls.itemReads, 2);
}

// Index 0 is used throughout because a cache that compared the index alone would then hand back
// the earlier list's text. Each list change, whether by opening, going back or going down, must
// therefore make the kept item invalid.
TEST_F(IpodListsTest, AnotherListsItemNeverComesBackFromTheCache) {
    // Read item 0 of one list, move to another list by each path, read item 0 again.
    m_data->OnOpenCategoryList(7);
    EXPECT_EQ(Name(0), u"track0");
    m_data->OnOpenCategoryList(3);
    m_data->OniPodReturn();
    m_data->OnSelectDatabaseList(0);
    EXPECT_EQ(Name(0), u"playlist0");
    m_data->OnOpenCategoryList(3);
    m_data->OnSelectDatabaseList(1);
    EXPECT_EQ(Name(0), u"artist0");
    m_data->OniPodReturn();
    EXPECT_EQ(Name(0), u"genre0");
}

// While the count is refused the open still answers 1, but the UI goes to the waiting state and
// tells it as 9. Any of the three messages must then repeat the count and finish the open with the
// category that was asked for.
TEST_F(IpodListsTest, AFailedCountWaitsAndIsRetriedOnTheNextNotice) {
    struct Case {
        const char* name;
        uint32_t message, wParam, lParam;
    };
    const Case cases[] = {
        {"database alphabet", 4, 1, 0x5},
        {"device notice 3", 2, 3, 0},
        {"artwork", 3, 1, 10 | 10 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.refused = {"GetListItemCount"};
        g_notices.clear();
        EXPECT_EQ(m_data->OnOpenCategoryList(3), 1);
        EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateWaitList);
        EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeUIState, 9, 0}}));
        // The refusal has to be lifted before the message arrives, since the retry happens while
        // that message is handled.
        m_calls.refused.clear();
        m_data->AnalyzedWndMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateDatabase);
        EXPECT_EQ(m_data->GetDatabaseList().category, 3);
        EXPECT_EQ(m_data->GetDatabaseListTotal(), 4);
    }
    // The playback list waits as category 9 and opens on the playback alphabet.
    m_data->AnalyzedWndMessage(2, 2, 1);
    m_calls.refused = {"GetListItemCount"};
    m_data->SetiPodUIState(kiPodStateNowPlaying);
    // Going back from the playing view leads to the playback list. Its count is refused, so the
    // answer is 0, unlike the database open above, which answers 1 in the same situation.
    EXPECT_EQ(m_data->OniPodReturn(), 0);
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateWaitList);
    m_calls.refused.clear();
    m_data->AnalyzedWndMessage(4, 1, 0);  // the database's alphabet: not this list
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateWaitList);
    // In message 4, wParam 2 stands for the playback list and 1 for the database, so this one
    // releases the wait.
    m_data->AnalyzedWndMessage(4, 2, 0);
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStatePlayback);
    EXPECT_EQ(m_data->GetPlaybackListTotal(), 3);
    m_data->AnalyzedWndMessage(4, 7, 0);
    EXPECT_TRUE(m_data->GetiPodFlag(14));
}

TEST_F(IpodListsTest, CountsReadAboveTheOneAskedAreCut) {
    m_data->OnOpenCategoryList(7);
    m_calls.claimRead = 50;  // the player claims more than the one item asked for
    EXPECT_EQ(Name(1), u"track1");
    EXPECT_EQ(Name(1, 2), u"track third 1");
}

// Index 200 can be refused only if the total of 3 is fetched first, and nothing may be played
// before that. Index 2 then fits and plays from category 9.
TEST_F(IpodListsTest, AnUnknownTotalIsCountedBeforeAnIndexIsTaken) {
    // No list was opened: the playback total is unknown.
    EXPECT_EQ(m_data->OnSelectPlaybackList(200), 0);
    EXPECT_TRUE(m_calls.played.empty());
    EXPECT_EQ(m_data->OnSelectPlaybackList(2), 1);
    ASSERT_EQ(m_calls.played.size(), 1u);
    EXPECT_EQ(m_calls.played[0].first.category, 9);
    // Index 1 is within the total, so the refusal comes from the telephone call alone.
    m_host.telephone = true;
    EXPECT_EQ(m_data->OnSelectPlaybackList(1), 0);
}

// Two items are read while the player reports 0x13, yet one notice is expected: an unchanged value
// is not told again.
TEST_F(IpodListsTest, AlphabetFlagsAreToldWhenTheyChange) {
    m_data->OnOpenCategoryList(7);
    g_notices.clear();
    m_calls.alphabet = 0x13;
    Name(0);
    Name(1);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeAlphabet, 0x13, 0}}));
    EXPECT_EQ(m_data->GetListAlphabetFlag(), 0x13u);
}

// An index past the total falls back to 0, not to the last item. State 1 is bounded by the six
// tracks, so 5 stays and 6 becomes 0; state 3 is bounded by the three queued items. States 0 and 9
// answer 0 even for index 1.
TEST_F(IpodListsTest, FocusIsKeptWithinTheTotal) {
    m_data->OnOpenCategoryList(7);
    struct Case {
        uint8_t state;
        uint16_t index, focus;
    };
    const Case cases[] = {{1, 5, 5}, {1, 6, 0}, {3, 2, 2}, {3, 3, 0}, {2, 1, 1}, {0, 1, 0}, {9, 1, 0}};
    for (const Case& c : cases) {
        m_data->SetiPodUIState(c.state);
        EXPECT_EQ(m_data->SetCurrentListFocus(c.index), c.focus) << int{c.state} << " " << c.index;
    }
}

TEST_F(IpodListsTest, SearchFocusesAndOpensTheResult) {
    m_data->OnOpenCategoryList(7);
    EXPECT_EQ(m_data->SearchListItem(u"track4"), 4);
    EXPECT_EQ(m_data->GetCurrentListFocus(), 4);
    // 0xFFFF means not found, because 0 is a valid index; a null text gets the same answer.
    EXPECT_EQ(m_data->SearchListItem(u"nothing"), 0xFFFF);
    EXPECT_EQ(m_data->SearchListItem(nullptr), 0xFFFF);
    g_notices.clear();
    EXPECT_EQ(m_data->SearchTrack(u"track3"), 3);
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateSearchResult);
    // The found index travels in the high half of lParam, so index 3 arrives as 0x30000.
    EXPECT_EQ(g_notices, (std::vector<Notice>{{kiPodNoticeUIState, 10, 3 << 16}}));
    EXPECT_FALSE(m_data->IsSearchedPlaybackList());
    // The state decides which list is searched: from here it is the playback list, where "queued1"
    // sits at index 1.
    m_data->SetiPodUIState(kiPodStatePlayback);
    EXPECT_EQ(m_data->SearchTrack(u"queued1"), 1);
    EXPECT_TRUE(m_data->IsSearchedPlaybackList());
}

TEST_F(IpodListsTest, VideoListsAndTheirItems) {
    m_data->SetDispMediaType(1);
    EXPECT_EQ(m_data->OnOpenVideoList(5), 0);
    EXPECT_EQ(m_data->OnOpenVideoList(2), 1);
    EXPECT_EQ(m_data->GetiPodUIState(), kiPodStateDatabase);
    EXPECT_EQ(m_data->GetCurrListType(), 2);
    // The category answered is the number the video list was opened with, not 8, under which the
    // fake stores it.
    EXPECT_EQ(m_data->GetCurrListCategory(), 2);
    EXPECT_EQ(std::u16string(m_data->GetCurrListItemName(1, false)), u"movie1");
    EXPECT_TRUE(m_data->IsiPodInFirstLevel());
    // A video list has no way back to the top categories.
    EXPECT_EQ(m_data->OniPodReturn(), 0);
    m_data->AnalyzedWndMessage(2, 4, 2);
    m_data->SetCurrPlayingMedia(1);
    EXPECT_TRUE(m_data->IsVideoPlayingList());
}

// The flag asks for an item's second line, and the list type decides which text that is: the third
// for songs, the second for albums.
TEST_F(IpodListsTest, ItemTextsByListType) {
    m_data->OnOpenCategoryList(7);  // songs: type 2, the second line is the third text
    EXPECT_EQ(std::u16string(m_data->GetCurrListItemName(1, true)), u"track third 1");
    EXPECT_EQ(std::u16string(m_data->GetCurrListItemName(1, false)), u"track1");
    EXPECT_EQ(m_data->GetCurrListItemType(), 1);
    m_data->OnOpenCategoryList(3);
    m_data->OnSelectDatabaseList(1);
    m_data->OnSelectDatabaseList(2);  // albums: type 4, the second text
    EXPECT_EQ(m_data->GetCurrListType(), 4);
    EXPECT_EQ(std::u16string(m_data->GetCurrListItemName(0, true)), u"album second 0");
    m_data->SetiPodUIState(kiPodStatePlayback);
    EXPECT_EQ(m_data->GetCurrListType(), 0);
    // The playback state takes its names from category 9, although the albums were the last
    // database list opened.
    EXPECT_EQ(std::u16string(m_data->GetCurrListItemName(2, false)), u"queued2");
    EXPECT_EQ(std::u16string(m_data->GetPbListItemName(2, 1)), u"queued second 2");
}

}  // namespace
