// CiPodData: browsing the player's lists. The player's lists are read one item at a time; each list
// keeps one cached item, keyed by list address and index.
#include <array>

#include "protocol/ipod/ipod_data.h"
#include "protocol/ipod/ipod_host.h"
#include "protocol/system_data.h"

using platform::docking::ItemAttribute;
using platform::docking::kNoIndex;
using platform::os::LockGuard;

namespace {

// Root menu rows 0 to 7 are the categories themselves. Video (8) and playback (9) lie outside that
// range, so a test against this count also keeps them out of the category paths.
constexpr uint8_t kCategories = 8;
constexpr uint8_t kCategorySongs = 7;
constexpr uint8_t kCategoryVideo = 8;
constexpr uint8_t kCategoryPlayback = 9;
constexpr uint8_t kMediaVideo = 1;
constexpr int kFlagItemPicked = 17;

// List type by category (rows) and level 0 to 2 (deeper levels as level 2's column of the last row).
constexpr uint8_t kListTypes[10][4] = {
    {1, 2, 2, 2}, {3, 4, 2, 2}, {4, 2, 2, 2}, {5, 3, 4, 2}, {6, 4, 2, 2},
    {8, 2, 2, 2}, {7, 7, 7, 7}, {2, 2, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0},
};

// The level whose items play when selected, by category; 0xFF: every level; 0xFE: none.
constexpr uint8_t kEveryLevel = 0xFF;
constexpr uint8_t kNoLevel = 0xFE;
// For categories 0 to 5 this is the level where kListTypes turns to type 2. Category 3 runs 5, 3,
// 4, 2 over levels 0 to 3, so its entry is 3. The two tables have to change together.
constexpr uint8_t kLastLevels[10] = {1, 2, 1, 3, 2, 1, kEveryLevel, kEveryLevel, 1, kNoLevel};

}  // namespace

// Puts the model back to the state with no list open. A total of kNoIndex means not counted yet,
// so the next reader asks the player, whereas 0 would stand for a list known to be empty.
void CiPodData::xiPodDataInit() {
    LockGuard lock(m_lock);
    m_dbList = {};
    m_dbList.index = {0, 0, 0};
    ResetCache(m_dbCache);
    m_dbTotal = kNoIndex;
    m_rootMenu = 0;
    m_track = {};
    m_pbList = {};
    // The reset above also wiped the category, and every count or read of the playback list
    // encodes this address, so it has to be set again.
    m_pbList.category = kCategoryPlayback;
    ResetCache(m_pbCache);
    m_pbTotal = kNoIndex;
    m_listFocus = 0;
    xSetState(kiPodStateIdle);
    m_flags = 0;
    m_mode.mediaType = 0;
    m_mode.controlMode = 0;
    m_mode.functionType = 0;
    m_entrySource = 0;
}

// A count of 0 alone makes the entry miss. Texts and buffers stay as they are, because ItemName
// reads the next item into those same buffers.
void CiPodData::ResetCache(ItemCache& cache) {
    cache.index = 0;
    cache.count = 0;
}

uint8_t CiPodData::ListTypeOf(const ItemAttribute& list) {
    // Keeps a category outside the ten table rows from indexing past the table.
    if (list.category > kCategoryPlayback) return 0;
    // A video list has its kind as its type: OnOpenVideoList puts kind 3 into index[0] at level 1,
    // and 3 comes back here. At another level there is no type.
    if (list.category == kCategoryVideo)
        return list.level == 1 ? static_cast<uint8_t>(list.index[0] & 0xFF) : 0;
    // Level 3 and deeper share the last column.
    return kListTypes[list.category][std::min<uint8_t>(list.level, 3)];
}

// Tells whether selecting an item of this list plays it or opens a further list.
// OnSelectDatabaseList branches on it, and OniPodReturn uses it to skip a list of playable items.
bool CiPodData::IsCurrLastLevel(const ItemAttribute& list) {
    if (list.category > kCategoryPlayback) return false;
    const uint8_t last = kLastLevels[list.category];
    return last == kEveryLevel || list.level == last;
}

