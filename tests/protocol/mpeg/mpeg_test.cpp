/*
 * Checks the catalogue and the state handling of CMPEG with no decoder behind it. The fixture's
 * Build writes folder and file records straight into the tables of a new CMPEG, and the tests then
 * put the navigation queries to that tree, and to one whose links loop. The other tests set public
 * fields by hand, call a method and read the fields back: device codes, view requests and three
 * resets of growing reach. Links in the folder records are stored as index + 1, so that 0 can mean
 * none.
 */
#include "protocol/mpeg/mpeg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace mpeg_record;

// A catalogue built by hand: folders with their sub-folder ranges and files with kinds and parents,
// counted the way the structure packets count them.
class CatalogueTest : public ::testing::Test {
protected:
    // Build needs a new object: it takes a zero first-file field as unset and adds to the counts
    // already there, so a second tree on the same CMPEG would mix with the first.
    void SetUp() override { m = std::make_unique<CMPEG>(); }

    struct Folder {
        uint16_t parent;
        uint16_t firstSub;  // + 1, 0 none
        uint16_t subCount;
    };
    struct File {
        uint16_t parent;
        uint8_t kind;
    };
    void Build(std::initializer_list<Folder> folders, std::initializer_list<File> files) {
        uint16_t i = 0;
        for (const Folder& f : folders) {
            m->SetFolderField(i, kFolderParent, f.parent);
            m->SetFolderField(i, kFolderFirstSub, f.firstSub);
            m->SetFolderField(i, kFolderSubCount, f.subCount);
            ++i;
        }
        m->m_wFolderCount = i;
        uint16_t n = 0;
        for (const File& f : files) {
            m->SetFileEntry(n, f.kind, f.parent);
            // The first file naming a folder sets its link and later ones leave it alone. In the
            // small tree files 0 and 1 both name folder 1, whose link stays at 0 + 1 = 1.
            if (m->FolderField(f.parent, kFolderFirstFile) == 0)
                m->SetFolderField(f.parent, kFolderFirstFile, n + 1);
            const uint8_t type = CMPEG::KindType(f.kind);
            // Types 0 to 2 are audio, picture and video, each with its count two bytes after the
            // one before, so video sits at kFolderAudio + 4. A file of another type gets a record
            // and a place in m_wFileCount but no count in its folder.
            if (type <= 2) {
                const size_t at = kFolderAudio + 2u * type;
                m->SetFolderField(f.parent, at, m->FolderField(f.parent, at) + 1);
            }
            ++n;
        }
        m->m_wFileCount = n;
    }
    // 0 { 1 { 3 }, 2 { 4 } }; audio in 1, 3, 4; a picture in 1; a video in 2; a kind-0 file in 4.
    void BuildSmallTree() {
        // For the root, firstSub 2 with subCount 2 means folders 1 and 2; for folder 1, firstSub 4
        // means folder 3. Folder 2 reaches audio only through folder 4, so the queries can tell a
        // direct hit from one further down.
        Build({{0xFFFF, 2, 2}, {0, 4, 1}, {0, 5, 1}, {1, 0, 0}, {2, 0, 0}},
              {{1, 1}, {1, 5}, {2, 6}, {3, 2}, {4, 3}, {4, 0}});
    }
    std::unique_ptr<CMPEG> m;
};

TEST_F(CatalogueTest, RecordSizesAndNames) {
    // 49 characters kept; a cut never leaves half a surrogate pair.
    const std::u16string longName(60, u'x');
    m->SetFileName(7, longName);
    EXPECT_TRUE(m->FileLoaded(7));
    EXPECT_EQ(m->FileName(7), longName.substr(0, 49));
    std::u16string pairAtCut(48, u'a');
    // The pair takes units 48 and 49, so a cut at 49 would keep only its high half; the name has
    // to end at 48 instead.
    pairAtCut += u"\U0001F3B5zz";
    m->SetFolderName(3, pairAtCut);
    EXPECT_EQ(m->FolderName(3), std::u16string(48, u'a'));
    // Bytes of the record, little endian, parent at 102.
    m->SetFileEntry(7, 6, 0x1234);
    const uint8_t* r = m->m_pFileTable + 7 * kMpegFileRecordSize;
    EXPECT_EQ(r[1], 6);
    EXPECT_EQ(r[2], 'x');
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(r[102], 0x34);
    EXPECT_EQ(r[103], 0x12);
    // Outside the table: nothing written, nothing read.
    m->SetFileName(6000, u"no");
    EXPECT_FALSE(m->FileLoaded(6000));
    EXPECT_EQ(m->FolderField(512, kFolderParent), 0);
}

