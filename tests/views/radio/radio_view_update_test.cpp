// The tuner view's UpdateView (change bits to messages), its 50 ms data poll and OpenView.
#include <gtest/gtest.h>

#include <vector>

#include "platform/os/recursive_lock.h"
#include "tests/views/radio/radio_view_fixture.h"
#include "views/radio/radio_view.h"

namespace {

// The fields a case sets before the bits.
struct State {
    uint8_t band = 0;
    // On bands 0 to 2 the frequency message carries ten times this word, so 8750 goes out as
    // 87500; on bands 3 and 4 it goes out unchanged.
    uint16_t word = 8750;
    uint8_t preset = 0;
    uint8_t signal = 0;
    uint8_t tunerStatus = 0;
    uint8_t rdsStatus = 0;
    uint8_t rdsSwitch = 0;
    bool rds = false;
    uint8_t rdsOptions = 0;
};

class RadioViewUpdateTest : public RadioViewFixture {
protected:
    // Writes every field, including those a case leaves out, so a table row gets the defaults
    // above and not the values of the row before it. The RDS options go to the settings; the other
    // values describe the tuner.
    void Prepare(const State& s) {
        Tune(s.band, s.word, s.preset);
        Radio().m_bySignal = s.signal;
        Radio().m_byTunerStatus = s.tunerStatus;
        Radio().m_byRdsStatus = s.rdsStatus;
        Radio().m_byRdsSwitch = s.rdsSwitch;
        SetRds(s.rds);
        Settings().byRdsOptions = s.rdsOptions;
    }
    // Adds to the pending bits under the tuner's lock, as the mask is shared with whoever reports
    // changes. Bits that are already pending stay set, so a test that needs an exact mask zeroes
    // it first.
    void Raise(uint32_t bits) {
        platform::os::LockGuard guard(Radio().m_csLock);
        Radio().m_dwChangeMask |= bits;
    }
};

// Packs four values into one word, a byte each with TA lowest, so each must stay below 256.
// Word(2, 1, 2, 1) is 0x01020102.
constexpr uint32_t Word(uint32_t ta, uint32_t tp, uint32_t af, uint32_t reg) {
    return ta | tp << 8 | af << 16 | reg << 24;
}

// One row: the state to prepare, the bits to raise, then the exact messages in order and the
// number of mini-window refreshes that one UpdateView must produce.
struct UpdateCase {
    const char* name;
    State state;
    uint32_t bits;
    std::vector<SentMessage> messages;
    int refreshes;
};

TEST_F(RadioViewUpdateTest, EachChangeBitBecomesItsMessage) {
    const uint8_t allOptions = kRdsOptionAf | kRdsOptionTa | kRdsOptionEon | kRdsOptionReg;
    // In the RDS rows the packed word holds more than on and off: the AF byte is 0 with the option
    // off, 1 with it on and 2 when it also blinks, while the AF setting indicator stays 1. The TA
    // byte is 1 for the option alone and 2 with an announcement. The last number of that message
    // is the band. Band and frequency each cost a refresh, so the row raising both expects 2.
    const UpdateCase cases[] = {
        {"band", {.band = 3, .word = 999}, kRadioChangeBand, {{kRadioMsgBand, 3, 0}}, 1},
        {"signal", {.signal = 42}, kRadioChangeSignal, {{kRadioMsgSignal, 42, 0}}, 0},
        {"tuner status: local, stereo, seek state",
         {.tunerStatus = kTunerStereo | kTunerSeekDown},
         kRadioChangeTunerStatus,
         {{kRadioMsgIndicator, kIndicatorLocal, 0},
          {kRadioMsgIndicator, kIndicatorStereo, 1},
          {kRadioMsgSeekState, 2, 0}},
         0},
        {"local on, auto store",
         {.tunerStatus = kTunerLocal | kTunerAutoStore},
         kRadioChangeTunerStatus,
         {{kRadioMsgIndicator, kIndicatorLocal, 1},
          {kRadioMsgIndicator, kIndicatorStereo, 0},
          {kRadioMsgSeekState, 4, 0}},
         0},
        {"FM frequency in kHz", {.band = 1, .word = 9170}, kRadioChangeFreq, {{kRadioMsgFreq, 91700, 0}}, 1},
        {"AM frequency in kHz", {.band = 4, .word = 612}, kRadioChangeFreq, {{kRadioMsgFreq, 612, 0}}, 1},
        {"no such band: no frequency",
         {.band = 7, .word = 0},
         kRadioChangeBand | kRadioChangeFreq,
         {{kRadioMsgBand, 7, 0}, {kRadioMsgFreq, 0, 0}},
         2},
        {"preset", {.preset = 4}, kRadioChangePreset, {{kRadioMsgPreset, 4, 0}}, 1},
        {"preset list", {}, kRadioChangePresetList, {{kRadioMsgPresetList, 0, 0}}, 0},
        {"RDS switched on", {.rds = true}, kRadioChangeRadioType, {{kRadioMsgRdsOn, 1, 0}}, 0},
        {"RDS switched off", {.rds = false}, kRadioChangeRadioType, {{kRadioMsgRdsOn, 0, 0}}, 0},
        {"PTY blink ended, RDS on",
         {.rds = true},
         kRadioChangePtyBlinkEnd,
         {{kRadioMsgIndicator, kIndicatorPtyBlinkEnd, 1}},
         0},
        {"PTY blink ended, RDS off: nothing", {.rds = false}, kRadioChangePtyBlinkEnd, {}, 0},
        {"radio text, RDS on",
         {.rds = true},
         kRadioChangeRadioText,
         {{kRadioMsgIndicator, kIndicatorRadioText, 0}},
         0},
        {"radio text, RDS off: nothing", {.rds = false}, kRadioChangeRadioText, {}, 0},
        {"debug values", {}, kRadioChangeDebug, {{kRadioMsgDebug, 0, 0}}, 0},
        {"RDS status, RDS off",
         {.rds = false},
         kRadioChangeRdsStatus,
         {{kRadioMsgIndicator, kIndicatorRdsStatus, 0}},
         0},
        {"RDS status, RDS on: the indicators and the word",
         {.band = 2,
          .rdsStatus = kRdsStatusTaInfo | kRdsStatusTp,
          .rdsSwitch = kRdsSwitchAfBlink,
          .rds = true,
          .rdsOptions = allOptions},
         kRadioChangeRdsStatus,
         {{kRadioMsgIndicator, kIndicatorRdsStatus, 0},
          {kRadioMsgIndicator, kIndicatorAfSetting, 1},
          {kRadioMsgIndicator, kIndicatorTaState, 2},
          {kRadioMsgIndicator, kIndicatorEonSetting, 1},
          {kRadioMsgIndicator, kIndicatorRegSetting, 1},
          {kRadioMsgIndicator, kIndicatorTp, 1},
          {kRadioMsgIndicator, kIndicatorAfBlink, 1},
          {kRadioMsgRdsIndicators, Word(2, 1, 2, 1), 2}},
         0},
        {"RDS status: TA information with the TA setting off is TA state 0",
         {.band = 0, .rdsStatus = kRdsStatusTaInfo, .rds = true, .rdsOptions = kRdsOptionAf},
         kRadioChangeRdsStatus,
         {{kRadioMsgIndicator, kIndicatorRdsStatus, 0},
          {kRadioMsgIndicator, kIndicatorAfSetting, 1},
          {kRadioMsgIndicator, kIndicatorTaState, 0},
          {kRadioMsgIndicator, kIndicatorEonSetting, 0},
          {kRadioMsgIndicator, kIndicatorRegSetting, 0},
          {kRadioMsgIndicator, kIndicatorTp, 0},
          {kRadioMsgIndicator, kIndicatorAfBlink, 0},
          {kRadioMsgRdsIndicators, Word(0, 0, 1, 0), 0}},
         0},
        {"TA setting on without an announcement is TA state 1",
         {.rds = true, .rdsOptions = kRdsOptionTa},
         kRadioChangeRdsStatus,
         {{kRadioMsgIndicator, kIndicatorRdsStatus, 0},
          {kRadioMsgIndicator, kIndicatorAfSetting, 0},
          {kRadioMsgIndicator, kIndicatorTaState, 1},
          {kRadioMsgIndicator, kIndicatorEonSetting, 0},
          {kRadioMsgIndicator, kIndicatorRegSetting, 0},
          {kRadioMsgIndicator, kIndicatorTp, 0},
          {kRadioMsgIndicator, kIndicatorAfBlink, 0},
          {kRadioMsgRdsIndicators, Word(1, 0, 0, 0), 0}},
         0},
        {"traffic information is the poll's, not the update's", {}, kRadioChangeTrafficInfo, {}, 0},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.state);
        // The mask is zeroed after Prepare and before Raise, so that the row's own bits are the
        // only ones the update can see.
        Radio().m_dwChangeMask = 0;
        Raise(c.bits);
        m_host.Clear();
        View().UpdateView();
        EXPECT_EQ(m_host.messages, c.messages);
        EXPECT_EQ(m_host.refreshes, c.refreshes);
        // Masking with the traffic bit gives 0 for the rows that don't raise it. The last row
        // expects its bit to survive, because PollData still has to handle it.
        EXPECT_EQ(Radio().m_dwChangeMask, c.bits & kRadioChangeTrafficInfo)
            << "every bit of the update is cleared";
        // The icon notification follows the RDS status bit alone and comes once, even in the row
        // where RDS is off and only a single indicator is sent.
        EXPECT_EQ(m_host.rdsIconsChanged, (c.bits & kRadioChangeRdsStatus) != 0 ? 1 : 0);
    }
}

