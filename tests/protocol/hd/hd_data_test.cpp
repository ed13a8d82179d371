// CHDData, the face of the HD Radio module library, against the simulated HDRadio.so: resolving with
// any one name left out, the inert face without a library, the lock around the receive path and the
// locked forwarders, the tagging status, the tag count, start-up and the three callbacks.
#include "protocol/hd/hd_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/utf16.h"
#include "platform/tagging/tag_file_manage.h"
#include "protocol/library_entry.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/hd_radio_controls.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_device_root.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The trailing slash matters: SetProgramFolder gets the folder with its separator here, as it does
// with the empty folders used further down.
const std::string kBin = std::string(TK58_BIN_DIR) + "/";

// These overloads turn the numbers and texts the face returns into one comparable form, so a
// single table can hold them. A narrower integer without an overload of its own is promoted to the
// int one.
std::string Answer(uint32_t v) {
    return std::to_string(v);
}
std::string Answer(int v) {
    return std::to_string(v);
}
std::string Answer(uint8_t v) {
    return std::to_string(v);
}
// A null pointer gets a text of its own, so a missing entry point can be told from a library that
// answers with an empty string.
std::string Answer(const char16_t* t) {
    return t ? platform::os::ToUtf8(t) : "(null)";
}

// One call of every word; the answer as text ("" for none).
struct WordCall {
    // Must equal the row's position in the table, because the tests below use calls[i] as word
    // number i.
    CHDData::Index index;
    std::function<std::string(CHDData&)> call;
    std::string missing;  // the answer without the entry point
};

// Wraps a call without a result so that it fits the same std::function as the getters. The
// callable is copied into the wrapper, so the table can outlive the expression that built it.
template <typename F>
std::function<std::string(CHDData&)> Void(F f) {
    return [f](CHDData& d) {
        f(d);
        return std::string();
    };
}