bool CiPodData::xIsSameItemAttribute(const ItemAttribute& a, const ItemAttribute& b) {
    if (a.category != b.category || a.level != b.level) return false;
    // Indexes at or below the list's own level are leftovers and do not count. Two level 1 lists
    // are the same when index[0] matches, whatever index[1] and index[2] hold.
    for (uint8_t i = 0; i < std::min<uint8_t>(a.level, 3); ++i)
        if (a.index[i] != b.index[i]) return false;
    return true;
}

// Asks the player for a list's length and, with title set, for its title. On failure it returns
// the library's code and leaves both the caller's count and m_listTitle untouched, so callers can
// keep the old list. Plain recounts pass title as false so that they do not replace the title on
// show.
int CiPodData::CountList(const ItemAttribute& list, uint16_t* count, bool title) {
    const auto bytes = list.Encode();
    char16_t text[platform::docking::kPlayerTextChars + 1] = {};
    uint16_t n = 0;
    // Called without the lock, as the class requires for library calls. Only the title is stored
    // under the lock, further down.
    const int rc = m_calls->GetListItemCount(bytes.data(), &n, title ? text : nullptr);
    if (rc != 0) return rc;
    *count = n;
    if (title) {
        LockGuard lock(m_lock);
        // This invalidates a pointer handed out earlier by GetCurrListTitleName.
        m_listTitle.assign(text, std::char_traits<char16_t>::length(text));
        if (m_listTitle.size() > platform::docking::kPlayerTextChars)
            m_listTitle.resize(platform::docking::kPlayerTextChars);
    }
    return 0;
}

// Callers store the new list, total and focus first, so that a view reading them back during the
// notice finds the new values.
void CiPodData::NotifyListOrState(bool back) {
    uint8_t state, root;
    {
        LockGuard lock(m_lock);
        state = m_uiState;
        root = m_rootMenu;
    }
    if (state == kiPodStateDatabase)
        Notify(kiPodNoticeListChanged, root, back ? 1 : 0);
    else
        NotifyState(kiPodStateDatabase);
}

// Opens the top list of a category. The result is 1 even when the category is refused or the count
// fails; a failed count shows in the wait state instead. Only the playback path passes on a 0.
int CiPodData::OnOpenCategoryList(uint8_t category) {
    if (category == kCategoryPlayback) {
        // With play state 0 there is no playback list to show, so category 9 turns into the songs
        // list.
        if (GetCurrPlayState() != 0) return xOpenPlaybackList();
        category = kCategorySongs;
    }
    // Video (8) ends here too, since its lists need a kind and are opened by OnOpenVideoList.
    if (category >= kCategories) {
        LockGuard lock(m_lock);
        m_dbTotal = 0;
        return 1;
    }
    ItemAttribute list;
    list.category = category;
    list.level = 0;
    uint16_t total = 0;
    if (CountList(list, &total, true) != 0) {
        CSystemData::WriteLog("<OnOpenCategoryList()> Get ListNum error Category = %d\n", category);
        {
            LockGuard lock(m_lock);
            m_dbTotal = 0;
            // Keeps the category that could not be counted, to go with the wait state. m_dbList
            // still names the previous list, while its total is 0.
            m_waitedCategory = category;
        }
        NotifyState(kiPodStateWaitList);
        return 1;
    }
    CSystemData::WriteLog("<OnOpenCategoryList()> 1111 GetList Number Success Num = %x !\n", total);
    {
        LockGuard lock(m_lock);
        // List, total, focus and cache change under one lock, so a reader does not pair the new
        // list with the old total.
        ResetCache(m_dbCache);
        m_rootMenu = 0;
        m_dbList = list;
        m_dbTotal = total;
        m_listFocus = 0;
    }
    NotifyListOrState(false);
    return 1;
}

// Opens one of the video kinds 0 to 4. The kind sits in index[0] at level 1, which is the last
// level of category 8, so selecting an item plays it.
int CiPodData::OnOpenVideoList(uint8_t kind) {
    if (kind > 4) return 0;
    ItemAttribute list;
    list.category = kCategoryVideo;
    list.level = 1;
    list.index[0] = kind;
    {
        LockGuard lock(m_lock);
        // Set before the count, so the category stays video even when the count fails and the rest
        // of the address is still the old one.
        m_dbList.category = kCategoryVideo;
    }
    uint16_t total = 0;
    if (CountList(list, &total, false) != 0) return 1;
    {
        LockGuard lock(m_lock);
        ResetCache(m_dbCache);
        m_listFocus = 0;
        m_dbList = list;
        m_dbTotal = total;
    }
    NotifyListOrState(false);
    return 1;
}