TEST_F(CatalogueTest, QueriesOnASmallTree) {
    BuildSmallTree();
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // IsFolderAvail, GetNextFolderNo, IsPreFolder and GetPreFolderNo answer with index + 1, so
    // root audio gives 2 for folder 1. GetFolderIndexByNo and GetFileIndexByNo answer with the
    // plain index, so root audio number 1 gives 2 for folder 2.
    const Case cases[] = {
        {"GetFileNum audio of 4", m->GetFileNum(4, 0), 1},
        {"GetFileNum of 512", m->GetFileNum(512, 0), 0},
        {"IsFolderAvail root audio (sub-folder 1)", m->IsFolderAvail(0, 0), 2},
        {"IsFolderAvail 2 audio through its sub-folder", m->IsFolderAvail(2, 0), 5},
        {"IsFolderAvail root video", m->IsFolderAvail(0, 2), 3},
        {"IsFolderAvail 3 picture", m->IsFolderAvail(3, 1), 0},
        {"IsFolderAvail type 3 matches nothing", m->IsFolderAvail(0, 3), 0},
        {"IsFolderAvail 512", m->IsFolderAvail(512, 0), 0},
        {"GetFolderNum root audio", m->GetFolderNum(0, 0), 2},
        {"GetFolderNum root video", m->GetFolderNum(0, 2), 1},
        {"GetFolderIndexByNo root audio 1", m->GetFolderIndexByNo(0, 0, 1), 2},
        {"GetFolderIndexByNo root video 0", m->GetFolderIndexByNo(0, 2, 0), 2},
        {"GetFolderIndexByNo none", m->GetFolderIndexByNo(0, 2, 1), 0},
        {"IsFileAvail video", m->IsFileAvail(2, 2), 1},
        {"IsFileAvail wrong type", m->IsFileAvail(2, 0), 0},
        {"IsFileAvail kind 0", m->IsFileAvail(5, 0), 0},
        {"IsFileAvail 6000", m->IsFileAvail(6000, 0), 0},
        {"GetFileIndexByNo 4 audio 0", m->GetFileIndexByNo(4, 0, 0), 4},
        {"GetFileIndexByNo past the kind-0 file", m->GetFileIndexByNo(4, 0, 1), 0},
        {"GetFileIndexByNo 1 picture 0", m->GetFileIndexByNo(1, 1, 0), 1},
        {"GetFileNoByIndex picture after an audio file", m->GetFileNoByIndex(1, 0), 1},
        {"GetFileNoByIndex first", m->GetFileNoByIndex(0, 0), 0},
        {"GetFolderNoByIndex 2 audio", m->GetFolderNoByIndex(2, 0), 1},
        {"GetFolderNoByIndex 2 video", m->GetFolderNoByIndex(2, 2), 0},
        {"GetNextFolderNo after 1", m->GetNextFolderNo(1, 0), 4},
        {"GetNextFolderNo after 3 skips 2", m->GetNextFolderNo(3, 0), 5},
        {"GetNextFolderNo after the last", m->GetNextFolderNo(4, 0), 0},
        {"IsPreFolder root audio", m->IsPreFolder(0, 0), 5},
        {"IsPreFolder 1 audio", m->IsPreFolder(1, 0), 4},
        {"IsPreFolder 2 picture", m->IsPreFolder(2, 1), 0},
        {"GetPreFolderNo 4 skips 2", m->GetPreFolderNo(4, 0), 4},
        {"GetPreFolderNo 1 (root holds none)", m->GetPreFolderNo(1, 0), 0},
        {"GetPreFolderNo root", m->GetPreFolderNo(0, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(CatalogueTest, WalksEndOnAHostileTree) {
    // 1 is its own sub-folder, 2 claims 200 sub-folders from 1 on, 3 names the root as its sub-folder.
    Build({{0xFFFF, 2, 3}, {0, 2, 1}, {0, 2, 200}, {0, 1, 1}}, {{3, 1}, {1, 0}});
    // The walk has to get past folders 1 and 2, which hold no audio, without circling in their
    // links, and reach folder 3: 3 + 1 = 4.
    EXPECT_EQ(m->IsFolderAvail(0, 0), 4);
    EXPECT_EQ(m->IsFolderAvail(1, 0), 0);
    EXPECT_EQ(m->GetFolderNum(2, 0), 1);  // 3 holds audio; 1 and 2 do not
    EXPECT_EQ(m->GetNextFolderNo(1, 0), 4);
    EXPECT_EQ(m->IsPreFolder(0, 0), 4);
    EXPECT_EQ(m->GetPreFolderNo(3, 0), 0);
    // Counts the decoder sent beyond the tables are never walked past the tables.
    m->m_wFolderCount = 65535;
    m->m_wFileCount = 65535;
    // Folder 511 is the last slot. Its claimed range starts at folder 499 and runs for 65535
    // entries, so the walk has to stop at the table's 512.
    m->SetFolderField(511, kFolderFirstSub, 500);
    m->SetFolderField(511, kFolderSubCount, 65535);
    EXPECT_EQ(m->FolderLimit(), 512u);
    EXPECT_EQ(m->FileLimit(), 6000u);
    EXPECT_EQ(m->GetFolderNum(511, 0), 0);
    EXPECT_EQ(m->GetNextFolderNo(0, 2), 0);
    EXPECT_EQ(m->GetFileIndexByNo(0, 0, 0), 0);
}

TEST_F(CatalogueTest, DeviceDisplayCodes) {
    struct Case {
        uint8_t kind, disc, usb, third, code;
    };
    // A 9 marks a state that the kind should ignore. Kind 1 follows the disc state, kind 2 the USB
    // state and kind 3 the third one, so {1, 2, 9, 9, 4} reads: disc state 2 gives code 4.
    const Case cases[] = {
        {1, 0, 9, 9, 1}, {1, 2, 9, 9, 4}, {1, 3, 9, 9, 14}, {1, 4, 9, 9, 15},
        {1, 1, 0, 4, 0}, {2, 9, 0, 9, 3}, {2, 9, 2, 9, 6},  {2, 0, 1, 0, 0},
        {3, 9, 9, 4, 5}, {3, 0, 0, 0, 0}, {4, 0, 0, 4, 0},  {0, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        // The preset 77 and the display flag show that a zero code is stored too and clears the
        // flag, while kMpegReady survives either way.
        m->m_byErrorStatus = 77;
        m->m_dwStatusFlags = kMpegDisplayCode | kMpegReady;
        m->m_byDiscState = c.disc;
        m->m_byUsbState = c.usb;
        m->m_byDeviceState3 = c.third;
        m->DeviceDisp(c.kind);
        EXPECT_EQ(m->m_byErrorStatus, c.code) << int(c.kind) << " " << int(c.disc);
        EXPECT_EQ((m->m_dwStatusFlags & kMpegDisplayCode) != 0, c.code != 0);
        EXPECT_NE(m->m_dwStatusFlags & kMpegReady, 0u);
    }
}

TEST_F(CatalogueTest, RequestsOfTheView) {
    EXPECT_EQ(m->KeyControl(5, 2, 0x1234), 1);
    EXPECT_EQ(m->m_dwUserRequest, 3u);
    EXPECT_EQ(m->m_dwUserRequestArg, 0x05021234u);
    EXPECT_EQ(m->GetList(3, 14, 7, 1), 1);
    EXPECT_EQ(m->m_dwUserRequest, 4u | 7u << 16 | 1u << 24);
    EXPECT_EQ(m->m_dwUserRequestArg, 3u << 16 | 14u);
    // The same page already being read leaves the pending request as it is.
    m->m_dwUserRequest = 0;
    // Link mode 4 with the same argument counts as the page in progress, and GetList still answers
    // 1. A start of 21 instead of 14 is a different page, so a new request is raised.
    m->m_dwLinkMode = 4;
    m->m_dwLinkModeArg = 3u << 16 | 14u;
    EXPECT_EQ(m->GetList(3, 14, 7, 1), 1);
    EXPECT_EQ(m->m_dwUserRequest, 0u);
    EXPECT_EQ(m->GetList(3, 21, 7, 1), 1);
    EXPECT_EQ(m->m_dwUserRequestArg, 3u << 16 | 21u);
}

TEST_F(CatalogueTest, ResetsClearWhatTheyOwn) {
    BuildSmallTree();
    m->SetFileName(2, u"name");
    m->m_dwStatusFlags =
        kMpegNamesComplete | kMpegReady | kMpegDisplayCode | kMpegCatalogueReady | kMpegTouchActive;
    m->m_dwEventFlags = kMpegEventId3 | kMpegEventNewTrack | kMpegEventTime;
    m->m_wFileTotal = 9;
    m->m_byFileKind = 3;
    m->m_wAudioNo = 2;
    m->m_byDiscState = 4;
    m->m_bySwitchSource = 3;
    m->m_nReplyWait = 5;
    m->m_wReportPending = 3;
    // The resets run from the narrowest to the widest, each checked on what the one before left.
    // FileInit empties the tables and their counts but leaves the device state and the reply wait.
    m->FileInit();
    EXPECT_FALSE(m->FileLoaded(2));
    EXPECT_EQ(m->FileKind(2), 0);
    EXPECT_EQ(m->m_wFileCount, 0);
    EXPECT_EQ(m->m_wAudioNo, 0);
    EXPECT_EQ(m->m_wFileTotal, 9);  // the playing item keeps its other fields
    EXPECT_EQ(m->m_byFileKind, 3);
    EXPECT_EQ(m->m_byDiscState, 4);
    EXPECT_EQ(m->m_dwStatusFlags & kMpegNamesComplete, 0u);
    EXPECT_EQ(m->m_nReplyWait, 5);
    // StateInit drops the waits, the pending report and the ID3 and new-track events; the time
    // event stays, as do the ready, display and touch flags.
    m->StateInit();
    EXPECT_EQ(m->m_nReplyWait, 0);
    EXPECT_EQ(m->m_wReportPending, 0);
    EXPECT_EQ(m->m_dwEventFlags, kMpegEventTime);
    EXPECT_EQ(m->m_dwStatusFlags, kMpegReady | kMpegDisplayCode | kMpegTouchActive);
    m->ResetProc();
    EXPECT_EQ(m->m_dwStatusFlags, 0u);
    EXPECT_EQ(m->m_byDiscState, 0);
    EXPECT_EQ(m->m_bySwitchSource, 0);
}

}  // namespace