// One row for each entry point, in the order of CHDData::Index. A new word needs its row at the
// matching position, with the answer the face gives when that name could not be resolved.
std::vector<WordCall> EveryWord() {
    using D = CHDData;
    // Numbers fall back to "0" and texts to a null pointer. For words without a result the
    // fallback is the empty v, the same text Void returns after a real call, so for those rows
    // only the library's journal shows whether the call went through.
    const std::string z = "0", n = "(null)", v;
    return {
        {D::kHDRadioUserKeyProc, Void([](D& d) { d.HDRadioKeyProc(99, 0, 0); }), v},
        {D::kGetHDRadioCurrentBandType, [](D& d) { return Answer(d.GetHDCurrBand()); }, z},
        {D::kGetHDRadioCurrentPreset, [](D& d) { return Answer(d.GetHDCurrPreset()); }, z},
        {D::kGetHDRadioLocalState, [](D& d) { return Answer(d.GetHDLocal()); }, z},
        {D::kGetHDRadioCurrentFrequency, [](D& d) { return Answer(d.GetHDCurrfreq()); }, z},
        {D::kGetHDRadioFreqList, [](D& d) { return Answer(d.GetHDCurrfreqlist(1, 0)); }, z},
        {D::kHDRadioReceiveData, Void([](D& d) { d.ParseRxData(reinterpret_cast<const uint8_t*>("x"), 1); }),
         v},
        {D::kHDRadioDllInit,
         Void([](D& d) { d.xDllInit(&D::FrameOut, &D::LoadBlock, &D::SaveBlock, 0, 0, 0, 0); }), v},
        {D::kGetHDRadioFlag, [](D& d) { return Answer(d.GetHDRadioFlag(2)); }, z},
        {D::kSetHDRadioFlag, Void([](D& d) { d.SetHDRadioFlag(2, 0); }), v},
        {D::kGetHDRadioBlendingMode, [](D& d) { return Answer(d.GetHDBlending()); }, z},
        {D::kGetHDRadioPTYSeekCurrentNumber, [](D& d) { return Answer(d.GetHDSelectedPtyType()); }, z},
        {D::kGetHDRadioPTYProgramType, [](D& d) { return Answer(d.GetHDCurrentPtyTypeValue()); }, z},
        {D::kGetHDRadioCureentAudioType, [](D& d) { return Answer(d.GetHDCurrentAutioTypeValue()); }, z},
        {D::kGethdCurrentSignalStrength, [](D& d) { return Answer(d.GetHDCurrentSignalStrengthValue()); }, z},
        {D::kGetHDRadioPSBreakFlag, [](D& d) { return Answer(d.GethdPresetScanStatusValue()); }, z},
        {D::kGetHDRadioPTYBreakFlag, [](D& d) { return Answer(d.GethdPtySeekStatusValue()); }, z},
        {D::kGetHDRadioAutoSeekBreakFlag, [](D& d) { return Answer(d.GethdAsSeekStatusValue()); }, z},
        {D::kGetHDRadioSelectedProgram, [](D& d) { return Answer(d.GethdCurrentProgramNumberValue()); }, z},
        {D::kGetHDRadioStationNameBuffer, [](D& d) { return Answer(d.GethdStationNameStatusValue()); }, n},
        {D::kGetHDRadioArtistString, [](D& d) { return Answer(d.GethdGethdArtistStringValue()); }, n},
        {D::kGetHDRadioTitleString, [](D& d) { return Answer(d.GethdGethdTitleStringValue()); }, n},
        {D::kGetHDRadioAlbumString, [](D& d) { return Answer(d.GethdGethdAlbumStringValue()); }, n},
        {D::kSetHDRadioPresetScanState, Void([](D& d) { d.SetHDRadioPresetScanStateFromView(0); }), v},
        {D::kSetHDRadioPTYSeekState, Void([](D& d) { d.SetHDRadioPTYSeekStateFromView(0); }), v},
        {D::kSetHDRadioAutoStoreSeekState, Void([](D& d) { d.SetHDRadioASSeekStateFromView(0); }), v},
        {D::kSetHDRadioSeekScanStatus, Void([](D& d) { d.SetHDRadioSeekStateFromView(0); }), v},
        {D::kGetHDRadioTagLightFlag, [](D& d) { return Answer(d.GetHDRadioTagLightFlag()); }, z},
        {D::kGetHDRadioTagBusyFlag, [](D& d) { return Answer(d.GetHDRadioTagBusyFlag()); }, z},
        {D::kGetHDRadiobTaggingHilightInfoState,
         [](D& d) { return Answer(d.GetHDTaggingHilightInfoStateValue()); }, z},
        {D::kGetHDRadioHdAcquiredFlag, [](D& d) { return Answer(d.GetHdRadioStatusValue()); }, z},
        {D::kGetHDRadioSignalStrengthLevel, [](D& d) { return Answer(d.GetHdSignalStrengthLevelValue()); },
         z},
        {D::kGetHDRadioTaggingDeleteStatus, [](D& d) { return Answer(d.GetHdTaggingDeleteStatusValue()); },
         z},
        {D::kGetHDRadioSeekScanStatus, [](D& d) { return Answer(d.GetHdSeekingStatusValue()); }, z},
        {D::kGetHDRadioPTYSeekScanStatus, [](D& d) { return Answer(d.GetHdPTYSeekingStatusValue()); }, z},
        {D::kSetHDRadioIpodTransferedNumberStatus, Void([](D& d) { d.SetHDRadioTaggingTransferedNumber(3); }),
         v},
        {D::kGetHDRadioIpodTransferedNumberStatus,
         [](D& d) { return Answer(d.GetIpodTransferedNumberValue()); }, z},
        {D::kSetHDRadioIpodIsFullMessage, Void([](D& d) { d.SetHdTaggingStatus(4); }), v},
        {D::kSetHDRadioIpodIsUnsupportedMessage, Void([](D& d) { d.SetHdTaggingStatus(5); }), v},
        {D::kSavetoDefaultValue, [](D& d) { return Answer(d.ResetHdData()); }, z},
        {D::kSavetoDefaultValueByHardwareReset, [](D& d) { return Answer(d.ResetHdDataByHardwareReset()); },
         z},
        {D::kSetInitDoneValue, Void([](D& d) { d.SetHDRadioInitDoneValueFromView(0); }), v},
        {D::kSetHDRadioBuildInValue, Void([](D& d) { d.SetHDRadioBuildInValueFromView(0); }), v},
    };
}