// Handles a selected row in three ways: in the root menu the row is a category, on a last level it
// is an item to play, and elsewhere it leads one level down. Returns 0 when the row is refused or
// the player fails.
int CiPodData::OnSelectDatabaseList(uint16_t index) {
    ItemAttribute list;
    uint16_t total;
    bool atRoot;
    {
        LockGuard lock(m_lock);
        list = m_dbList;
        total = m_dbTotal;
        // With video media the root flag is ignored and the row counts as an item of m_dbList.
        atRoot = m_rootMenu != 0 && m_mode.mediaType != kMediaVideo;
    }
    if (atRoot) {
        if (index >= kCategories) return 0;
        ItemAttribute next;
        next.category = static_cast<uint8_t>(index);
        uint16_t count = 0;
        if (CountList(next, &count, true) != 0) return 0;
        CSystemData::WriteLog("<OnSelectDatabaseList()> 1111 GetList Number Success Num = %x !\n", count);
        uint8_t state;
        {
            LockGuard lock(m_lock);
            // Another list: its items are not the cached one's.
            ResetCache(m_dbCache);
            m_rootMenu = 0;
            m_dbList = next;
            m_dbTotal = count;
            m_listFocus = 0;
            state = m_uiState;
        }
        if (state == kiPodStateDatabase) Notify(kiPodNoticeListChanged, 0, 0);
        return 1;
    }
    // An uncounted list is counted now. If that fails the total is 0 and the next check refuses
    // every index.
    if (total == kNoIndex) total = GetDatabaseListTotal();
    if (index >= total) return 0;
    {
        LockGuard lock(m_lock);
        m_rootMenu = 0;
    }
    if (IsCurrLastLevel(list)) {
        // While the telephone has the audio no new item is started. Going down to a further list
        // stays possible.
        if (m_host->TelephoneAudio()) return 0;
        // Lowered before the request, so it is down whether or not the player accepts the item.
        Clear(kFlagItemPicked);
        const auto bytes = list.Encode();
        if (m_calls->SelectListItemToPlay(bytes.data(), index) != 0) return 0;
        // For a video item the focus stays where it was.
        if (list.category != kCategoryVideo) {
            LockGuard lock(m_lock);
            m_listFocus = index;
        }
        return 1;
    }
    // An address holds three indexes, so going down from level 3 would write past index[2].
    if (list.level >= 3) return 0;
    ItemAttribute next = list;
    // The row picked becomes part of the new address. Picking row 4 in a category 3 list at level
    // 1 gives index[1] = 4 and level 2, whose list type is 4.
    next.index[list.level] = index;
    next.level = static_cast<uint8_t>(list.level + 1);
    uint16_t count = 0;
    // Nothing has been stored yet, so after a failed count the view stays on the list it came
    // from.
    if (CountList(next, &count, true) != 0) {
        CSystemData::WriteLog(
            "<OnSelectDatabaseList()> 2222 GetList Number Error bCategory = %d, bLevel = %d!\n",
            next.category, next.level);
        return 0;
    }
    CSystemData::WriteLog("<OnSelectDatabaseList()> 2222 GetList Number Success Num = %d!\n", count);
    uint8_t state, root;
    {
        LockGuard lock(m_lock);
        ResetCache(m_dbCache);
        m_listFocus = 0;
        m_dbList = next;
        m_dbTotal = count;
        state = m_uiState;
        root = m_rootMenu;
    }
    // An open list view is told of the new list, and a search result view is switched to the list
    // view. In other states the list changes without a notice.
    if (state == kiPodStateDatabase)
        Notify(kiPodNoticeListChanged, root, 0);
    else if (state == kiPodStateSearchResult)
        NotifyState(kiPodStateDatabase);
    return 1;
}

int CiPodData::OnSelectPlaybackList(uint16_t index) {
    // A failed count gives 0 here, which makes the check below refuse every index.
    uint16_t total = GetPlaybackListTotal();
    if (index >= total || m_host->TelephoneAudio()) return 0;
    Clear(kFlagItemPicked);
    ItemAttribute list;
    list.category = kCategoryPlayback;
    const auto bytes = list.Encode();
    if (m_calls->SelectListItemToPlay(bytes.data(), index) != 0) return 0;
    LockGuard lock(m_lock);
    m_listFocus = index;
    return 1;
}

