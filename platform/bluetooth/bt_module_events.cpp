// The events of the module's line (README.md), applied to the state under the module's lock.
#include <cstdlib>

#include "platform/bluetooth/bt_module.h"
#include "platform/os/utf16.h"

namespace platform::bluetooth {

namespace {

// A decimal field in [low, high], else -1.
int Number(const std::string& text, int low, int high) {
    // Nine digits reach at most 999999999, which fits an int, so atoi cannot overflow. Empty text
    // is refused because atoi would read it as 0.
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const int n = std::atoi(text.c_str());
    // -1 can stand for failure only as long as callers ask for ranges that start at 0 or above.
    return n >= low && n <= high ? n : -1;
}

// An address: 1 to 17 characters of letters, digits and ':'.
bool Address(const std::string& text) {
    if (text.empty() || text.size() > 17) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':'))
            return false;
    return true;
}

// "number:type,number:type": at most the book's limit, each number 1 to 32 characters.
std::vector<BtNumber> Numbers(const std::string& text) {
    std::vector<BtNumber> out;
    size_t pos = 0;
    // The position may equal the size: "12," leaves one empty item at the end, which is dropped
    // below, and empty text gives an empty list.
    while (pos <= text.size() && out.size() < BtPhoneBook::kMaxNumbers) {
        const size_t comma = text.find(',', pos);
        const std::string item =
            text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const size_t colon = item.find(':');
        const std::string number = item.substr(0, colon);
        // A missing type counts as 0, a bad one drops the number: "123:1,456,789:7" gives 123 with
        // type 1 and 456 with type 0, while 789 is left out because 7 is above 3.
        const int type = colon == std::string::npos ? 0 : Number(item.substr(colon + 1), 0, 3);
        if (!number.empty() && number.size() <= 32 && type >= 0)
            out.push_back({os::FromUtf8(number), static_cast<uint8_t>(type)});
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return out;
}

}  // namespace

// Applies one line; what must be sent or saved is left in the outbox for the caller. A line with a
// bad address, profile or list returns before it changes the state.
void BtModule::Handle(const BtLine& line, Outbox& out) {
    const std::string& w = line.word;
    if (w == "VER") {
        m_version = os::FromUtf8(line.Field(0).substr(0, 64));
    } else if (w == "FOUND") {
        // Once 16 devices are listed, further ones are ignored.
        if (!Address(line.Field(0)) || m_found.size() >= kMaxFound) return;
        // A device reported again keeps its first entry and name, and the list flag is not raised
        // for it.
        for (const Device& d : m_found)
            if (d.address == line.Field(0)) return;
        m_found.push_back({line.Field(0), os::FromUtf8(line.Field(1).substr(0, 64))});
        Flag(kFlagFoundList, true);
    } else if (w == "INQUIRY") {
        if (line.Field(0) == "END") {
            Flag(kFlagInquiry, false);
            Flag(kFlagFoundList, true);
        }
    } else if (w == "PAIRED") {
        if (!Address(line.Field(0))) return;
        const int known = PairedIndex(line.Field(0));
        // A known device is removed before the size check, so pairing it again pushes no other
        // out. With five devices and the known one at index 3, four remain and it returns at the
        // front; an unknown sixth drops the one at index 4.
        if (known >= 0) m_paired.erase(m_paired.begin() + known);
        if (m_paired.size() >= kMaxPaired) m_paired.pop_back();  // the oldest goes
        m_paired.insert(m_paired.begin(), {line.Field(0), os::FromUtf8(line.Field(1).substr(0, 64))});
        if (m_connected >= 0) m_connected = PairedIndex(line.Field(0)) == 0 ? 0 : -1;
        // Pairing ends the open request, so its address and number must not linger for a later
        // one.
        m_incomingAddress.clear();
        m_sspNumber.clear();
        Flag(kFlagPairRequest, false);
        Flag(kFlagPairedValid, true);
        Flag(kFlagPairedEmpty, false);
        Flag(kFlagPairedList, true);
        // Comes after the changes to the list, so that the new order is what gets saved.
        Save(out);
    } else if (w == "PAIRFAIL") {
        m_incomingAddress.clear();
        m_sspNumber.clear();
        Flag(kFlagPairRequest, false);
    } else if (w == "SSP") {
        // The number is checked as a value but kept as text, so that leading zeros survive:
        // "004217" is shown with all six digits.
        if (!Address(line.Field(0)) || Number(line.Field(2), 0, 999999) < 0) return;
        m_incomingAddress = line.Field(0);
        m_incomingName = os::FromUtf8(line.Field(1).substr(0, 64));
        m_sspNumber = os::FromUtf8(line.Field(2));
        Flag(kFlagPairRequest, true);
    } else if (w == "CONNECTED" || w == "DISCONNECTED") {
        const int profile = Number(line.Field(0), 1, 3);
        // The device must already be in the paired list, so its PAIRED line has to come before
        // CONNECTED; otherwise the event is ignored.
        const int device = PairedIndex(line.Field(1));
        if (profile < 0 || device < 0) return;
        const bool on = w == "CONNECTED";
        // Profile 1 is the hands-free link, on which calls and phone-book commands depend. Profile
        // 2 changes no state of its own and just raises the link-change flag below.
        if (profile == 1) {
            Flag(kFlagPhone, on);
            Flag(kFlagConnecting, false);
            m_connected = on ? device : -1;
            if (!on) ClearLinks();
        } else if (profile == 3) {
            Flag(kFlagA2dp, on);
        }
        Flag(kFlagLinkChange, true);
    } else if (w == "LINKLOST") {
        ClearLinks();
    } else if (w == "PB" || w == "PBEND") {
        HandlePhoneBook(line);
    } else if (w == "PLAYSTATE") {
        const int state = Number(line.Field(0), 0, 2);
        if (state >= 0) m_playState = static_cast<uint8_t>(state);
        Flag(kFlagPlayer, true);
    } else if (w == "TRACK") {
        for (size_t i = 0; i < 3; ++i) m_track[i] = os::FromUtf8(line.Field(i).substr(0, 256));
        ++m_playerId;
        Flag(kFlagPlayer, true);
    } else if (w == "BATTERY" || w == "SIGNAL") {
        const int level = Number(line.Field(0), 0, 5);
        // A level outside 0 to 5 leaves the last good one in place.
        if (level >= 0) (w == "BATTERY" ? m_battery : m_signal) = static_cast<uint8_t>(level);
    } else if (w == "VOICE") {
        m_voiceAudio = line.Field(0) == "1";
    } else if (IsFlag(kFlagPhone)) {
        // Words not matched above are tried as call events, but only while the hands-free profile
        // is connected; without it they are dropped.
        HandleCall(line);
    }
}