// The locked forwarders, each called once.
struct LockedCall {
    // Shown in the trace, so a failure names the forwarder that broke the rule.
    const char* name;
    std::function<void(CHDData&)> call;
};
// Return values are dropped because only the waiting is under test. HDRadioService appears here
// although it has no row in EveryWord. A forwarder that starts or stops taking the lock must be
// added or removed here.
std::vector<LockedCall> LockedCalls() {
    using D = CHDData;
    return {
        {"HDRadioKeyProc", [](D& d) { d.HDRadioKeyProc(99, 0, 0); }},
        {"HDRadioService", [](D& d) { d.HDRadioService(); }},
        {"GetHDCurrBand", [](D& d) { d.GetHDCurrBand(); }},
        {"GetHDCurrPreset", [](D& d) { d.GetHDCurrPreset(); }},
        {"GetHDLocal", [](D& d) { d.GetHDLocal(); }},
        {"GetHDCurrfreq", [](D& d) { d.GetHDCurrfreq(); }},
        {"GetHDCurrfreqlist", [](D& d) { d.GetHDCurrfreqlist(0, 0); }},
        {"ParseRxData", [](D& d) { d.ParseRxData(reinterpret_cast<const uint8_t*>("ping\n"), 5); }},
        {"GetHDRadioFlag", [](D& d) { d.GetHDRadioFlag(1); }},
        {"SetHDRadioFlag", [](D& d) { d.SetHDRadioFlag(1, 0); }},
    };
}

// Runs call on a thread of its own while another thread holds the face's lock: the call must not
// end until the lock is let go, and must have let it go when it ends.
void ExpectWaitsForTheLock(CHDData& face, const std::function<void(CHDData&)>& call) {
    // Shared between three threads, hence atomic: held tells that the lock is taken, release tells
    // the holder to give it up.
    std::atomic<bool> held{false}, release{false};
    // The lock is entered and left on this one thread, so the call under test always meets a lock
    // owned by somebody else.
    std::thread holder([&] {
        face.Lock(true);
        // Set only after Lock(true) has returned. The caller thread starts after this is seen, so
        // it cannot slip in before the lock is taken.
        held = true;
        while (!release) std::this_thread::yield();
        face.Lock(false);
    });
    while (!held) std::this_thread::yield();
    // Written after the call returns, so false means that the call is still inside the face or has
    // not started yet.
    std::atomic<bool> done{false};
    std::thread caller([&] {
        call(face);
        done = true;
    });
    // A call that ignored the lock would end well within this.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A slow machine cannot make this fail for a correct forwarder: until release is set, the call
    // has no way to finish, however long the sleep really takes.
    EXPECT_FALSE(done);
    // The holder has to be let go before either join, or both threads would wait for ever.
    release = true;
    holder.join();
    caller.join();
    EXPECT_TRUE(done);
    bool free = false;
    // A fresh thread makes the attempt, so it owns nothing beforehand. If the finished call had
    // kept the lock, TryEnter would fail here. On success the lock is left again, so the next call
    // in the loop starts with it free.
    std::thread([&] {
        free = face.m_csLock.TryEnter();
        if (free) face.m_csLock.Leave();
    }).join();
    EXPECT_TRUE(free);
}

// The program folder and the tagging store are global to the process, so both are set on the way
// in and put back on the way out. The controls speak to the simulated library in kBin and are
// cleared on both sides, which keeps one test's calls out of the next one's journal.
class HdDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetProgramFolder(kBin);
        // A fatal failure in SetUp skips the test body, so no test runs with controls that did not
        // come up.
        ASSERT_TRUE(m_controls.Ok());
        m_controls.Reset();
        // The store may still hold tags read by an earlier test. Closing it makes the next use
        // read the file again.
        platform::tagging::CloseHDTaggingFile();
    }
    void TearDown() override {
        m_controls.Reset();
        platform::tagging::CloseHDTaggingFile();
        platform::os::SetProgramFolder("");
    }

    // Declared before the controls, so it is destroyed after them.
    test_support::TempDeviceRoot m_device{"hd"};
    test_support::HdRadioControls m_controls{kBin};
};

TEST_F(HdDataTest, TheTableCoversTheFortyThreeWordsInOrder) {
    const auto calls = EveryWord();
    // Fatal on purpose: the lines below index kNames by row, and a wrong row count would make the
    // comparison meaningless.
    ASSERT_EQ(calls.size(), 43u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].index, i) << CHDData::kNames[i];
    // Pinning the first and the last name shows that the name table and the enumeration line up at
    // both ends. A name dropped in between would shift the last one.
    EXPECT_STREQ(CHDData::kNames[CHDData::kHDRadioUserKeyProc], "HDRadioUserKeyProc");
    EXPECT_STREQ(CHDData::kNames[CHDData::kSetHDRadioBuildInValue], "SetHDRadioBuildInValue");
}

