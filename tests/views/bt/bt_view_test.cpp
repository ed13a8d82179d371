// The Bluetooth view's buffers, keys, flag messages, number hand-over and data poll.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/utf16.h"
#include "tests/views/bt/bt_view_fixture.h"

namespace {

TEST(BTViewBuffers, DialBufferKeepsTheLast33InOrderAndRemovesAndClears) {
    // These cases use no fixture, so the global buffers are cleared here of what an earlier test
    // typed.
    BTResetViewState();
    std::string typed;
    for (int i = 0; i < 34; ++i) {
        // The digits run 0 to 9 over and over, so a buffer shifted by one place differs from the
        // right one. The 34th digit pushes out the first, which is why substr(1) is expected.
        const char c = static_cast<char>('0' + i % 10);
        BTDialAppend(c);
        typed += c;
    }
    EXPECT_EQ(std::string(g_szBTDialBuffer), typed.substr(1));
    EXPECT_EQ(g_byDialLen, 33);
    BTDialRemoveLast();
    // The newest digit goes, not the oldest: the first 32 of the 33 kept digits remain.
    EXPECT_EQ(std::string(g_szBTDialBuffer), typed.substr(1, 32));
    BTDialClear();
    BTDialRemoveLast();  // nothing left: stays empty
    EXPECT_EQ(g_byDialLen, 0);
    EXPECT_EQ(std::string(g_szBTDialBuffer), "");
}

TEST(BTViewBuffers, SearchBufferDropsThe51stLetterAndCutsUtf8AtAWholeCharacter) {
    BTResetViewState();
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(BTAlphaAppend('A'));
    // When full, this buffer refuses the new letter and keeps the old ones, unlike the dial
    // buffer, which drops its oldest digit.
    EXPECT_FALSE(BTAlphaAppend('B'));
    EXPECT_EQ(std::string(g_szBTAlphaBuffer), std::string(50, 'A'));
    struct Case {
        std::string text;
        size_t kept;
    };
    const std::string e = "\xC3\xA9";  // two bytes
    // A cut falls before a character that would cross byte 50: 49 + 2 = 51 keeps 49, while 48 + 2
    // = 50 keeps the letter and drops the y. In the last row 47 + 3 = 50 keeps the sign and drops
    // the q.
    const Case cases[] = {
        {"Sm", 2},
        {std::string(49, 'x') + e, 49},  // the 50th byte would split it
        {std::string(48, 'x') + e + "y", 50},
        {std::string(60, 'z'), 50},
        {std::string(47, 'x') + "\xE2\x82\xAC" + "q", 50},  // three bytes fit exactly
    };
    for (const Case& c : cases) {
        // There is no reset between rows, so this call must replace the previous text and not add
        // to it.
        BTAlphaSetUtf8(c.text);
        EXPECT_EQ(g_byAlphaLen, c.kept) << c.text;
        EXPECT_EQ(std::string(g_szBTAlphaBuffer), c.text.substr(0, c.kept));
    }
}

TEST(BTViewBuffers, TalkTimeCarriesIntoMinutesAndHours) {
    // 58 + 3 = 61 seconds leaves 1 and carries a minute; 59 + 1 = 60 minutes leaves 0 and carries
    // an hour.
    BTTalkTime t{0, 59, 58};
    t.Advance(3);
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 1);
}

TEST_F(BTViewTest, ThirtyFourDigitsFromThePadKeepTheLast33) {
    Flags({33});
    // The pad's key 1012 carries the character as a number: 0 to 9 for the digits, 10 for the
    // star, 11 for the hash and 12 for the plus. The remainder by 13 runs through all of them, so
    // 34 presses cover the special characters as well as the overflow.
    for (int i = 0; i < 34; ++i) m_view->OnBluetoothKey(1012, static_cast<uint32_t>(i % 13), 0);
    std::string typed;
    for (int i = 0; i < 34; ++i) {
        const int k = i % 13;
        typed += k == 10 ? '*' : k == 11 ? '#' : k == 12 ? '+' : static_cast<char>('0' + k);
    }
    EXPECT_EQ(std::string(g_szBTDialBuffer), typed.substr(1));
}

