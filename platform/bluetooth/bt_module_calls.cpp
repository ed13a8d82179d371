// Calls, phone book and call lists, and the phone's player.
#include "platform/bluetooth/bt_module.h"
#include "platform/os/utf16.h"

namespace platform::bluetooth {

namespace {

// One past the last call status (0 to 5), so that GetCallState can tell "no call" from 0, an
// active call.
constexpr uint8_t kNoCall = 6;
constexpr size_t kMaxDigits = 32;

bool DialCharacter(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+';
}

}  // namespace

// Searches the current call first, then the waiting one, then the held one. The caller must hold
// m_mutex, and the pointer leads into the module's own members, so it must not be used after the
// lock is released.
BtModule::Call* BtModule::FindCall(uint8_t status) {
    for (Call* c : {&m_current, &m_waiting, &m_held})
        if (c->present && c->status == status) return c;
    return nullptr;
}

bool BtModule::GetCallState(int* state) {
    if (!state) return false;
    Guard g(m_mutex);
    *state = m_current.present ? m_current.status : kNoCall;
    return true;
}

bool BtModule::IsCallStatus(uint8_t status) {
    Guard g(m_mutex);
    // A status above 5 is refused here, so asking for kNoCall (6) gives false even when there is
    // no call.
    return status <= 5 && FindCall(status) != nullptr;
}

bool BtModule::IsCallActive() {
    Guard g(m_mutex);
    return m_current.present && m_current.status == 0;
}

bool BtModule::InitCurrentCallInfo(uint8_t) {
    Guard g(m_mutex);
    // The texts are cleared only when no call is present; those of a running call stay. The
    // parameter is not used and the answer is true either way.
    if (!m_current.present) {
        m_current.number.clear();
        m_current.name.clear();
    }
    return true;
}

const char16_t* BtModule::GetCurrentCallInfo(uint8_t item) {
    Guard g(m_mutex);
    if (item > 1) return u"0";
    // Name and number share slot 5 of Text.
    return Text(5, item == 0 ? m_current.name : m_current.number);
}

bool BtModule::IsMultiCalls() {
    Guard g(m_mutex);
    return m_current.present && (m_held.present || m_waiting.present);
}

bool BtModule::GetActiveCallIndex(uint8_t* index) {
    if (!index) return false;
    Guard g(m_mutex);
    // The current call counts here whatever its status, dialling or ringing included, and its
    // index is always 0. Without a call the output is left untouched.
    if (!m_current.present) return false;
    *index = 0;
    return true;
}

// Item 0 asks for the held call, item 1 for the waiting one; other items give false.
bool BtModule::GetHeldCallInfo(uint8_t item) {
    Guard g(m_mutex);
    if (item == 0) return m_held.present;
    if (item == 1) return m_waiting.present;
    return false;
}

bool BtModule::SendNumberToDial(const uint8_t* digits, uint8_t count) {
    // The number is checked as a whole before the lock is taken, so one bad character means that
    // nothing is dialled, not a shortened number.
    if (!digits || count == 0 || count > kMaxDigits) return false;
    for (uint8_t i = 0; i < count; ++i)
        if (!DialCharacter(digits[i])) return false;
    // Declared outside the locked block so that it outlives the guard: the line is queued under
    // the lock and Deliver runs after it. An early return inside the block sends nothing.
    Outbox out;
    {
        Guard g(m_mutex);
        if (!IsFlag(kFlagPhone)) return false;
        // The string is built from the pointer and the count, so the host's digits need no
        // terminating zero.
        Send(out, BtCommand("DIAL", {std::string(reinterpret_cast<const char*>(digits), count)}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendDialCallIndex(int entry, uint8_t number) {
    Outbox out;
    {
        Guard g(m_mutex);
        // List 0 is the phone book. A bad entry or number index comes back as null, and the result
        // is used while the lock is still held.
        const BtNumber* n = m_book.Number(0, entry, number);
        if (!n || !IsFlag(kFlagPhone)) return false;
        Send(out, BtCommand("DIAL", {os::ToUtf8(n->number)}));
    }
    Deliver(out);
    return true;
}

bool BtModule::GetCallMissedCount(int* count) {
    if (!count) return false;
    Guard g(m_mutex);
    *count = m_missed;
    return true;
}

bool BtModule::ResetMissedCallCnt() {
    Guard g(m_mutex);
    m_missed = 0;
    return true;
}

// A command to the phone while it is connected.
#define TK58_BT_PHONE_COMMAND_(Method, line, condition)            \
    bool BtModule::Method() {                                      \
        Outbox out;                                                \
        {                                                          \
            Guard g(m_mutex);                                      \
            if (!IsFlag(kFlagPhone) || !(condition)) return false; \
            Send(out, line);                                       \
        }                                                          \
        Deliver(out);                                              \
        return true;                                               \
    }

// The condition is evaluated inside the locked block, which FindCall needs. Answering takes a
// ringing call (4) or a waiting one (5). None of these commands changes the calls here: the states
// move when the module reports back, for example with ACTIVE or ENDED in HandleCall.
TK58_BT_PHONE_COMMAND_(SendAnswerCmd, "ANSWER", FindCall(4) || FindCall(5))
TK58_BT_PHONE_COMMAND_(SendReDialCmd, "REDIAL", !m_current.present)
TK58_BT_PHONE_COMMAND_(SendHangUpKey, "HANGUP", m_current.present)
TK58_BT_PHONE_COMMAND_(SendSwapCmd, "SWAP", m_current.present && (m_held.present || m_waiting.present))
#undef TK58_BT_PHONE_COMMAND_

bool BtModule::SendAudioTransferCmd(uint8_t toPhone) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (!IsFlag(kFlagPhone) || !m_current.present) return false;
        // The flag changes as soon as the command is queued, without waiting for a reply from the
        // phone.
        Flag(kFlagTransfer, toPhone != 0);
        Send(out, BtCommand("TRANSFER", {toPhone ? "1" : "0"}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendMicMuteCmd(uint8_t mute) {
    Outbox out;
    {
        Guard g(m_mutex);
        if (!IsFlag(kFlagPhone) || !m_current.present) return false;
        // As with the audio transfer, the mute flag follows the request, not an answer.
        Flag(kFlagMicMute, mute != 0);
        Send(out, BtCommand("MUTE", {mute ? "1" : "0"}));
    }
    Deliver(out);
    return true;
}

bool BtModule::SendExtDialCmd(int character) {
    // The range is checked before the cast because the cast keeps just the low byte: 305 would
    // become 49, which is '1', and pass as a digit.
    if (character < 0 || character > 255 || !DialCharacter(static_cast<uint8_t>(character))) return false;
    Outbox out;
    {
        Guard g(m_mutex);
        // Tones need an active call (status 0); a call that is still dialling, alerting or ringing
        // refuses them.
        if (!IsFlag(kFlagPhone) || !m_current.present || m_current.status != 0) return false;
        Send(out, BtCommand("DTMF", {std::string(1, static_cast<char>(character))}));
    }
    Deliver(out);
    return true;
}

// --- phone book and call lists ---

bool BtModule::PhoneBookSyncing() {
    Guard g(m_mutex);
    for (bool s : m_syncing)
        if (s) return true;
    return false;
}

bool BtModule::PhoneBookIsComplete(uint8_t list) {
    Guard g(m_mutex);
    // ValidList comes first, so m_complete is not indexed with a bad list.
    return BtPhoneBook::ValidList(list) && m_complete[list];
}

// Gives the entries stored since the list's last sync was started. A cancel or the end of the list
// leaves the number as it is.
bool BtModule::GetPBCountOfSyncing(uint8_t list, int* count) {
    if (!BtPhoneBook::ValidList(list) || !count) return false;
    Guard g(m_mutex);
    *count = m_syncCount[list];
    return true;
}

bool BtModule::GetPhoneBookTotal(uint8_t list, int* total) {
    if (!BtPhoneBook::ValidList(list) || !total) return false;
    Guard g(m_mutex);
    *total = m_book.Total(list);
    return true;
}

const char16_t* BtModule::GetPhoneBookListInfo(uint8_t list, uint8_t item, int entry, uint8_t number) {
    Guard g(m_mutex);
    const BtEntry* e = m_book.Entry(list, entry);
    if (!e || item > 1) return u"0";
    // For the name the number index is ignored, so an entry without numbers still gives its name.
    if (item == 0) return Text(6, e->name);
    const BtNumber* n = m_book.Number(list, entry, number);
    return n ? Text(6, n->number) : u"0";
}

const char16_t* BtModule::GetCallHistoryDateTimeInfo(uint8_t list, int entry, uint8_t item) {
    Guard g(m_mutex);
    // List 0, the phone book, has no call time to show and gives "0" like a missing entry.
    const BtEntry* e = list == 0 ? nullptr : m_book.Entry(list, entry);
    if (!e || item > 1) return u"0";
    return Text(7, item == 0 ? e->date : e->time);
}

bool BtModule::GetPBNumbersSize(int entry, uint8_t* count) {
    if (!count) return false;
    Guard g(m_mutex);
    const BtEntry* e = m_book.Entry(0, entry);
    if (!e) return false;
    *count = static_cast<uint8_t>(e->numbers.size());
    return true;
}

bool BtModule::GetPBNumbersType(int entry, uint8_t number, uint8_t* type) {
    if (!type) return false;
    Guard g(m_mutex);
    const BtNumber* n = m_book.Number(0, entry, number);
    if (!n) return false;
    *type = n->type;
    return true;
}

// List 4 (the screen's "download the phone book"): the phone book and every call list, in order.
bool BtModule::SendPhoneBookSyncConfirm(uint8_t list) {
    if (!BtPhoneBook::ValidList(list)) return false;
    constexpr uint8_t kEveryList = BtPhoneBook::kLists - 1;
    // Sets where the loop starts; it ends at the list itself. List 4 gives 0 to 4 and so five
    // PBSYNC commands, list 2 gives 2 to 2 and one command.
    const uint8_t first = list == kEveryList ? 0 : list;
    Outbox out;
    {
        Guard g(m_mutex);
        if (!IsFlag(kFlagPhone)) return false;
        // One total for the whole request, so it is reset once before the loop, while m_syncCount
        // is kept per list.
        m_downloaded = 0;
        for (uint8_t l = first; l <= list; ++l) {
            // The old entries go first, or a second download would add to them. m_syncing must be
            // set for the list because HandlePhoneBook drops lines of a list that is not syncing.
            m_book.Clear(l);
            m_syncing[l] = true;
            m_complete[l] = false;
            m_syncCount[l] = 0;
            Send(out, BtCommand("PBSYNC", {std::to_string(l)}));
        }
    }
    Deliver(out);
    return true;
}

bool BtModule::SendPhoneBookSyncCancel() {
    Outbox out;
    {
        Guard g(m_mutex);
        // PhoneBookSyncing takes m_mutex again on the same thread; this works because the mutex is
        // recursive.
        if (!PhoneBookSyncing()) return false;
        // From here on, PB and PBEND lines still under way are dropped. Entries already stored
        // stay, and the cancelled lists are not marked complete.
        m_syncing.fill(false);
        Send(out, "PBCANCEL");
    }
    Deliver(out);
    return true;
}

bool BtModule::SendPBAlphabeticalSearch(const uint8_t* text, uint8_t count) {
    if (!text || count == 0) return false;
    std::u16string prefix;
    for (uint8_t i = 0; i < count; ++i) {
        // Restricting the text to printable ASCII lets one byte become one UTF-16 unit without
        // decoding.
        if (text[i] < 0x20 || text[i] > 0x7E) return false;
        prefix += static_cast<char16_t>(text[i]);
    }
    Guard g(m_mutex);
    // A search without a match overwrites the former result, after which GetPBListIndex fails.
    // Text refused above leaves the former result in place.
    m_searchIndex = m_book.FindPrefix(prefix);
    if (m_searchIndex >= 0) Flag(kFlagPairRequest, true);  // the search-result message
    return m_searchIndex >= 0;
}

bool BtModule::GetPBListIndex(int* index) {
    if (!index) return false;
    Guard g(m_mutex);
    if (m_searchIndex < 0) return false;
    *index = m_searchIndex;
    return true;
}

bool BtModule::GetAlphaStatus(int letter) {
    if (letter < 0x20 || letter > 0x7E) return false;
    const char16_t prefix[1] = {static_cast<char16_t>(letter)};
    Guard g(m_mutex);
    // The length is passed because the array has no terminating zero. Unlike the full search, this
    // leaves m_searchIndex alone.
    return m_book.FindPrefix(std::u16string_view(prefix, 1)) >= 0;
}

// Counts the stored entries over all lists of the last request: 120 from list 0 and 30 from list 1
// give 150.
int BtModule::GetMePBDownLoadNum() {
    Guard g(m_mutex);
    return m_downloaded;
}

// --- the phone's player ---

bool BtModule::GetA2DPStatus(uint8_t* status) {
    if (!status) return false;
    Guard g(m_mutex);
    *status = IsFlag(kFlagA2dp) ? 1 : 0;
    return true;
}

bool BtModule::GetA2DPPlayState(uint8_t* state) {
    if (!state) return false;
    Guard g(m_mutex);
    *state = m_playState;
    return true;
}

const char16_t* BtModule::GetA2DPPlayerInfo(uint8_t item) {
    Guard g(m_mutex);
    if (item > 2) return u"0";
    // Items 0 to 2 are the three fields of the last TRACK line, in its order.
    return Text(8, m_track[item]);
}

// The number goes up by one with each TRACK line, so a changed value means new track data, even
// when the texts are equal.
int BtModule::GetA2DPPlayerID() {
    Guard g(m_mutex);
    return m_playerId;
}

// The player keys depend on the audio profile (kFlagA2dp), not on kFlagPhone, so they work without
// a hands-free connection.
#define TK58_BT_PLAYER_KEY_(Method, key)          \
    bool BtModule::Method() {                     \
        Outbox out;                               \
        {                                         \
            Guard g(m_mutex);                     \
            if (!IsFlag(kFlagA2dp)) return false; \
            Send(out, BtCommand("AVRCP", {key})); \
        }                                         \
        Deliver(out);                             \
        return true;                              \
    }

TK58_BT_PLAYER_KEY_(SendPlayPauseKey, "PLAYPAUSE")
TK58_BT_PLAYER_KEY_(SendStopKey, "STOP")
TK58_BT_PLAYER_KEY_(SendNextKey, "NEXT")
TK58_BT_PLAYER_KEY_(SendPreviousKey, "PREVIOUS")
TK58_BT_PLAYER_KEY_(SendFastForwardKey, "FORWARD")
TK58_BT_PLAYER_KEY_(SendFastBackKey, "BACK")
TK58_BT_PLAYER_KEY_(SendEndForwardBackKey, "ENDSEEK")
#undef TK58_BT_PLAYER_KEY_

}  // namespace platform::bluetooth