// Builds one face for each word left out and then calls all 43 words on it, so 43 times 43 calls
// in total. This catches a wrapper wired to a neighbour's entry point, which a test with
// everything present could miss.
TEST_F(HdDataTest, AWordLeftOutIsTheOnlyOneThatAnswersMissingAndNeverReachesTheLibrary) {
    const auto calls = EveryWord();
    for (size_t left = 0; left < CHDData::kCount; ++left) {
        SCOPED_TRACE(CHDData::kNames[left]);
        m_controls.Reset();
        const std::string name = CHDData::kNames[left];
        // The third argument decides which names may be resolved. The comparison is by content,
        // since name is a std::string, and name is declared before the face, so the reference in
        // the lambda stays valid for the face's whole life.
        CHDData face(nullptr, nullptr, [&](const char* n) { return name != n; });
        // One missing name must not make the whole library count as absent.
        ASSERT_TRUE(face.Loaded());
        for (size_t i = 0; i < CHDData::kCount; ++i) EXPECT_EQ(face.Has(calls[i].index), i != left) << i;
        // Start-up calls the init word, unless it is the one left out.
        EXPECT_EQ(m_controls.Called("HDRadioDllInit"), left != CHDData::kHDRadioDllInit);
        for (const WordCall& c : calls) {
            // Cleared before each call, so that Called speaks about this call alone and not about
            // start-up or the row before.
            m_controls.Reset();
            const std::string answer = c.call(face);
            const std::string called = CHDData::kNames[c.index];
            if (c.index == left) {
                EXPECT_EQ(answer, c.missing);
                // The right fallback answer is not enough, since the library might give the same
                // value. The journal has to show that the word was not reached either.
                EXPECT_FALSE(m_controls.Called(called)) << m_controls.Journal();
            } else {
                EXPECT_TRUE(m_controls.Called(called)) << called << "\n" << m_controls.Journal();
            }
        }
    }
}

// The face is built while the program folder points to an empty directory. The controls were made
// for kBin beforehand, so the journal can still be read and would show a call that reached the
// simulated library.
TEST_F(HdDataTest, WithoutTheLibraryEveryWordAnswersMissingAndNothingIsCalled) {
    test_support::TempFolder empty("hd-empty");
    platform::os::SetProgramFolder(empty.Path() + "/");
    CHDData face(nullptr, nullptr);
    EXPECT_FALSE(face.Loaded());
    for (const WordCall& c : EveryWord()) {
        EXPECT_FALSE(face.Has(c.index));
        EXPECT_EQ(c.call(face), c.missing) << CHDData::kNames[c.index];
    }
    // Has no row in the table, so it is called by hand to show that it too does nothing without a
    // library.
    face.HDRadioService();
    EXPECT_EQ(m_controls.Journal(), "");
}

TEST_F(HdDataTest, LockedForwardersTakeAndReleaseTheLockWithAndWithoutTheLibrary) {
    test_support::TempFolder empty("hd-empty");
    for (bool withLibrary : {true, false}) {
        SCOPED_TRACE(withLibrary ? "library" : "no library");
        // Set before the face is built, because the face looks for the library during
        // construction.
        platform::os::SetProgramFolder(withLibrary ? kBin : empty.Path() + "/");
        CHDData face(nullptr, nullptr);
        ASSERT_EQ(face.Loaded(), withLibrary);
        for (const LockedCall& c : LockedCalls()) {
            SCOPED_TRACE(c.name);
            ExpectWaitsForTheLock(face, c.call);
        }
    }
}