// Goes one level up, or from a top list to the root menu. Returns 0, with the list unchanged, when
// the count fails, when there is nothing above, or for media type 2.
int CiPodData::xDbListReturn() {
    ItemAttribute list;
    {
        LockGuard lock(m_lock);
        if (m_mode.mediaType == 2) return 0;
        list = m_dbList;
    }
    if (list.level > 0) {
        ItemAttribute up = list;
        up.level = static_cast<uint8_t>(list.level - 1);
        uint16_t count = 0;
        if (CountList(up, &count, true) != 0) {
            CSystemData::WriteLog("<xOniPodReturn()> GetList Number Fail bCategory = %d, bLevel = %d!\n",
                                  up.category, up.level);
            return 0;
        }
        CSystemData::WriteLog("<xOniPodReturn()> GetList Number Success, Total = %d, RootLevel = %d!\n",
                              count, up.level);
        uint8_t root;
        {
            LockGuard lock(m_lock);
            // The index that led down becomes the focus, so the row once picked is selected again.
            // It must be read before the next line wipes it. From level 2 with indexes 5 and 3,
            // the list goes to level 1, the focus to 3 and index[1] to kNoIndex.
            m_listFocus = up.index[up.level];
            up.index[up.level] = kNoIndex;
            ResetCache(m_dbCache);
            ResetCache(m_pbCache);
            m_dbList = up;
            m_dbTotal = count;
            root = m_rootMenu;
        }
        Notify(kiPodNoticeListChanged, root, 1);
        return 1;
    }
    // Video lists have no root menu above them.
    if (list.category == kCategoryVideo) return 0;
    {
        LockGuard lock(m_lock);
        // Root rows are the category numbers, so leaving category 4 puts the focus on row 4.
        m_listFocus = list.category;
        m_dbList = {};
        m_dbList.category = kCategorySongs;
        m_dbList.index = {0, 0, 0};
        // From here the flag, not m_dbList, says what is on show: totals are 8 and a selected row
        // is read as a category, except with video media.
        m_rootMenu = 1;
        m_dbTotal = kCategories;
        ResetCache(m_dbCache);
    }
    Notify(kiPodNoticeListChanged, 1, 1);
    return 1;
}

// Counts the playback list afresh, even when a total is known, and shows it. On failure it enters
// the wait state with category 9 noted and returns 0.
int CiPodData::xOpenPlaybackList() {
    uint16_t count = 0;
    if (CountList(m_pbList, &count, false) != 0) {
        {
            LockGuard lock(m_lock);
            m_waitedCategory = kCategoryPlayback;
        }
        NotifyState(kiPodStateWaitList);
        CSystemData::WriteLog("<xOpenPlaybackList()> GetList Number Fail and Enter List wait!\r\n");
        return 0;
    }
    CSystemData::WriteLog("<xOpenPlaybackList()> GetList Number Success!\n");
    {
        LockGuard lock(m_lock);
        m_pbTotal = count;
        // Puts the focus on the playing track, or on the first row while its index is unknown.
        m_listFocus = m_track.index == kNoIndex ? 0 : m_track.index;
        ResetCache(m_pbCache);
    }
    NotifyState(kiPodStatePlayback);
    return 1;
}

// The view's back step, chosen by the current state. States not named here ignore it and report 1.
int CiPodData::OniPodReturn() {
    switch (GetiPodUIState()) {
        case kiPodStateDatabase:
            return xDbListReturn();
        case kiPodStateNowPlaying:
            return xOpenPlaybackList();
        case kiPodStatePlayback:
        case kiPodStateVideo: {
            // The state has to change first, so that the list notice from xDbListReturn reaches a
            // view already showing lists.
            NotifyState(kiPodStateDatabase);
            // A list of playable items is skipped, and the user lands on the list above it. From
            // the songs list at level 0 this leads to the root menu.
            if (IsCurrLastLevel(GetDatabaseList())) return xDbListReturn();
            return 1;
        }
        default:
            return 1;
    }
}