// Being taken and sending a message are checked apart, because a key can be taken without telling
// the layout anything, as key 123 is. In the rows with a message, its last value follows the key
// state: 1 for a press, 2 for a release, 4 for the one-second hold.
TEST_F(BTViewTest, KeysTakenOnReleaseOrInAnyStateAndTheirLayoutCodes) {
    struct Case {
        KeyCode key;
        KeyState state;
        std::vector<int> flags;
        BOOL taken;
        std::vector<BTMessage> messages;
    };
    // Flag 43 changes the outcome for some keys: key 19 released sends layout code 19 without it
    // and 26 with it, and key 17 pressed sends code 23 with it but is taken silently without it.
    const Case cases[] = {
        {32, kKeyPress, {}, 0, {}},
        {32, kKeyRelease, {}, 1, {{7107, 1, 2}}},
        {41, kKeyRelease, {}, 1, {{7107, 10, 2}}},
        {2, kKeyRelease, {}, 1, {{7107, 22, 2}}},
        {4, kKeyRelease, {}, 1, {{7107, 21, 2}}},
        {43, kKeyRelease, {}, 1, {{7107, 14, 2}}},
        {44, kKeyRelease, {}, 1, {{7107, 17, 2}}},
        {45, kKeyRelease, {}, 1, {{7107, 15, 2}}},
        {46, kKeyRelease, {}, 1, {{7107, 16, 2}}},
        {50, kKeyRelease, {}, 1, {{7107, 20, 2}}},
        {63, kKeyRelease, {}, 1, {{7107, 11, 2}}},
        {64, kKeyRelease, {}, 1, {{7107, 12, 2}}},
        {19, kKeyRelease, {}, 1, {{7107, 19, 2}}},
        {19, kKeyRelease, {43}, 1, {{7107, 26, 2}}},
        {17, kKeyPress, {43}, 1, {{7107, 23, 1}}},
        {17, kKeyPress, {}, 1, {}},
        {20, kKeyHeldOneSecond, {43}, 1, {{7107, 24, 4}}},
        {21, kKeyPress, {43}, 1, {{7107, 25, 1}}},
        {22, kKeyPress, {43}, 1, {{7107, 30, 1}}},
        {23, kKeyPress, {43}, 1, {{7107, 31, 1}}},
        {123, kKeyPress, {}, 1, {}},
        {0, kKeyRelease, {}, 1, {}},
        {69, kKeyRelease, {}, 1, {}},
        {69, kKeyPress, {}, 0, {}},
        {60, kKeyRelease, {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " state " << int(c.state));
        // Flag 43 left over from one row would change the codes in the next.
        Reset();
        for (int f : c.flags) Bt().SetBluetoothFlag(f, true);
        m_host.Clear();
        EXPECT_EQ(m_view->KeyHandle(c.key, c.state), c.taken);
        EXPECT_EQ(m_host.messages, c.messages);
    }
}

TEST_F(BTViewTest, PhoneKeyWhileACallRingsOnTheTelephoneViewOnlyTellsTheLayout) {
    Flags({33});
    CallState(kBTCallIncoming);
    m_host.viewId = 15;
    // Marked after the call state is set, so that the empty list below covers the key alone.
    Mark();
    EXPECT_EQ(m_view->KeyHandle(14, kKeyRelease), 1);
    EXPECT_EQ(m_host.messages, (std::vector<BTMessage>{{7107, 18, 2}}));
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // Elsewhere the same key answers.
    m_host.viewId = 5;
    Answer("SendAnswerCmd");
    Mark();
    m_view->KeyHandle(14, kKeyRelease);
    EXPECT_EQ(Calls(), std::vector<std::string>{"SendAnswerCmd"});
}

// One key does three things, chosen by the call state: it answers an incoming call, hangs up an
// active or waiting one, and with no call dials the typed digits. With no call and nothing typed
// it calls nothing.
TEST_F(BTViewTest, AnswerEndKeyAnswersEndsOrDials) {
    struct Case {
        int call;
        std::string dial;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {kBTCallIncoming, "", {"SendAnswerCmd"}},
        {kBTCallActive, "", {"SendHangUpKey"}},
        {kBTCallWaiting, "", {"SendHangUpKey"}},
        {kBTCallNone, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Reset();
        Flags({33});
        CallState(c.call);
        Mark();
        m_view->KeyHandle(68, kKeyRelease);
        // The fake refuses these commands after Reset, yet they stand in the journal: what counts
        // here is that the view tried the right one.
        EXPECT_EQ(Calls(), c.calls);
    }
    // With digits typed: the number is dialled.
    Reset();
    Flags({33});
    CallState(kBTCallNone);
    // Puts a single 7 into the dial buffer, which is what makes the same key dial in place of
    // doing nothing.
    m_view->OnBluetoothKey(1012, 7, 0);
    Answer("SendNumberToDial");
    Mark();
    m_view->KeyHandle(68, kKeyRelease);
    ASSERT_EQ(Calls().size(), 1u);
    // The line carries the number's buffer address in the middle, so the command name and the byte
    // count at the end are compared separately.
    EXPECT_EQ(Calls()[0].rfind("SendNumberToDial", 0), 0u);
    EXPECT_EQ(Calls()[0].substr(Calls()[0].size() - 2), " 1");
    // A number the module accepted is removed from the dial buffer.
    EXPECT_EQ(g_byDialLen, 0);
}

TEST_F(BTViewTest, UpdateViewTurnsEachFlagIntoItsMessageAndClearsIt) {
    struct Case {
        int flag;
        std::vector<int> more;
        std::vector<BTMessage> messages;
    };
    // Some flags need a second one to pick the message. Flag 12 sends the module's number with
    // flag 29, 0 with flag 30, and 0xFFFFFFFF with neither. Flag 32 turns the message of flag 13
    // from 7113 into 7114, and flag 11 sends five messages, numbered 0 to 4.
    const Case cases[] = {
        {9, {}, {{7100, 3, 0}}},
        {11, {}, {{7120, 0, 0}, {7120, 1, 0}, {7120, 2, 0}, {7120, 3, 0}, {7120, 4, 0}}},
        {10, {}, {{7101, 7, 0}}},
        {12, {29}, {{7102, 7, 0}}},
        {12, {30}, {{7102, 0, 0}}},
        {12, {}, {{7102, 0xFFFFFFFFu, 0}}},
        {14, {}, {{7104, 0, 0}}},
        {16, {}, {{7105, 0, 0}}},
        {17, {}, {{7106, 0, 0}}},
        {18, {}, {{7108, 7, 0}}},
        {19, {}, {{7109, 1, 0}}},
        {19, {36}, {{7109, 0, 0}}},
        {27, {37}, {{7121, 1, 0}}},
        {20, {}, {{7112, 1, 0}}},
        {23, {}, {{7111, 7, 0}}},
        {13, {}, {{7113, 7, 0}}},
        {13, {32}, {{7114, 7, 0}}},
        {21, {}, {{7115, 0, 0}}},
        {15, {}, {{7116, 1, 0}}},
        {24, {}, {{7117, 0, 0}}},
        {25, {}, {{7118, 7, 0}}},
        {22, {}, {{7119, 7, 0}}},
        {28, {}, {{7124, 7, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Every number defaults to 7 here, so a 7 in an expected message shows that the value came
        // from the module and not from a constant in the view.
        m_fake.FakeBluetoothReset(true, 7, u"");
        m_fake.FakeBluetoothKeepFlags(true);
        // Set apart from the default, so the 7 does not count as a call state.
        Number("GetCallState", 0);
        Protocol().m_SysSettings.wBTSettings = 8;
        // The page is what message 7100 reports for flag 9, hence the 3 in the first row.
        Page(3);
        Bt().SetBluetoothFlag(c.flag, true);
        for (int f : c.more) Bt().SetBluetoothFlag(f, true);
        m_host.Clear();
        m_view->UpdateView();
        EXPECT_EQ(m_host.messages, c.messages);
        EXPECT_FALSE(Flag(c.flag));
        m_host.Clear();
        m_view->UpdateView();  // sent once
        EXPECT_EQ(m_host.messages, std::vector<BTMessage>{});
    }
}

TEST_F(BTViewTest, StatusCodeTimerClearsTheStatusLineAtTheThirdSecond) {
    Number("GetStatusIndCode", 40);
    Answer("GetStatusIndCode");
    // Showing the status code is what starts the timer, so UpdateView has to run before the polls.
    Flags({18});
    m_view->UpdateView();
    m_host.Clear();
    // 59 polls make 2.95 seconds; the one after them reaches 3 seconds and sends the status
    // message with 0.
    Polls(59);
    EXPECT_EQ(MessagesWith(7108), std::vector<BTMessage>{});
    Polls(1);
    EXPECT_EQ(MessagesWith(7108), (std::vector<BTMessage>{{7108, 0, 0}}));
}

TEST_F(BTViewTest, NumberFromAnotherProgramIsCleanedAndOnlyPlausibleNumbersAreDialled) {
    struct Case {
        std::string text;
        bool inCall;
        std::string call;  // "" for none
    };
    // Brackets, blanks and dashes are removed, which leaves +493012345, ten characters. A
    // semicolon refuses the whole text; it is not cut down to 12. The longest number taken has 31
    // digits. During a call a single digit is sent as its character code, 53 for 5, and two digits
    // are not sent at all.
    const Case cases[] = {
        {"+49 (30) 123-45", false, "SendNumberToDial %p 10"},
        {"12;rm", false, ""},
        {std::string(31, '1'), false, "SendNumberToDial %p 31"},
        {std::string(32, '1'), false, ""},
        {"   ", false, ""},
        {"5", true, "SendExtDialCmd 53"},
        {"55", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reset();
        CallState(c.inCall ? kBTCallActive : kBTCallNone);
        Mark();
        m_view->DialNumber(c.text);
        std::vector<std::string> calls = Calls();
        for (std::string& line : calls) {
            // The buffer address differs from run to run, so it is replaced up to the next blank
            // and the line can be compared as text.
            const size_t at = line.find(" 0x");
            if (at != std::string::npos) line.replace(at, line.find(' ', at + 1) - at, " %p");
        }
        EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    }
}

TEST_F(BTViewTest, SettingOffWithTheModulePoweredPowersItOffInOnePoll) {
    Protocol().m_SysSettings.wBTSettings = 0;
    Flags({2, 6});
    Mark();
    Polls(1);
    EXPECT_FALSE(Flag(6));
    EXPECT_FALSE(Flag(2));
    // The whole list is compared, so the poll may make no other acting call besides the power
    // command.
    EXPECT_EQ(Calls(), std::vector<std::string>{"CtrlBTPower 0"});
}

TEST_F(BTViewTest, WhileTheModuleIsUpdatedOnlyItsReportsPass) {
    // Flag 39 would start the talk time and the incoming call a pop-up; both are set so that the
    // polls below show them held back while flag 5 stands.
    Flags({5, 33, 39, 26});
    CallState(kBTCallIncoming);
    FakeBTMiniWin mini;
    m_host.miniWin = &mini;
    m_host.viewId = 2;
    // Forty polls are two seconds, long enough for a talk-time message if the clock were running.
    Polls(40);
    EXPECT_EQ(mini.shows, std::vector<std::vector<uint32_t>>{});
    EXPECT_EQ(MessagesWith(7103), std::vector<BTMessage>{});
    // One report in forty polls: it is passed on once and not repeated with every poll.
    EXPECT_EQ(m_host.upgrade.size(), 1u);
    // Once the update is over, the same call pops up.
    Bt().SetBluetoothFlag(5, false);
    Polls(1);
    EXPECT_EQ(mini.shows, (std::vector<std::vector<uint32_t>>{{17, 0, 0}}));
}

TEST_F(BTViewTest, TalkTimeStepsByWholeSecondsOfTheTick) {
    Flags({39});
    m_host.Clear();
    Polls(19);  // 950 ms
    EXPECT_EQ(MessagesWith(7103).size(), 0u);
    Polls(1);
    EXPECT_EQ(g_BTTalkTime.seconds, 1);
    // Two seconds pass in one step (a stalled tick), counted as two, whatever the clock of day does.
    m_clock->Advance(1950);
    Polls(1);
    EXPECT_EQ(g_BTTalkTime.seconds, 3);
    // Messages follow the steps, not the seconds: three seconds were counted in two steps, so two
    // were sent.
    EXPECT_EQ(MessagesWith(7103).size(), 2u);
    // 17 is also the kind the call pop-up is shown with, so the window showing the call is the one
    // refreshed.
    EXPECT_EQ(m_host.refreshes.back(), 17u);
}

TEST_F(BTViewTest, AutomaticAnswerAtTheFifthSecondAndEachCallWaitsItsOwnFive) {
    Flags({8, 33});
    Answer("SendAnswerCmd");
    CallState(kBTCallIncoming);
    auto answers = [&] {
        int n = 0;
        for (const std::string& line : Calls()) n += line == "SendAnswerCmd";
        return n;
    };
    Mark();
    // Four seconds of ringing at 20 polls a second; the 20 polls after them complete the fifth.
    Polls(4 * 20);
    EXPECT_EQ(answers(), 0);
    Polls(20);
    EXPECT_EQ(answers(), 1);
    // The caller gives up after two seconds; a later call waits its own five.
    Mark();
    CallState(kBTCallNone);
    // The call state has to be seen by some polls, as the view learns that the call ended by
    // polling. If the ringing times were added up, 2 + 2 + 4 seconds would pass five within the
    // last stretch; each call starts from zero, so no answer comes until its own fifth second.
    Polls(2 * 20);
    CallState(kBTCallIncoming);
    Polls(2 * 20);
    CallState(kBTCallNone);
    Polls(20);
    CallState(kBTCallIncoming);
    Polls(4 * 20);
    EXPECT_EQ(answers(), 0);
    Polls(20);
    EXPECT_EQ(answers(), 1);
}

TEST_F(BTViewTest, CallEndTimerChoosesThePageAtTheThirdSecond) {
    Flags({40, 33});
    g_BTTalkTime = {0, 1, 2};
    // Two pages are set one after the other, so the final message, which names 3, can be told from
    // one that repeats the page 7 standing when the timer runs.
    Page(3);
    Bt().SetViewType(7);
    m_host.Clear();
    Polls(2 * 20);
    EXPECT_TRUE(Flag(40));
    // The talk time of 1:02 is already cleared at two seconds, while the flag waits for the third.
    EXPECT_EQ(g_BTTalkTime.minutes, 0);
    EXPECT_EQ(MessagesWith(7100), std::vector<BTMessage>{});
    Polls(20);
    EXPECT_FALSE(Flag(40));
    EXPECT_EQ(MessagesWith(7100), (std::vector<BTMessage>{{7100, 3, 0}}));
}

TEST_F(BTViewTest, PlayKeyForOurPauseIsSentOnceWhileThePlayerStillReadsPaused) {
    Bt().m_byModuleType = 2;
    m_host.defaultView = 24;
    Answer("SendPlayPauseKey");
    Player(kBTPlayerPlaying);
    CallState(kBTCallNone);
    // Told to give up the audio while the player runs, the view pauses it and remembers that the
    // pause is its own. Later polls may undo that pause, but not one the user made.
    m_view->AudioOffProc(1);  // our own pause
    Player(kBTPlayerPaused);
    auto plays = [&] {
        int n = 0;
        for (const std::string& line : Calls()) n += line == "SendPlayPauseKey";
        return n;
    };
    // Marked after the pause, since that uses the same play/pause command and would be counted as
    // a play key.
    Mark();
    Polls(40);  // 2 s: the phone still reads paused
    EXPECT_EQ(plays(), 1);
    // 51 polls are 2.55 seconds, just past the wait after which the key is tried again.
    Polls(11);  // past 2.5 s: one more try
    EXPECT_EQ(plays(), 2);
    // The user pauses: that pause stays.
    Player(kBTPlayerPlaying);
    // One poll with the player running lets the view see that its play key worked, before the
    // user's pause follows.
    Polls(1);
    m_view->OnBluetoothKey(1022, 0, 0);
    Player(kBTPlayerPaused);
    Mark();
    // Ten seconds, about four times the retry wait, so a late retry would show up too.
    Polls(200);
    EXPECT_EQ(plays(), 0);
}

TEST_F(BTViewTest, ConnectionChangeSendsTheIndicatorAndDrawsTheIcon) {
    // The key carries the argument, so the module says yes for profile 1 and keeps the default no
    // for the others.
    Answer("GetBTProfileState 1");
    Flags({34});
    m_host.naviFront = 1;
    Polls(1);
    EXPECT_EQ(MessagesWith(10506), (std::vector<BTMessage>{{10506, 1, 0}}));
    EXPECT_EQ(m_host.icons, std::vector<BOOL>{1});
    EXPECT_EQ(m_host.navi, std::vector<uint32_t>{0});
    EXPECT_FALSE(Flag(34));
}

// The window's last value names the call: 0 incoming, 1 active, 2 alerting, and -1 stands for no
// call window. A pop-up already showing the right value is not shown again, but an active call
// replaces the 0 left from its ringing.
TEST_F(BTViewTest, CallPopUpByCallStatusWhenPollingAndWhenLeaving) {
    struct Case {
        int status;
        bool leaving;
        uint8_t viewId;
        int32_t shownBefore;
        BOOL dismissed;
        uint8_t module, area;
        std::vector<std::vector<uint32_t>> shows;
        BOOL dismissedAfter;
    };
    // An incoming call pops up on view 15 when that view is being left, though not while it stays.
    // An alerting call pops up with module 2 in area 4 but not in area 1. A dismissal holds back
    // the pop-up and lasts until there is no call.
    const Case cases[] = {
        {kBTCallIncoming, false, 2, -1, 0, 1, 1, {{17, 0, 0}}, 0},
        {kBTCallIncoming, false, 15, -1, 0, 1, 1, {}, 0},  // the telephone screen shows it already
        {kBTCallIncoming, true, 15, -1, 0, 1, 1, {{17, 0, 0}}, 0},
        {kBTCallIncoming, false, 2, 1, 0, 1, 1, {}, 0},
        {kBTCallIncoming, false, 2, -1, 1, 1, 1, {}, 1},  // the user dismissed it
        {kBTCallActive, false, 2, 0, 0, 1, 1, {{17, 0, 1}}, 0},
        {kBTCallActive, false, 2, 1, 0, 1, 1, {}, 0},
        {kBTCallAlerting, false, 2, -1, 0, 2, 4, {{17, 0, 2}}, 0},
        {kBTCallAlerting, false, 2, -1, 0, 2, 1, {}, 0},
        {kBTCallAlerting, true, 2, 2, 0, 2, 4, {}, 0},
        {kBTCallNone, false, 2, -1, 1, 1, 1, {}, 0},  // no call: the dismissal is forgotten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " leaving " << c.leaving << " view "
                                        << int(c.viewId) << " shown " << c.shownBefore);
        Reset();
        CallState(c.status);
        FakeBTMiniWin mini;
        mini.shown = c.shownBefore;
        mini.dismissed = c.dismissed;
        m_host.miniWin = &mini;
        m_host.viewId = c.viewId;
        // Both live in the shared system data, so every row sets them and does not inherit those
        // of the row before.
        pSystemData->m_byModule = c.module;
        pSystemData->m_byArea = c.area;
        m_view->CallPopupCheck(c.leaving);
        EXPECT_EQ(mini.shows, c.shows);
        EXPECT_EQ(mini.dismissed, c.dismissedAfter);
        // The fake window ends with this row, so the host must let go of its pointer first.
        m_host.miniWin = nullptr;
    }
}

TEST_F(BTViewTest, RefusedNumberIsLoggedWithoutItsDigits) {
    pSystemData->m_logEnable = 1;
    platform::os::StrCopy(pSystemData->m_logPath, std::size(pSystemData->m_logPath), u"\\AppLog.txt");
    Reset();
    CallState(kBTCallNone);
    const std::string number = "0301234567";
    // Two ways to be refused: a character that is not allowed, and 40 digits, above the limit of
    // 31.
    for (const std::string& text : {number + ";reboot", number + std::string(30, '9')}) {
        Mark();
        EXPECT_EQ(m_view->DialNumber(text), 0);
        EXPECT_EQ(Calls(), std::vector<std::string>{});
    }
    std::ifstream in(m_device.Path() + "/AppLog.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked first because an empty log would also be free of digits; the refusal must have been
    // written.
    EXPECT_NE(log.find("DialNumber"), std::string::npos) << log;
    // Seven leading digits are searched for, so a shortened number in the log fails the case as
    // well.
    EXPECT_EQ(log.find("0301234"), std::string::npos) << log;
    pSystemData->m_logEnable = 0;
}

}  // namespace