TEST_F(RadioViewUpdateTest, AllBitsAtOnceComeInTheirOrder) {
    Prepare({.band = 1, .word = 9620, .preset = 3, .signal = 28, .tunerStatus = kTunerStereo, .rds = true});
    // Sets the low fourteen bits in one go, so the order of the messages can only come from
    // UpdateView and not from the order of raising.
    Raise(0x3FFF);
    View().UpdateView();
    // The RDS status bit yields seven indicators followed by the packed word. The tuner status bit
    // is split: local and stereo go out before the preset list, but the seek state waits until
    // after the preset. Moving a block in UpdateView breaks this list even if each message is
    // still correct.
    const std::vector<uint32_t> order = {
        kRadioMsgRdsOn,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgIndicator,
        kRadioMsgRdsIndicators,
        kRadioMsgIndicator /* PTY blink */,
        kRadioMsgIndicator /* radio text */,
        kRadioMsgBand,
        kRadioMsgSignal,
        kRadioMsgIndicator /* local */,
        kRadioMsgIndicator /* stereo */,
        kRadioMsgPresetList,
        kRadioMsgPreset,
        kRadioMsgSeekState,
        kRadioMsgFreq,
        kRadioMsgDebug,
    };
    std::vector<uint32_t> ids;
    for (const SentMessage& m : m_host.messages) ids.push_back(m.id);
    EXPECT_EQ(ids, order);
    // The list above compares ids only, so the values of the last two messages are checked here;
    // 9620 on band 1 must arrive as 96200.
    EXPECT_EQ(m_host.messages.back(), (SentMessage{kRadioMsgDebug, 0, 0}));
    EXPECT_EQ(m_host.messages[m_host.messages.size() - 2], (SentMessage{kRadioMsgFreq, 96200, 0}));
    EXPECT_EQ(Radio().m_dwChangeMask, kRadioChangeTrafficInfo);
}