// Lets the player search the list on show and hands that list back to the caller. Null text, a
// failed call and no match all give kNoIndex; for null text the list is not filled in.
uint16_t CiPodData::xSearch(const char16_t* text, ItemAttribute* list) {
    if (!text) return kNoIndex;
    {
        LockGuard lock(m_lock);
        *list = m_uiState == kiPodStatePlayback ? m_pbList : m_dbList;
    }
    const auto bytes = list->Encode();
    uint16_t found = kNoIndex;
    if (m_calls->SearchListItem(bytes.data(), text, &found) != 0) return kNoIndex;
    return found;
}

// Moves the focus to the match without a notice. Without a match the focus stays.
uint16_t CiPodData::SearchListItem(const char16_t* text) {
    ItemAttribute list;
    const uint16_t found = xSearch(text, &list);
    if (found != kNoIndex) {
        LockGuard lock(m_lock);
        m_listFocus = found;
    }
    return found;
}

// Unlike SearchListItem, this also switches the view to the result.
uint16_t CiPodData::SearchTrack(const char16_t* text) {
    ItemAttribute list;
    const uint16_t found = xSearch(text, &list);
    if (found != kNoIndex) OpenListSearchResult(list, found);
    return found;
}

// Shows a match in the playback list or in a database list. The database address itself is not
// stored here: SearchTrack passes the one already in m_dbList.
void CiPodData::OpenListSearchResult(const ItemAttribute& list, uint16_t index) {
    if (list.category == kCategoryPlayback) {
        LockGuard lock(m_lock);
        // IsSearchedPlaybackList reports this flag, which tells the view which of the two lists
        // the result belongs to.
        m_searchFlag = 1;
        m_listFocus = index;
    } else {
        {
            LockGuard lock(m_lock);
            m_searchFlag = 0;
            ResetCache(m_dbCache);
        }
        uint16_t count = 0;
        const bool counted = CountList(list, &count, true) == 0;
        // This lock ends with the branch, before the notice leaves.
        LockGuard lock(m_lock);
        // After a failed count the list reads as empty rather than as uncounted, and the result
        // notice still goes out.
        m_dbTotal = counted ? count : 0;
        if (counted) {
            m_rootMenu = 0;
            m_listFocus = index;
        }
    }
    // The row travels in the upper 16 bits, so row 5 is sent as 0x50000.
    NotifyState(kiPodStateSearchResult, static_cast<uint32_t>(index) << 16);
}

// The index is a row of the whole songs list, so that list becomes the database list, provided it
// can be counted.
void CiPodData::OpenTrackSearchResult(uint16_t index) {
    ItemAttribute list;
    list.category = kCategorySongs;
    {
        LockGuard lock(m_lock);
        m_searchFlag = 0;
        ResetCache(m_dbCache);
    }
    uint16_t count = 0;
    const bool counted = CountList(list, &count, true) == 0;
    {
        LockGuard lock(m_lock);
        m_dbTotal = counted ? count : 0;
        if (counted) {
            m_dbList = list;
            m_rootMenu = 0;
            m_listFocus = index;
        }
    }
    NotifyState(kiPodStateSearchResult, static_cast<uint32_t>(index) << 16);
}