void BtModule::HandleCall(const BtLine& line) {
    const std::string& w = line.word;
    const auto text = [&](size_t i) { return os::FromUtf8(line.Field(i).substr(0, 64)); };
    if (w == "RING" || w == "WAITING") {
        // RING and WAITING are treated alike: whether a current call exists decides between
        // incoming (4) and waiting (5), not the word.
        Call call{true, 4, text(0), text(1)};
        if (m_current.present) {
            call.status = 5;
            m_waiting = call;
        } else {
            m_current = call;
        }
    } else if (w == "OUTGOING") {
        if (m_current.present) return;
        m_current = {true, 1, text(0), text(1)};
    } else if (w == "ALERTING") {
        // Only a dialling call (1) can start alerting, so a late ALERTING does not turn an active
        // call back.
        if (!m_current.present || m_current.status != 1) return;
        m_current.status = 2;
    } else if (w == "ACTIVE") {
        if (m_waiting.present) {  // the waiting call was taken: the current one waits on hold
            // The current call must be copied to hold before the waiting one overwrites it. An
            // active call (0) with a waiting one (5) becomes a held call (3) and a new active one
            // (0).
            m_held = m_current;
            m_held.status = 3;
            m_current = m_waiting;
            m_waiting = Call{};
        }
        if (!m_current.present) return;
        m_current.status = 0;
        Flag(kFlagTalking, true);
    } else if (w == "HELD") {  // swap of the current and the held call
        if (!m_current.present || !m_held.present) return;
        // The swap carries the statuses along, so both are set anew afterwards.
        std::swap(m_current, m_held);
        m_current.status = 0;
        m_held.status = 3;
    } else if (w == "ENDED") {
        if (!m_current.present) return;
        // A call that ends while still incoming was not answered; dialled, active and held calls
        // do not count.
        if (m_current.status == 4) ++m_missed;
        // A held call comes back before a waiting one, which then goes on waiting. With no held
        // call, the waiting one becomes an ordinary incoming call (4), so it counts as missed if
        // it ends unanswered.
        if (m_held.present) {
            m_current = m_held;
            m_current.status = 0;
            m_held = Call{};
        } else if (m_waiting.present) {
            m_current = m_waiting;
            m_current.status = 4;
            m_waiting = Call{};
        } else {
            m_current = Call{};
            Flag(kFlagTalking, false);
            Flag(kFlagCallEnd, true);
        }
    } else {
        return;
    }
    // Reached only when an event was applied; the returns above leave the host without a change
    // message.
    Flag(kFlagCallChange, true);
    Flag(kFlagCallState, true);
    Flag(kFlagTelAudio, true);
}

void BtModule::HandlePhoneBook(const BtLine& line) {
    const int list = Number(line.Field(0), 0, BtPhoneBook::kLists - 1);
    // Entries are taken only for a list that SendPhoneBookSyncConfirm opened, so lines arriving
    // after a cancel or after PBEND are dropped.
    if (list < 0 || !m_syncing[static_cast<size_t>(list)]) return;
    if (line.word == "PBEND") {
        // A list that ends without any entry still becomes complete, with a count of 0.
        m_syncing[static_cast<size_t>(list)] = false;
        m_complete[static_cast<size_t>(list)] = true;
        Flag(kFlagPhoneBook, true);
        Flag(kFlagListsComplete, true);
        Flag(kFlagListCount, true);
        return;
    }
    BtEntry entry{os::FromUtf8(line.Field(1).substr(0, 64)), Numbers(line.Field(2)),
                  os::FromUtf8(line.Field(3).substr(0, 16)), os::FromUtf8(line.Field(4).substr(0, 16))};
    // Both counters move only when the book took the entry, so a refused one does not show as
    // progress.
    if (m_book.Add(list, std::move(entry))) {
        ++m_syncCount[static_cast<size_t>(list)];
        ++m_downloaded;
        Flag(kFlagSyncProgress, true);
    }
}

}  // namespace platform::bluetooth