// Guards the order inside UpdateView: take the bit, then send. If the bit were cleared after
// sending, a change reported during the send would be wiped out with it.
TEST_F(RadioViewUpdateTest, BitIsClearedBeforeItsMessageAndAChangeMeanwhileIsNotLost) {
    Prepare({.band = 0});
    Raise(kRadioChangeBand);
    bool clearedFirst = false;
    m_host.onMessage = [&](const SentMessage& m) {
        // Reacts to the first band message only. The second one carries band 4 and returns here;
        // otherwise it would raise the bit again and leave it pending after the test's last
        // update.
        if (m.id != kRadioMsgBand || m.a != 0) return;
        // The callback runs inside UpdateView on the same thread. The lock is recursive, so taking
        // it here can't block on a hold by that thread.
        platform::os::LockGuard guard(Radio().m_csLock);
        clearedFirst = (Radio().m_dwChangeMask & kRadioChangeBand) == 0;
        // The tick reports a new band while the message is on its way.
        Radio().m_byBand = 4;
        Radio().m_dwChangeMask |= kRadioChangeBand;
    };
    View().UpdateView();
    EXPECT_TRUE(clearedFirst);
    // The second update must find the bit raised by the callback and report band 4, the value
    // written during the first.
    View().UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgBand, 0, 0}, {kRadioMsgBand, 4, 0}}));
}