// Returns text 0 to 2 of one item, from the cache or by reading that item from the player. The
// pointer leads into the cache and lasts until another item is read into it. The total is the
// caller's copy; a count made here is handed back through it.
const char16_t* CiPodData::ItemName(ItemCache& cache, const ItemAttribute& list, uint16_t& total,
                                    uint16_t index, uint8_t field, bool database) {
    if (field > 2) return nullptr;
    if (total == kNoIndex) {
        uint16_t count = 0;
        if (CountList(list, &count, false) != 0) return nullptr;
        LockGuard lock(m_lock);
        total = count;
    }
    // An unknown total lets nothing through: the count above came first.
    if (index >= total) return nullptr;
    {
        LockGuard lock(m_lock);
        // Each field of an item comes from one read, so asking for a second text of the same row
        // does not go to the player again.
        if (cache.count != 0 && cache.index == index && xIsSameItemAttribute(cache.list, list))
            return cache.texts[field].c_str();
    }
    const auto bytes = list.Encode();
    uint8_t* buffers[kItemBuffers];
    // The cache must already own all seven buffers, since the library gets their addresses. Only
    // the first is decoded below.
    for (uint32_t i = 0; i < kItemBuffers; ++i) buffers[i] = cache.buffers[i].data();
    uint16_t read = 0;
    uint32_t alphabet = 0;
    // A failed read leaves the cached texts and their key alone, so the earlier item stays usable.
    if (m_calls->GetListItems(bytes.data(), index, 1, buffers, &read, &alphabet) != 0 || read == 0)
        return nullptr;
    bool changed = false;
    uint8_t state;
    {
        LockGuard lock(m_lock);
        // Only the one item asked for is used, whatever count the player claims.
        const auto item = platform::docking::IpodTrack::Decode(cache.buffers[0].data());
        cache.texts = item.texts;
        cache.list = list;
        cache.index = index;
        cache.count = 1;
        uint32_t& flags = database ? m_dbAlphabet : m_pbAlphabet;
        changed = flags != alphabet;
        flags = alphabet;
        state = m_uiState;
    }
    // The flags arrive with each item read, so the view is told just when they change and when the
    // list they belong to is on show.
    if (changed && state == (database ? kiPodStateDatabase : kiPodStatePlayback))
        Notify(kiPodNoticeAlphabet, alphabet, 0);
    LockGuard lock(m_lock);
    return cache.texts[field].c_str();
}

const char16_t* CiPodData::GetDbListItemName(uint16_t index, uint8_t field) {
    ItemAttribute list;
    uint16_t total;
    {
        LockGuard lock(m_lock);
        list = m_dbList;
        // In the root menu m_dbTotal is left out, and the row limit is the number of categories.
        total = m_rootMenu ? kCategories : m_dbTotal;
    }
    const char16_t* name = ItemName(m_dbCache, list, total, index, field, true);
    LockGuard lock(m_lock);
    // The notice inside ItemName can make the view open another list. Without this check the old
    // list's total, or the root menu's 8, would be stored for the new one.
    if (!m_rootMenu && xIsSameItemAttribute(list, m_dbList)) m_dbTotal = total;
    return name;
}

const char16_t* CiPodData::GetPbListItemName(uint16_t index, uint8_t field) {
    ItemAttribute list;
    uint16_t total;
    {
        LockGuard lock(m_lock);
        list = m_pbList;
        total = m_pbTotal;
    }
    const char16_t* name = ItemName(m_pbCache, list, total, index, field, false);
    LockGuard lock(m_lock);
    // The playback list keeps one address, so no check for a changed list is needed. After a
    // failed count this stores kNoIndex again and the next call retries.
    m_pbTotal = total;
    return name;
}

const char16_t* CiPodData::GetCurrListItemName(uint16_t index, bool second) {
    const uint8_t type = GetCurrListType();
    uint8_t media, state;
    {
        LockGuard lock(m_lock);
        media = m_mode.mediaType;
        state = m_uiState;
    }
    // The second text is field 2 for list type 2 and field 1 for type 4. Other types have none, so
    // the request falls through to the first text.
    if ((type == 2 || type == 4) && second) return GetDbListItemName(index, type == 2 ? 2 : 1);
    // Video kind 0 gives list type 0, which the last line would take for the playback list, so
    // video is settled before it.
    if (media == kMediaVideo && (state == kiPodStateDatabase || state == kiPodStateVideo))
        return GetDbListItemName(index, 0);
    return type != 0 ? GetDbListItemName(index, 0) : GetPbListItemName(index, 0);
}

uint16_t CiPodData::GetDatabaseListTotal() {
    ItemAttribute list;
    {
        LockGuard lock(m_lock);
        if (m_rootMenu) return kCategories;
        if (m_dbTotal != kNoIndex) return m_dbTotal;
        list = m_dbList;
    }
    uint16_t count = 0;
    // The 0 is returned but not stored, so the next call asks the player again.
    if (CountList(list, &count, false) != 0) return 0;
    LockGuard lock(m_lock);
    m_dbTotal = count;
    return count;
}

uint16_t CiPodData::GetPlaybackListTotal() {
    {
        LockGuard lock(m_lock);
        if (m_pbTotal != kNoIndex) return m_pbTotal;
    }
    uint16_t count = 0;
    // As with the database list, a failure is not remembered.
    if (CountList(m_pbList, &count, false) != 0) return 0;
    LockGuard lock(m_lock);
    m_pbTotal = count;
    return count;
}