TEST_F(HdDataTest, WhileAParseIsHeldALockedGetterWaitsAndAnUnlockedOneDoesNot) {
    CHDData face(nullptr, nullptr);
    // Makes the simulated library stop inside its receive word, which keeps the face's lock taken
    // for as long as the test needs.
    m_controls.HoldParse(true);
    std::thread parser([&] { face.ParseRxData(reinterpret_cast<const uint8_t*>("signal 2\n"), 9); });
    while (!m_controls.ParseHeld()) std::this_thread::yield();
    // Unlocked: answers at once while the parse holds the lock.
    EXPECT_EQ(face.GetHDBlending(), 1);
    // Still the value from before the held line. The same getter gives 2 at the end, once "signal
    // 2" has been parsed.
    EXPECT_EQ(face.GetHdSignalStrengthLevelValue(), 5);
    std::atomic<bool> done{false};
    // A plain variable is enough: it is written by the reader thread and read only after that
    // thread has been joined.
    uint32_t frequency = 0;
    std::thread reader([&] {
        frequency = face.GetHDCurrfreq();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    // Must come before the joins. The parser waits for this, and the reader waits for the parser's
    // lock.
    m_controls.HoldParse(false);
    parser.join();
    reader.join();
    EXPECT_EQ(frequency, 8810u);
    // The held line was parsed before the getter ran.
    EXPECT_EQ(face.GetHdSignalStrengthLevelValue(), 2);
}

TEST_F(HdDataTest, TaggingStatusFourAndFiveReachTheirWordsAndOthersNothing) {
    CHDData face(nullptr, nullptr);
    struct Case {
        uint8_t status;
        std::vector<std::string> calls;
    };
    // The values on both sides of the valid pair are covered, 3 below and 255 far above, along
    // with 0. An empty list means that the journal must stay empty.
    const Case cases[] = {
        {3, {}},   {4, {"SetHDRadioIpodIsFullMessage"}}, {5, {"SetHDRadioIpodIsUnsupportedMessage"}}, {0, {}},
        {255, {}},
    };
    for (const Case& c : cases) {
        // Also removes the line left by the face's start-up, so the comparison below sees just the
        // calls made for this status.
        m_controls.Reset();
        face.SetHdTaggingStatus(c.status);
        // Comparing the complete list proves one call and no second one. The cast is for the
        // message, as a uint8_t would be printed as a character.
        EXPECT_EQ(m_controls.Lines(), c.calls) << int(c.status);
    }
}

TEST_F(HdDataTest, TheSavedTagCountIsCutToSixteenBits) {
    struct Case {
        uint32_t tags;
        uint16_t answer;
    };
    // 65535 is the largest count that survives. 65537 is 0x10001, and its low sixteen bits leave
    // 1.
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{65535, 65535}, Case{65537, 1}}) {
        SCOPED_TRACE(c.tags);
        std::vector<platform::tagging::TagRecord> records(c.tags);
        for (uint32_t i = 0; i < c.tags; ++i)
            records[i] = {platform::tagging::kTagSourceHd, 0, 8810 + i % 7, u"S", u"A", u"T", u""};
        const Bytes bytes = platform::tagging::EncodeTagFile(records);
        // An ofstream creates a file but no folders, so the path has to exist first.
        ASSERT_TRUE(platform::os::CreateParentFolders(platform::tagging::kHdTagFile));
        const auto host = platform::os::ResolveDevicePath(std::u16string_view(platform::tagging::kHdTagFile));
        ASSERT_TRUE(host);
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the store reads it.
        std::ofstream(*host, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The file changed under the store: it is read again after a close.
        platform::tagging::CloseHDTaggingFile();
        CHDData face(nullptr, nullptr);
        // The store itself reports the full count, which shows that the cut happens in the face.
        EXPECT_EQ(platform::tagging::GetTaggingDataCount(), c.tags);
        EXPECT_EQ(face.GetSavedTaggingCountValue(), c.answer);
        face.HdLinkExit();
    }
}

TEST_F(HdDataTest, StartUpHandsTheThreeCallbacksAndFourZerosToTheInit) {
    CHDData face(nullptr, nullptr);
    // Guards the index below: without a recorded line, Lines()[0] would read past the end.
    ASSERT_FALSE(m_controls.Lines().empty());
    EXPECT_EQ(m_controls.Lines()[0], "HDRadioDllInit ptr ptr ptr 0 0 0 0");
}

TEST_F(HdDataTest, LoadAndSaveRefuseANullBufferAndLengthsOutsideTheBlock) {
    // Declared before the face, so it is still there while the face is being destroyed.
    CDataManager store;
    CHDData face(nullptr, &store);
    // One byte longer than the block, so the call with kHdSettingsSize + 1 names memory that
    // really exists.
    static uint8_t buffer[kHdSettingsSize + 1] = {};
    struct Case {
        uint32_t length;
        bool buffer;
        uint32_t answer;
    };
    // Lengths 1 and kHdSettingsSize are the two accepted ends. 0xFFFFFFFF would expose a range
    // check that adds something to the length and wraps round to a small number.
    for (const Case& c : {Case{0, true, 0}, Case{kHdSettingsSize + 1, true, 0}, Case{0xFFFFFFFFu, true, 0},
                          Case{16, false, 0}, Case{kHdSettingsSize, true, 1}, Case{1, true, 1}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(CHDData::SaveBlock(c.length, c.buffer ? buffer : nullptr), c.answer);
        EXPECT_EQ(CHDData::LoadBlock(c.length, c.buffer ? buffer : nullptr), c.answer);
    }
}

TEST_F(HdDataTest, PresetsOutliveTheLibraryThroughBlockFiveAndADamagedRecordGivesDefaults) {
    // Lives through all three faces below and is the only thing that carries the presets from one
    // to the next.
    CDataManager store;
    {
        CHDData face(nullptr, &store);
        // Moves from the start frequency 8810 to 8790, which makes the stored value different from
        // the default.
        face.HDRadioKeyProc(6, 0, 0);  // one step down the dial
        // The preset index counts from zero, so 5 is the sixth one.
        face.HDRadioKeyProc(9, 5, 0);  // stored as preset 6
        EXPECT_EQ(face.GetHDCurrfreqlist(5, 0), 8790u);
    }
    // Clears what the simulated tuner remembers. Without this the next face could show 8790
    // without having loaded anything from the store.
    m_controls.Reset();
    {
        CHDData face(nullptr, &store);
        // No key has been sent to this face, so the frequency and the preset can only come from
        // the saved record.
        EXPECT_EQ(face.GetHDCurrfreq(), 8790u);
        EXPECT_EQ(face.GetHDCurrPreset(), 5);
        EXPECT_EQ(face.GetHDCurrfreqlist(5, 0), 8790u);
        // Indexes the tuner does not have answer 0.
        EXPECT_EQ(face.GetHDCurrfreqlist(255, 0), 0u);
        EXPECT_EQ(face.GetHDCurrfreqlist(0, 9), 0u);
    }
    uint8_t block[130] = {};
    ASSERT_TRUE(store.LoadData(kHdSettingsBlock, kHdSettingsOffset, sizeof block, block));
    // Shows that the read hit the start of a record before a byte of it is changed.
    EXPECT_EQ(block[0], 'H');
    block[40] ^= 0x01;  // one bit of a preset: the sum no longer holds
    ASSERT_TRUE(store.SaveData(kHdSettingsBlock, kHdSettingsOffset, sizeof block, block));
    m_controls.Reset();
    CHDData face(nullptr, &store);
    // The damage is in a preset, yet the tuned frequency falls back too: a record whose sum fails
    // is dropped as a whole.
    EXPECT_EQ(face.GetHDCurrfreq(), 8810u);
    EXPECT_EQ(face.GetHDCurrfreqlist(5, 0), 0u);
}

TEST_F(HdDataTest, FrameOutPutsTheLineOnThePortAndAnswersTheWrite) {
    // Brings up the protocol root, which owns the face and the ports. FrameOut is static and takes
    // no object, so this test needs the global root.
    ProtocolLibraryAttach();
    ASSERT_NE(pSystemData, nullptr);
    ASSERT_NE(pSystemData->m_pHDData, nullptr);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    // Has to be in place before PortInit, which opens the port by its device name.
    platform::os::SetPortPath("COM9:", pty.SlavePath());
    CUart& port = *pSystemData->m_pPublicUart;
    EXPECT_EQ(CHDData::FrameOut(reinterpret_cast<const uint8_t*>("x"), 1), 0u);  // closed
    port.PortInit(kPortHdRadio);
    ASSERT_TRUE(port.IsOpen());
    // The zero, the 0xFF and the line feed would be lost or changed if the bytes were handled as
    // text anywhere on the way.
    const Bytes bytes = {'o', 'k', 0x00, 0xFF, '\n'};
    EXPECT_EQ(CHDData::FrameOut(bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    EXPECT_EQ(pty.ReadMaster(bytes.size()), bytes);
    EXPECT_EQ(CHDData::FrameOut(nullptr, 3), 0u);
    // More than the port's 16-bit count is refused, not cut.
    const Bytes big(0x10000, 0x41);
    // 0x10000 cut to sixteen bits would be 0, and a write of nothing could pass for a success.
    EXPECT_EQ(CHDData::FrameOut(big.data(), static_cast<uint32_t>(big.size())), 0u);

    // A line on the port reaches the library through the read thread; its answer comes back.
    ASSERT_TRUE(pty.WriteMaster({'p', 'i', 'n', 'g', '\n'}));
    const Bytes pong = pty.ReadMaster(5);
    EXPECT_EQ(std::string(pong.begin(), pong.end()), "pong\n");
    // The root closes the port (joining its read thread) before the face goes.
    Dll_Exit();
    // With the root gone the callback must still be callable and answer 0.
    EXPECT_EQ(CHDData::FrameOut(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    platform::os::ClearPortPaths();
}

}  // namespace