// No change bit is involved: the view compares the area setting with the one it remembers in
// m_byRadioArea. The second update finds them equal and stays silent. The message carries no area,
// just its id.
TEST_F(RadioViewUpdateTest, ANewTunerAreaIsAnnouncedOnce) {
    Settings().byRadioArea = 3;
    View().UpdateView();
    View().UpdateView();
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgArea, 0, 0}}));
    EXPECT_EQ(View().m_byRadioArea, 3);
}

TEST_F(RadioViewUpdateTest, BitsWaitForTheFirstUpdate) {
    // Bits set while the view is neither shown nor the source stay until the next update sees them.
    Prepare({.band = 2, .word = 9000, .preset = 1});
    Raise(kRadioChangeFreq | kRadioChangePreset);
    // The poll must leave the frequency and preset bits alone, since it would otherwise use them
    // up before the view had sent anything. The update then sends the preset ahead of the
    // frequency.
    View().PollData();
    EXPECT_TRUE(m_host.messages.empty());
    View().UpdateView();
    EXPECT_EQ(m_host.messages,
              (std::vector<SentMessage>{{kRadioMsgPreset, 1, 0}, {kRadioMsgFreq, 90000, 0}}));
}

// --- PollData -------------------------------------------------------------------------------

struct AnnouncementCase {
    const char* name;
    uint8_t rdsStatus;
    uint8_t rdsInfo;
    MiniWinCall call;
};

TEST_F(RadioViewUpdateTest, AwayFromTheTunerAnAnnouncementGoesToTheMiniWindow) {
    // The fourth value of a Show call is 1 for an alarm and 0 for traffic or EON. With both status
    // bits set, traffic wins and the value is 0. When no announcement bit is left, the layer is
    // closed.
    const AnnouncementCase cases[] = {
        {"traffic announcement", kRdsStatusTaInfo, 0, {MiniWinCall::Show, kMiniWinKindAnnouncement, 0, 0, 0}},
        {"EON announcement", 0, kRdsInfoEon, {MiniWinCall::Show, kMiniWinKindAnnouncement, 0, 0, 0}},
        {"traffic before alarm",
         kRdsStatusTaInfo | kRdsStatusEws,
         0,
         {MiniWinCall::Show, kMiniWinKindAnnouncement, 0, 0, 0}},
        {"alarm", kRdsStatusEws, 0, {MiniWinCall::Show, kMiniWinKindAnnouncement, 0, 1, 0}},
        {"over", 0, 0, {MiniWinCall::CloseLayer, kMiniWinAnnouncementLayer, 1, 0, 0}},
    };
    FakeMiniWin miniWin;
    m_host.miniWin = &miniWin;
    // A source other than the tuner, which is what sends the announcement to the mini window; the
    // tuner view itself must get no message.
    m_host.defaultView = 2;
    for (const AnnouncementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Radio().m_byRdsStatus = c.rdsStatus;
        Radio().m_byRdsInfo = c.rdsInfo;
        // Raised anew for each row, because the poll clears the bit when it has handled it.
        Raise(kRadioChangeTrafficInfo);
        miniWin.calls.clear();
        m_host.Clear();
        View().PollData();
        EXPECT_EQ(miniWin.calls, std::vector<MiniWinCall>{c.call});
        EXPECT_TRUE(m_host.messages.empty());
        EXPECT_EQ(Radio().m_dwChangeMask, 0u);
    }
}