uint16_t CiPodData::GetCurrPlayingTotal() {
    return GetPlaybackListTotal();
}

// While a track or the playback list is on show this gives 0, the type of category 9.
// GetCurrListItemName relies on that to choose between the two lists.
uint8_t CiPodData::GetCurrListType() {
    LockGuard lock(m_lock);
    if (m_uiState == kiPodStateNowPlaying || m_uiState == kiPodStatePlayback) return ListTypeOf(m_pbList);
    return ListTypeOf(m_dbList);
}

uint8_t CiPodData::GetCurrListCategory() {
    LockGuard lock(m_lock);
    if (m_uiState == kiPodStateNowPlaying || m_uiState == kiPodStatePlayback) return 0;
    ItemAttribute list = m_dbList;
    // Takes the type of the category's top list instead of the open one. In category 3 at level 2
    // this gives 5, where GetCurrListType gives 4. Video has types at level 1 only.
    list.level = list.category == kCategoryVideo ? 1 : 0;
    return ListTypeOf(list);
}

uint8_t CiPodData::GetListLevel() {
    LockGuard lock(m_lock);
    return m_uiState == kiPodStateDatabase ? m_dbList.level : 0;
}

uint8_t CiPodData::GetCurrListItemType() {
    const uint8_t type = GetCurrListType();
    LockGuard lock(m_lock);
    // Gives 1 for the types that have a second text in GetCurrListItemName, but not for video,
    // where 2 and 4 are merely kinds.
    return m_mode.mediaType != kMediaVideo && (type == 2 || type == 4) ? 1 : 0;
}

const char16_t* CiPodData::GetCurrListTitleName() {
    LockGuard lock(m_lock);
    // Top lists and categories 6 and up have no title and give null. The pointer lasts until the
    // next count that asks for a title.
    if (m_uiState == kiPodStateDatabase && m_dbList.category <= 5 && m_dbList.level > 0)
        return m_listTitle.c_str();
    return nullptr;
}

uint32_t CiPodData::GetListAlphabetFlag() {
    LockGuard lock(m_lock);
    // These are the flags from the last item read, so after a list change they still describe the
    // old list until ItemName reads a new item.
    return m_uiState == kiPodStatePlayback ? m_pbAlphabet : m_dbAlphabet;
}

bool CiPodData::IsiPodInRootMenu() {
    LockGuard lock(m_lock);
    return m_rootMenu != 0;
}

bool CiPodData::IsSearchedPlaybackList() {
    LockGuard lock(m_lock);
    return m_searchFlag != 0;
}

uint16_t CiPodData::GetCurrentListFocus() {
    LockGuard lock(m_lock);
    return m_listFocus;
}

bool CiPodData::IsiPodInFirstLevel() {
    LockGuard lock(m_lock);
    // A level is never below 0, so video lists always count as the first level.
    return m_mode.mediaType == kMediaVideo ? true : m_rootMenu != 0;
}

// Stores the row if the list on show has it, else row 0, and returns what was stored. With 12
// items, index 12 gives 0. It may ask the player for the count.
uint16_t CiPodData::SetCurrentListFocus(uint16_t index) {
    const uint8_t state = GetiPodUIState();
    uint16_t total = 0;
    if (state == kiPodStateDatabase || state == kiPodStateVideo)
        total = GetDatabaseListTotal();
    else if (state == kiPodStateNowPlaying || state == kiPodStatePlayback)
        total = GetPlaybackListTotal();
    LockGuard lock(m_lock);
    // In states without a list the total stays 0, so the focus goes to 0 whatever the index.
    m_listFocus = index < total ? index : 0;
    return m_listFocus;
}

bool CiPodData::IsVideoPlayingList() {
    const uint8_t type = GetCurrListType();
    LockGuard lock(m_lock);
    // For video the list type is the kind, so this compares the open kind with that of the playing
    // video.
    return m_mode.mediaType == kMediaVideo && m_playingMedia == kMediaVideo && type == m_videoListType;
}

ItemAttribute CiPodData::GetDatabaseList() {
    LockGuard lock(m_lock);
    return m_dbList;
}

ItemAttribute CiPodData::GetPlaybackList() {
    LockGuard lock(m_lock);
    return m_pbList;
}
