/*
 * Checks the decoder codec without waiting on link ticks: reply frames go straight into the
 * parser, and the tests then read the outcome from the catalogue object, the settings, the event
 * flags and the returned code. Replies enter through Parse, so the tests differ mainly in the
 * state they set up first, such as link mode, media type, source or wait count, because the same
 * bytes have different effects under different states. Text decoding is also called directly, and
 * the last two tests look at the frames the unit writes itself.
 */
#include "protocol/mpeg/mpeg_codec.h"

#include <filesystem>
#include <fstream>

#include "tests/protocol/mpeg/mpeg_fixture.h"

namespace {

class MpegCodecTest : public MpegLinkTest {
protected:
    CMpegCodec& C() { return *L().Codec(); }
    // The count covers the id byte as well as the data, hence the plus one: {1, 0x00} gives 3. It
    // tells the parser where the frame ends, so it must be set before ParseReply; the tests with
    // short frames and unterminated texts depend on it.
    MpegParseResult Parse(uint8_t id, const Bytes& data) {
        Slot f = Frame(id, data);
        C().SetCount(static_cast<uint32_t>(data.size() + 1));
        MpegParseResult r;
        C().ParseReply(&r, f.data(), id);
        return r;
    }
    // Puts the real table into the test's own device folder. Until this has run a lookup gives 0,
    // which one test relies on, so it is not part of the common set-up.
    void InstallShiftJisTable() {
        std::filesystem::create_directories(m_dir + "/FlashDisk/TK58");
        std::filesystem::copy_file(
            std::string(TK58_SOURCE_DIR) + "/resources/device/FlashDisk/TK58/shiftJIS2unicode.bin",
            m_dir + "/FlashDisk/TK58/shiftJIS2unicode.bin",
            std::filesystem::copy_options::overwrite_existing);
    }
    // A small named catalogue of 2 folders and 3 files.
    void SmallCatalogue() {
        M().m_byMediaType = 2;
        M().m_wFolderCount = 2;
        M().m_wFileCount = 3;
    }
};

TEST_F(MpegCodecTest, DecodeTextByType) {
    InstallShiftJisTable();
    struct Case {
        const char* what;
        uint8_t module, area, type;
        Bytes bytes;
        int capacity;
        int result;
        std::u16string text;
    };
    // The surrogate case joins D83C and DFB5: 0x3C shifted left by 10 is 0xF000, plus 0x3B5 and
    // 0x10000 gives U+1F3B5. Capacity counts UTF-16 units including the terminator, so 3 leaves
    // room for two letters of "abcd".
    const Case cases[] = {
        {"utf16le drops the byte-order mark", 0, 0, 1, {0xFF, 0xFE, 'A', 0, 'B', 0}, 50, 1, u"AB"},
        {"fe ff read low first is U+FFFE", 0, 0, 1, {0xFE, 0xFF, 'A', 0}, 50, 1, u"\uFFFEA"},
        {"utf16le odd length", 0, 0, 1, {'A', 0, 'B'}, 50, 1, u"A"},
        {"utf16be", 0, 0, 2, {0, 'A', 0x04, 0x16}, 50, 1, u"A\u0416"},
        {"utf16be surrogate pair", 0, 0, 2, {0xD8, 0x3C, 0xDF, 0xB5}, 50, 1, u"\U0001F3B5"},
        {"utf8", 0, 0, 3, {0xD0, 0x96, 'x', 0, 'y'}, 50, 1, u"\u0416x"},
        {"invalid utf8 stores nothing", 0, 0, 3, {0xC3, 0x28}, 50, 0, u"old"},
        {"ansi code page", 0, 0, 0, {'C', 'a', 'f', 0xE9, 0}, 50, 1, u"Caf\u00E9"},
        {"shift-jis wave dash", 2, 4, 0, {0x81, 0x60}, 50, 1, u"\uFF5E"},
        {"shift-jis kana and ascii", 2, 4, 0, {0xB1, 'A', 0x82, 0xA0}, 50, 1, u"\uFF71A\u3042"},
        {"shift-jis skips a bad byte with the next", 2, 4, 0, {0x80, 'A', 'B'}, 50, 1, u"B"},
        {"shift-jis bad trail skipped", 2, 4, 0, {0x81, 0x20, 'C'}, 50, 1, u"C"},
        {"capacity keeps one for the terminator", 0, 0, 3, {'a', 'b', 'c', 'd'}, 3, 1, u"ab"},
        {"unknown type", 0, 0, 4, {'a'}, 50, 0, u"old"},
        {"no bytes", 0, 0, 3, {}, 50, 0, u"old"},
        {"no capacity", 0, 0, 3, {'a'}, 0, 0, u"old"},
    };
    for (const Case& c : cases) {
        // Type 0 does not name its encoding; module and area choose it. Module 2 with area 4
        // decodes as Shift-JIS, 0 with 0 through the ANSI code page.
        m_root->m_byModule = c.module;
        m_root->m_byArea = c.area;
        // The buffer starts with a known text so that a call returning 0 can be shown to leave it
        // untouched.
        char16_t out[50] = u"old";
        EXPECT_EQ(C().DecodeText(c.bytes.data(), static_cast<int>(c.bytes.size()), out, c.capacity, c.type),
                  c.result)
            << c.what;
        EXPECT_EQ(std::u16string(out), c.text) << c.what;
    }
}

// Without the table a lookup gives 0, which ends the text like a terminator. The call still
// returns 1 and the buffer becomes empty, unlike the refused inputs above, which return 0 and keep
// the old text.
TEST_F(MpegCodecTest, ShiftJisWithoutTheTableEndsTheText) {
    m_root->m_byModule = 2;
    m_root->m_byArea = 4;
    const Bytes b = {'A', 'B'};
    char16_t out[50] = u"old";
    EXPECT_EQ(C().DecodeText(b.data(), 2, out, 50, 0), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(CMpegCodec::LookupShiftJis('A'), 0);
    // The same lookup has just failed and must succeed now, so a failed load must not be
    // remembered.
    InstallShiftJisTable();
    EXPECT_EQ(CMpegCodec::LookupShiftJis('A'), u'A');
}

TEST_F(MpegCodecTest, AnsiCodePageIsASetting) {
    std::filesystem::create_directories(m_dir + "/FlashDisk/TK58");
    std::ofstream(m_dir + "/FlashDisk/TK58/system.ini") << "[Text]\nAnsiCodePage=1251\n";
    // The ini file is written before this codec is constructed, so the setting is in place
    // whenever the codec reads it. Byte 0xC0 is U+0410 in code page 1251 but U+00C0 in 1252, which
    // tells the two apart.
    CMpegCodec codec(&M());
    const Bytes b = {0xC0, 0};
    char16_t out[50] = {};
    EXPECT_EQ(codec.DecodeText(b.data(), 2, out, 50, 0), 1);
    EXPECT_EQ(std::u16string(out), u"\u0410");
}

TEST_F(MpegCodecTest, NamesAreStoredOnceAndCountDown) {
    SmallCatalogue();
    M().m_dwLinkMode = kMpegModeCatalogue;
    M().m_nReplyWait = 2;
    // The first two bytes are the name code, high byte first: below 6000 a file index, from 6000 a
    // folder. 0x1771 is 6001, folder 1, and 0x1772 is folder 2, one past the last of two folders.
    // The wait count drops only when a name is stored, so repeated or out-of-range names cannot
    // end the wait early.
    Parse(146, {0x00, 0x01, 'a', 'b'});
    EXPECT_EQ(M().FileName(1), u"ab");
    EXPECT_EQ(M().m_nReplyWait, 1);
    Parse(146, {0x00, 0x01, 'x'});  // already named: ignored, not counted
    EXPECT_EQ(M().FileName(1), u"ab");
    EXPECT_EQ(M().m_nReplyWait, 1);
    Parse(146, {0x00, 0x03, 'x'});  // beyond the file count
    Parse(146, {0x17, 0x72, 'x'});  // folder 2 of 2
    EXPECT_EQ(M().m_nReplyWait, 1);
    EXPECT_FALSE(CatalogueReady());
    // This name brings the wait count to 0, and in catalogue mode that is what marks the catalogue
    // ready.
    Parse(146, {0x17, 0x71, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x8E, 0xB5});
    EXPECT_EQ(M().FolderName(1), u"\u4E2D\U0001F3B5");
    EXPECT_EQ(M().m_nReplyWait, 0);
    EXPECT_TRUE(CatalogueReady());
    // A page read in mode 4 raises list data instead.
    M().m_dwLinkMode = kMpegModeList;
    M().m_nReplyWait = 1;
    Parse(146, {0x00, 0x00, 'z'});
    EXPECT_NE(M().m_dwEventFlags & kMpegEventListData, 0u);
}

// With area 0 the three texts follow one another, separated by zero bytes, with no lengths or
// types.
TEST_F(MpegCodecTest, PlainId3Texts) {
    m_root->m_byArea = 0;
    struct Case {
        const char* what;
        Bytes data;
        std::u16string title, artist, album;
        bool event;
    };
    // The zero in the prefix FF 00 belongs to the prefix and must not be taken for a terminator;
    // otherwise the artist would end before C4 E3. Line breaks are replaced in the artist but kept
    // in the title.
    const Case cases[] = {
        {"utf8 with latin-1 shown as stars",
         {'C', 'a', 'f', 0xC3, 0xA9, 0, 'A', 0, 'B', 0},
         u"Caf*",
         u"A",
         u"B",
         true},
        {"gb18030 behind ff 00",
         {'T', 0, 0xFF, 0x00, 0xC4, 0xE3, 0, 0xFF, 0x00, 0xBA, 0xC3, 0},
         u"T",
         u"\u4F60",
         u"\u597D",
         true},
        {"cr lf of the artist become two blanks",
         {'T', '\r', '\n', 0, 'a', '\r', '\n', 'b', 0, 0},
         u"T\r\n",
         u"a  b",
         u"",
         true},
        {"title without its terminator stays within the frame", {'T', 'T'}, u"TT", u"", u"", true},
    };
    for (const Case& c : cases) {
        // Texts are cleared between cases, so an album expected to be empty cannot pass or fail on
        // what the previous case stored.
        std::memset(M().m_szID3, 0, sizeof M().m_szID3);
        M().m_dwEventFlags = 0;
        Parse(141, c.data);
        EXPECT_EQ(std::u16string(M().m_szID3[0]), c.title) << c.what;
        EXPECT_EQ(std::u16string(M().m_szID3[1]), c.artist) << c.what;
        EXPECT_EQ(std::u16string(M().m_szID3[2]), c.album) << c.what;
        EXPECT_EQ((M().m_dwEventFlags & kMpegEventId3) != 0, c.event) << c.what;
    }
}

// In play mode an empty answer 141 drops the pending new-track event and raises nothing, but
// leaves a note. The next empty 142 turns that note into one ID3 event and uses it up. Outside
// play mode the empty 141 raises the event at once.
TEST_F(MpegCodecTest, EmptyTextAnswerInPlayModeWaitsForTheReport) {
    m_root->m_byArea = 0;
    M().m_dwLinkMode = kMpegModePlay;
    M().m_dwEventFlags = kMpegEventNewTrack;
    Parse(141, {0, 0, 0});
    EXPECT_EQ(M().m_dwEventFlags, 0u);
    Parse(142, {0, 0, 0});
    EXPECT_EQ(M().m_dwEventFlags, kMpegEventId3);
    M().m_dwEventFlags = 0;
    Parse(142, {0, 0, 0});  // the note was used up
    EXPECT_EQ(M().m_dwEventFlags, 0u);
    M().m_dwLinkMode = kMpegModeIdle;
    Parse(141, {0});
    EXPECT_EQ(M().m_dwEventFlags, kMpegEventId3);
}

TEST_F(MpegCodecTest, TaggedId3TextsStayWithinTheFrame) {
    // Area 2 switches to tagged texts: a length byte, a type byte as in DecodeText, then that many
    // bytes. Here 5 covers FF FE 'H' 0 0, the pair 0, 0 is the empty artist, and the length 200 is
    // cut to the two bytes left.
    m_root->m_byArea = 2;
    // Title type 1 with a byte-order mark, artist empty, album UTF-8 whose length runs past the frame.
    const Bytes data = {5, 1, 0xFF, 0xFE, 'H', 0, 0, 0, 0, 200, 3, 'a', 'l'};
    Parse(142, data);
    EXPECT_EQ(std::u16string(M().m_szID3[0]), u"H");
    EXPECT_EQ(std::u16string(M().m_szID3[1]), u"");
    EXPECT_EQ(std::u16string(M().m_szID3[2]), u"al");
    EXPECT_NE(M().m_dwEventFlags & kMpegEventId3, 0u);
}

TEST_F(MpegCodecTest, PositionAnswerFromAShortFrameAndCountsBeyondTheTables) {
    M().m_byMediaType = 2;
    M().m_wPlayTime = 99;
    M().m_nReplyWait = 0;
    Parse(139, {1, 0x00});
    EXPECT_EQ(M().m_byFileKind, 1);
    EXPECT_EQ(M().m_wCurFileNo, 0);  // the missing second byte reads 0
    EXPECT_EQ(M().m_wPlayTime, 0);
    EXPECT_EQ(M().m_nReplyWait, 1);  // no catalogue counts: asked again
    // In a full answer the folder count is at offset 14 and the file count at 16, both high byte
    // first, so 0x01 at 14 means 256.
    Bytes d(18, 0);
    d[0] = 6;
    d[14] = 0x01;  // 256 folders
    d[16] = 0xFF;
    d[17] = 0xFF;  // 65,535 files
    M().m_nReplyWait = 0;
    Parse(139, d);
    EXPECT_EQ(M().m_wFileCount, 65535);
    // The reported count is stored as it came, while the limit used for table access stops at
    // 6000. Code that walks the file table has to use the limit, not the count.
    EXPECT_EQ(M().FileLimit(), 6000u);
    EXPECT_EQ(M().m_nReplyWait, 1);
    EXPECT_EQ(M().m_byListPlayType, 2);
    // The cursor is the folder count plus the last usable file index, 256 + 5999 = 6255, so it
    // follows the limit and not the 65,535 reported.
    EXPECT_EQ(M().m_wNameCursor, 256 + 5999);
    // The walks of the idle fetch stay in the tables.
    EXPECT_EQ(L().NextMissingName(0), 0);
    // A start far past the tables is brought back to code 6255, which is folder 255, the last of
    // the 256.
    EXPECT_EQ(L().NextMissingName(65000), 6000 + 255);
}

TEST_F(MpegCodecTest, PositionReport) {
    SmallCatalogue();
    M().m_dwStatusFlags |= kMpegCatalogueReady;
    M().m_wCurFileNo = 1;
    M().m_byListPlayType = 0;
    M().m_wPlayTime = 30;
    // Three dashes are longer than the "en" that follows, so the check also shows that the shorter
    // text is terminated properly.
    std::fill(std::begin(M().m_szAudioLang), std::end(M().m_szAudioLang), u'-');
    M().m_szAudioLang[3] = 0;
    Bytes d(36, 0);
    d[0] = 2;
    d[2] = 1;   // same file
    d[7] = 30;  // same time
    d[18] = 4;  // other fields differ
    Parse(140, d);
    EXPECT_EQ(M().m_wAudioNo, 0) << "an unchanged play time changes nothing";
    // For the same file a changed play time is what lets the other fields through; the audio
    // number 4 was already in the ignored report.
    d[7] = 31;
    d[22] = 'e';
    d[23] = 'n';
    MpegParseResult r = Parse(140, d);
    EXPECT_EQ(r.code, kMpegResultNone);
    EXPECT_EQ(M().m_wPlayTime, 31);
    EXPECT_EQ(M().m_wAudioNo, 4);
    EXPECT_EQ(M().m_bAudioChanged, 1);
    EXPECT_EQ(std::u16string(M().m_szAudioLang), u"en");  // the old "---" is gone
    // Another file of a catalogue: result 3 with kind, list type and index.
    d[0] = 5;
    // The play time stays at 31 here, so a change of file is noticed even when the time has not
    // moved.
    d[2] = 2;
    r = Parse(140, d);
    EXPECT_EQ(r.code, kMpegResultOtherItem);
    // Kind 5 belongs to list type 1, so the value is 0x05010002. The list type comes from the
    // reported kind, as the stored one is still 0. The current file number is not what this result
    // confirms; the caller gets the wanted item in the value.
    EXPECT_EQ(r.value, 5u << 24 | 1u << 16 | 2u);
    // Track media (type 1 to 5 except the catalogue's 2): the number is taken at once.
    M().m_byMediaType = 3;
    d[2] = 7;
    r = Parse(140, d);
    EXPECT_EQ(r.code, kMpegResultNone);
    EXPECT_EQ(M().m_wCurFileNo, 7);
    EXPECT_NE(M().m_dwEventFlags & kMpegEventNewTrack, 0u);
}

TEST_F(MpegCodecTest, DeviceStateAnswer) {
    struct Case {
        const char* what;
        uint8_t front, rear;
        uint32_t rearKind;
        bool shown;
        Bytes data;
        uint8_t code;
        bool bit;
        uint32_t result;
    };
    // The front source decides which byte matters: the disc state is d0, the second state d1 and
    // the third d2. Returning to a good state gives kMpegResultInvalid only where the display bit
    // was set before; "disc state unknown" has it clear and returns 0.
    const Case cases[] = {
        {"disc state 3", 1, 0, 0, false, {3, 0, 0, 0, 0}, 14, true, 0},
        {"disc back to 1 clears", 1, 0, 0, true, {1, 0, 0, 0, 0}, 9, false, kMpegResultInvalid},
        {"disc state unknown", 1, 0, 0, false, {7, 0, 0, 0, 0}, 9, false, 0},
        {"rear source 2, second state 2", 5, 2, 0, false, {9, 2, 0, 0, 0}, 6, true, 0},
        {"usb front 4 without storage", 4, 0, 0, false, {9, 9, 0, 0, 0}, 2, true, 0},
        {"usb front 4 with storage", 4, 0, 1, false, {9, 9, 0, 0, 0}, 0, false, 0},
        {"usb back clears", 3, 0, 0, true, {9, 9, 2, 0, 0}, 9, false, kMpegResultInvalid},
        {"other source", 5, 5, 0, true, {0, 0, 0, 0, 0}, 0, false, 0},
        {"decoder bit d3.1", 5, 5, 0, false, {0, 0, 0, 2, 0}, 10, true, 0},
    };
    for (const Case& c : cases) {
        S().byFrontSource = c.front;
        S().byRearSource = c.rear;
        S().dwDeviceStatus = c.rearKind << kDevRearKindShift;
        // 9 is a marker that no case writes, so an expected code of 9 means the stored error
        // status was left alone.
        M().m_byErrorStatus = 9;
        M().m_dwStatusFlags = c.shown ? kMpegDisplayCode : 0;
        const MpegParseResult r = Parse(130, c.data);
        EXPECT_EQ(M().m_byErrorStatus, c.code) << c.what;
        EXPECT_EQ((M().m_dwStatusFlags & kMpegDisplayCode) != 0, c.bit) << c.what;
        EXPECT_EQ(r.code, c.result) << c.what;
        EXPECT_EQ(M().m_byDeviceState3, c.data[2]) << c.what;
    }
    // The touch bit: clearing it raises the play-state event.
    M().m_dwStatusFlags = kMpegTouchActive;
    M().m_dwEventFlags = 0;
    Parse(132, {0, 0, 0, 0, 0});
    EXPECT_EQ(M().m_dwStatusFlags & kMpegTouchActive, 0u);
    EXPECT_NE(M().m_dwEventFlags & kMpegEventPlayState, 0u);
}

TEST_F(MpegCodecTest, StructurePacketRejectsAFileOutsideTheFolders) {
    M().m_byMediaType = 2;
    M().m_wFolderCount = 1;
    M().m_wFileCount = 2;
    uint8_t out[8];
    // Building request 15 is what makes the codec expect packets; without it packet 0 would be out
    // of turn.
    ASSERT_EQ(C().BuildRequest(15, 0, out, sizeof out), 1u);
    // Entry 0 the root, entry 1 a file of folder 0, entry 2 a file of folder 5.
    const MpegParseResult r = Parse(144, {0, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x05});
    EXPECT_EQ(r.code, kMpegResultInvalid);
    // 0x10 gives entry 0 kind 0 and entry 1 kind 1. Entry 1 was counted before entry 2 named
    // folder 5, so a rejected packet leaves its earlier entries in the tables and the caller has
    // to discard them.
    EXPECT_EQ(M().FolderField(0, mpeg_record::kFolderAudio), 1);
}

TEST_F(MpegCodecTest, StructurePacketOutOfTurn) {
    M().m_byMediaType = 2;
    M().m_wFolderCount = 100;
    // 100 folders and 100 files make 200 entries, at 98 a packet: 98 + 98 + 4.
    M().m_wFileCount = 100;  // three packets
    uint8_t out[8];
    ASSERT_EQ(C().BuildRequest(15, 0, out, sizeof out), 1u);
    struct Case {
        uint8_t packet;
        uint32_t result;
    };
    // 1 before 0, then 0, 0 again, 2 before 1, 1, 2; past the set any number is out of turn.
    const Case cases[] = {{1, kMpegResultInvalid}, {0, kMpegResultNone},      {0, kMpegResultInvalid},
                          {2, kMpegResultInvalid}, {1, kMpegResultNone},      {2, kMpegResultNone},
                          {3, kMpegResultInvalid}, {128, kMpegResultInvalid}, {255, kMpegResultInvalid}};
    for (const Case& c : cases) {
        // A full packet is its number and 49 pairs of 5 bytes, 246 bytes for 98 entries.
        Bytes d(1 + 49 * 5, 0);
        d[0] = c.packet;
        EXPECT_EQ(Parse(144, d).code, c.result) << int(c.packet);
    }
    EXPECT_EQ(M().m_nReplyWait, 0);
    // Busy with another request: no packet is awaited.
    M().m_nReplyWait = 1;
    EXPECT_EQ(Parse(144, {128}).code, kMpegResultInvalid);
}

TEST_F(MpegCodecTest, SettingsReports) {
    // The characters are all different, so the stored texts show their offsets: bytes 0 to 7, 7 to
    // 25 and 25 to 40. Neighbouring texts share one byte, '7' and 'p'.
    Parse(149, Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd',
                     'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
                     's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 'A', 'B', 'C', 'D', 'E'});
    EXPECT_STREQ(S().szMpegText1, "01234567");
    EXPECT_STREQ(S().szMpegText2, "789abcdefghijklmnop");
    EXPECT_STREQ(S().szMpegText3, "pqrstuvwxyzABCDE");
    Parse(147, {1});
    EXPECT_EQ(S().byMpegMode, 3);
    Parse(147, {0});
    EXPECT_EQ(S().byMpegMode, 1);
    Parse(155, {1});
    EXPECT_NE(S().dwSysStatus & kSysMpegState1, 0u);
    Parse(155, {0});
    EXPECT_EQ(S().dwSysStatus & kSysMpegState1, 0u);
    Parse(158, {4});
    EXPECT_EQ(M().m_bZoomChanged, 1);
    // The zoom stays 3 after the next report, so value 6 has stored nothing that 175 would not
    // replace, and 158 and 175 act on separate fields.
    Parse(158, {6});  // outside the five bytes
    Parse(175, {3});
    EXPECT_EQ(M().m_byZoom, 3);
    Bytes upgrade(80, 'v');
    upgrade[0] = 2;
    Parse(148, upgrade);
    EXPECT_EQ(S().byUpgradeFiles, 2);
    EXPECT_EQ(std::string(S().szNewMcuVersion, 10), "vvvvvvvvvv");
    const Slot event = TakeEvent();
    EXPECT_EQ(event[1], 74);
    // Mute asked for by the decoder goes to both the decoder and the MCU (once it takes requests).
    StartupDone();
    const uint32_t mute = S().dwMpuStatus & kMpuMute;
    Parse(134, {0, 3});
    EXPECT_NE(S().dwMpuStatus & kMpuMute, mute);
    EXPECT_EQ(M().m_wReportPending, 3);
    EXPECT_FALSE(NoRequest());
    // Requests and pending reports of the mute step are cleared, or the checks after the option
    // toggle would pass on leftovers.
    DropRequests();
    M().m_wReportPending = 0;
    // The EQ screen; audio option bit 0 toggled and its settings group sent to the MCU.
    Parse(134, {0, 4});
    EXPECT_EQ(TakeEvent()[1], 72);
    const uint32_t options = S().dwAudioOptions;
    Parse(134, {0, 6});
    // Comparing by exclusive or proves that bit 0 flipped and no other bit moved, whatever the
    // options were before.
    EXPECT_EQ(S().dwAudioOptions ^ options, 1u);
    EXPECT_FALSE(NoRequest());
    EXPECT_EQ(M().m_wReportPending, 3);
    Parse(134, {0, 5});  // anything else: nothing
    EXPECT_TRUE(NoEvent());
}

TEST_F(MpegCodecTest, DecoderResetAnswersWithFrame31) {
    M().m_dwStatusFlags = kMpegReady | kMpegCatalogueReady;
    M().m_wFileCount = 4;
    L().QueueRequest(9);
    Parse(159, {0x42});
    EXPECT_EQ(M().m_dwStatusFlags, 0u);
    EXPECT_EQ(M().m_wFileCount, 0);
    EXPECT_EQ(L().QueuedRequests(), 0u);
    const std::vector<Bytes> frames = Written();
    ASSERT_EQ(frames.size(), 1u);
    // The answer carries back the byte received, 0x42. Length 3 counts the id, that byte and the
    // checksum.
    EXPECT_EQ(frames[0], WithChecksum({0x5A, 0xA5, 0x03, 31, 0x42}));
}

TEST_F(MpegCodecTest, DecoderFramesOfTheCatalogue) {
    P().TxMpegKey(0x11, 0x22);
    // The two arguments go out in reverse order, 0x22 before 0x11.
    EXPECT_EQ(Written().at(0), WithChecksum({0x5A, 0xA5, 0x04, 24, 0x22, 0x11}));
    // The call returns 1 even though the clear touch bit keeps the frame from being written, so
    // the result does not tell whether the decoder was informed.
    EXPECT_EQ(M().RepTsPos(0x12345678, 1), 1);
    EXPECT_TRUE(Written().empty()) << "no touch frame while the decoder's touch bit is clear";
    M().m_dwStatusFlags |= kMpegTouchActive;
    P().RepMpegTsPos(0x12345678, 1);
    // The position goes out low word first, but high byte first within each word: 0x12345678
    // becomes 56 78 12 34, after the state byte.
    EXPECT_EQ(Written().at(0), WithChecksum({0x5A, 0xA5, 0x07, 7, 0x01, 0x56, 0x78, 0x12, 0x34}));
}

}  // namespace