TEST_F(RadioViewUpdateTest, OnTheTunerSourceAnAnnouncementRefreshesTheFrequency) {
    FakeMiniWin miniWin;
    m_host.miniWin = &miniWin;
    m_host.defaultView = kRadioSourceId;
    Prepare({.band = 0, .word = 8810, .rdsStatus = kRdsStatusTaInfo});
    // Both bits are raised to show that the source decides: here the poll takes the traffic bit
    // and leaves the RDS status for UpdateView, whereas on another source it takes both.
    Raise(kRadioChangeTrafficInfo | kRadioChangeRdsStatus);
    View().PollData();
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgFreq, 88100, 0}}));
    EXPECT_TRUE(miniWin.calls.empty());
    EXPECT_EQ(Radio().m_dwChangeMask, kRadioChangeRdsStatus)
        << "the RDS status is the update's on the source";
}

TEST_F(RadioViewUpdateTest, WithoutAMiniWindowTheAnnouncementIsDropped) {
    m_host.defaultView = 1;
    Radio().m_byRdsStatus = kRdsStatusTaInfo;
    Raise(kRadioChangeTrafficInfo);
    View().PollData();
    EXPECT_TRUE(m_host.messages.empty());
    // The bit is used up although there was no window to show the announcement, so it won't appear
    // late if a window turns up afterwards.
    EXPECT_EQ(Radio().m_dwChangeMask, 0u);
}

TEST_F(RadioViewUpdateTest, AwayFromTheTunerThePollReportsTheRdsIndicators) {
    m_host.defaultView = 2;
    // The TA setting is off but an announcement runs: the layout's word shows it (2).
    Prepare(
        {.band = 1, .rdsStatus = kRdsStatusTaInfo | kRdsStatusTp, .rds = true, .rdsOptions = kRdsOptionReg});
    Raise(kRadioChangeRdsStatus);
    View().PollData();
    // The TA byte is 2 with the TA option off, unlike in UpdateView, where the same state gives 0.
    // Code that builds the two words must keep this difference. The word here is 0x01000102, and
    // the 1 after it is the band.
    EXPECT_EQ(m_host.messages, (std::vector<SentMessage>{{kRadioMsgRdsIndicators, Word(2, 1, 0, 1), 1}}));
    EXPECT_EQ(Radio().m_dwChangeMask, 0u);
    EXPECT_EQ(View().GetRdsIndicatorWord(), Word(2, 1, 0, 1));
}

// --- OpenView, queries ----------------------------------------------------------------------

TEST_F(RadioViewUpdateTest, OpeningTheViewClosesTheAnnouncementLayerItShows) {
    FakeMiniWin miniWin;
    m_host.miniWin = &miniWin;
    View().OpenView();
    // Opening the view must not close a layer that isn't showing an announcement, so the first
    // call leaves the window untouched.
    EXPECT_TRUE(miniWin.calls.empty());
    miniWin.showsAnnouncement = 1;
    View().OpenView();
    EXPECT_EQ(miniWin.calls,
              (std::vector<MiniWinCall>{{MiniWinCall::CloseLayer, kMiniWinAnnouncementLayer, 1, 0, 0}}));
}

TEST_F(RadioViewUpdateTest, QueriesOfTheMiniWindowAndTheOverlay) {
    Prepare({.band = 3,
             .word = 1206,
             .preset = 5,
             .rdsStatus = kRdsStatusTp,
             .rds = true,
             .rdsOptions = kRdsOptionAf | kRdsOptionReg});
    EXPECT_EQ(View().GetCurrBand(), 3);
    EXPECT_EQ(View().GetCurrFreq(), 1206u);
    EXPECT_EQ(View().GetPresetNo(), 5);
    EXPECT_EQ(View().IsAFOn(), 1);
    EXPECT_EQ(View().IsTAOn(), 0);
    EXPECT_EQ(View().IsREGOn(), 1);
    EXPECT_EQ(View().IsTPOn(), 1);
    EXPECT_EQ(View().IsRDSOn(), 1);
    Tune(0, 10440);
    // On band 0 the word 10440 becomes 104400, which no longer fits in 16 bits, so the query has
    // to return a wider type than the stored word.
    EXPECT_EQ(View().GetCurrFreq(), 104400u);
}

}  // namespace
