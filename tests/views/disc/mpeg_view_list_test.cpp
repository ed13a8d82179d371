// The disc view's list: entries and their names against the decoder's pages, the list type, the
// choice of an entry, the folder steps, the audio preview and its neighbours, all kept within the
// catalogue's counts and tables.
#include "tests/views/disc/mpeg_view_fixture.h"

namespace {

using Msgs = std::vector<DiscMessage>;

// Uses a larger catalogue in which sub-folders come before files, several folders share a parent,
// and some folders hold no file of the listed type.
class MpegViewListTest : public MpegViewFixture {
protected:
    // 0 root { r.mp3 }; 1 "Album" { 5 CD1, 6 CD2, 7 CD3 (an mp3 each); a01..a10.mp3 }; 2 "Pics" (2
    // pictures); 3 "Films" (2 videos); 4 "Nest" { 8 "Inner" (2 mp3) } and no file of its own.
    void LoadAlbum(const std::vector<uint16_t>& undelivered = {}) {
        // A file's number is its position in this vector: r.mp3 is 0, a01 to a10 are 1 to 10, the
        // pictures 11 and 12, the videos 13 and 14, CD1 to CD3 15 to 17, and the files of "Inner"
        // 18 and 19. The keys and requests expected below use these numbers, so inserting a file
        // shifts them.
        std::vector<CatalogueFile> files = {{0, 2, u"r.mp3"}};
        for (int i = 1; i <= 10; ++i) files.push_back({1, 2, u"a" + Two(i) + u".mp3"});
        files.push_back({2, 5, u"p1.jpg"});
        files.push_back({2, 5, u"p2.jpg"});
        files.push_back({3, 6, u"f1.avi"});
        files.push_back({3, 7, u"f2.mp4"});
        files.push_back({5, 2, u"cd1.mp3"});
        files.push_back({6, 2, u"cd2.mp3"});
        files.push_back({7, 2, u"cd3.mp3"});
        files.push_back({8, 2, u"i1.mp3"});
        files.push_back({8, 3, u"i2.wma"});
        // The file keeps its record and its place in the counts; only its name is still to come
        // from the decoder.
        for (uint16_t f : undelivered) files[f].loaded = false;
        Load({{0xFFFF, u"/"},
              {0, u"Album"},
              {0, u"Pics"},
              {0, u"Films"},
              {0, u"Nest"},
              {1, u"CD1"},
              {1, u"CD2"},
              {1, u"CD3"},
              {4, u"Inner"}},
             files);
    }
    static std::u16string Two(int i) {
        // Writes two digits with a leading zero, so 1 becomes "01" and 10 becomes "10". Values of
        // 100 and above would not give digits.
        return std::u16string{char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
    }
    void ShowFolder(uint16_t folder, uint8_t type = 0) {
        V().m_byUIState = 1;
        // The list type is set before the folder is opened, so the folder is opened for that type.
        // The messages this causes are dropped, which leaves each test with only its own.
        V().m_byListType = type;
        V().SetFolder(folder, 0);
        m_host.Clear();
    }
    std::u16string Name(uint32_t n) { return V().GetEntryName(n); }
};

TEST_F(MpegViewListTest, AFolderListsItsSubFoldersThenItsFiles) {
    LoadAlbum();
    ShowFolder(1);
    // The low half holds all entries and the high half the sub-folders among them: ten files plus
    // three folders gives 13 and 3.
    EXPECT_EQ(V().GetEntryCount(), 13u | 3u << 16);
    const std::vector<std::u16string> names = {u"CD1", u"CD2", u"CD3", u"a01.mp3", u"a02.mp3"};
    for (uint32_t n = 0; n < names.size(); ++n) EXPECT_EQ(Name(n), names[n]) << n;
    EXPECT_EQ(V().GetEntryType(2), 3u);
    EXPECT_EQ(V().GetEntryType(3), 0u) << "entry 3 is the first file";
    EXPECT_EQ(Name(12), u"a10.mp3");
    ShowFolder(4);
    EXPECT_EQ(V().GetEntryCount(), 1u | 1u << 16) << "a folder of sub-folders only";
    // The root has four sub-folders, but only "Pics" holds pictures, so the others are left out of
    // this list.
    ShowFolder(0, 1);
    EXPECT_EQ(V().GetEntryCount(), 1u | 1u << 16) << "the root's picture list: \"Pics\"";
    EXPECT_EQ(Name(0), u"Pics");
    ShowFolder(3, 2);
    EXPECT_EQ(Name(0), u"f1.avi");
    EXPECT_EQ(Name(1), u"f2.mp4");
}

TEST_F(MpegViewListTest, EntriesBeyondTheListAreEmptyAndAskForNothing) {
    LoadAlbum();
    ShowFolder(1);
    // 13 is the first number past the end. 0x10000 would turn into entry 0 if it were cut to 16
    // bits, and the largest value would wrap if anything were added to it.
    for (uint32_t n : {13u, 14u, 100u, 5999u, 6000u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Name(n), u"");
        EXPECT_EQ(V().m_bListRequested, 0);
        EXPECT_EQ(V().SelectEntry(n), 0);
        EXPECT_EQ(TakeKey(), std::nullopt) << "file 0 is not played for a missing entry";
    }
    // A folder whose counts promise more files than its records hold.
    M().SetFolderField(2, mpeg_record::kFolderAudio, 5);
    ShowFolder(2);
    EXPECT_EQ(Name(0), u"");
    EXPECT_EQ(V().SelectEntry(0), 0);
    EXPECT_EQ(TakeKey(), std::nullopt);
}

TEST_F(MpegViewListTest, AnUndeliveredNameAsksOnePageAndTheNextListDataReportsIt) {
    LoadAlbum({5});  // a05.mp3, entry 7
    ShowFolder(1);
    EXPECT_EQ(Name(7), u"");
    EXPECT_EQ(V().m_bListRequested, 1);
    // The request packs the code 4, the page length 7 and the list type 0; its argument holds
    // folder 1 and page start 0. Entry 7 less three sub-folders is file position 4, which falls in
    // the page from 0 to 6.
    EXPECT_EQ(M().m_dwUserRequest, 4u | 7u << 16 | 0u << 24) << "a list page of 7 of the audio list";
    EXPECT_EQ(M().m_dwUserRequestArg, 1u << 16 | 0u);
    // The link takes the request and asks the decoder.
    M().m_dwLinkMode = M().m_dwUserRequest;
    M().m_dwLinkModeArg = M().m_dwUserRequestArg;
    M().m_dwUserRequest = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Name(7), u"");
    EXPECT_EQ(M().m_dwUserRequest, 0u) << "the pending page is not asked again";

    V().UpdateView();
    EXPECT_EQ(m_host.Of(kMpegMsgListPage), Msgs{}) << "no page yet";
    M().SetFileName(5, u"a05.mp3");
    M().m_wListPageStart = 0;
    M().m_dwEventFlags |= kMpegEventListData;
    V().UpdateView();
    // The second update must stay silent, because the first one has used up the list event.
    V().UpdateView();
    // The first number is the page start plus the sub-folders, 0 + 3, and the second is the full
    // entry count.
    EXPECT_EQ(m_host.Of(kMpegMsgListPage), (Msgs{{5402, 3, 13}}));
    EXPECT_EQ(Name(7), u"a05.mp3");
}

TEST_F(MpegViewListTest, RequestListPageReportsADeliveredPageAndAsksForAMissingOne) {
    LoadAlbum({12});
    ShowFolder(1);
    V().RequestListPage(0, 7);
    EXPECT_EQ(m_host.messages, (Msgs{{5402, 3, 13}}));
    m_host.Clear();
    // Page starts count files, not entries. Start 7 with length 7 would reach past the tenth file,
    // so only three files are needed, and the message gives 7 + 3 = 10.
    V().RequestListPage(7, 7);  // a10.mp3 (file 10) is there, the page ends at the list's end
    EXPECT_EQ(m_host.messages, (Msgs{{5402, 10, 13}}));
    ShowFolder(0, 1);
    LoadAlbum({11});
    ShowFolder(2, 1);
    V().RequestListPage(0, 7);
    // Nothing is reported while a name is missing; the request is sent in its place, with type 1
    // and folder 2.
    EXPECT_EQ(m_host.messages, Msgs{});
    EXPECT_EQ(M().m_dwUserRequest, 4u | 7u << 16 | 1u << 24);
    EXPECT_EQ(M().m_dwUserRequestArg, 2u << 16);
}

TEST_F(MpegViewListTest, SetListTypeChoosesTheFolderAndThePage) {
    LoadAlbum();
    Play(19);  // i2.wma in "Inner": two entries
    V().m_byListType = 2;
    EXPECT_EQ(V().SetListType(0), 1);
    // The playing file is audio, so the audio list opens in that file's own folder.
    EXPECT_EQ(V().m_wCurFolder, 8);
    EXPECT_EQ(m_host.messages, (Msgs{{5400, 1, 0}, {5402, 0, 2}})) << "fewer than 5 entries: page 0";
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{0});
    EXPECT_EQ(V().m_byUIState, 1);
    EXPECT_EQ(V().m_byLastListType, 0);

    m_host.Clear();
    EXPECT_EQ(V().SetListType(0), 0) << "the type shown";
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{1});
    EXPECT_EQ(m_host.messages, Msgs{});

    m_host.Clear();
    EXPECT_EQ(V().SetListType(2), 1);
    // The playing file belongs to another kind of list here, so the view looks for a folder that
    // has videos.
    EXPECT_EQ(V().m_wCurFolder, 3) << "the first folder with videos";
    EXPECT_EQ(m_host.messages, (Msgs{{5400, 1, 2}, {5402, 0, 2}}));

    Play(13);  // a video plays: the picture list starts in the video's folder, without a playing entry
    m_host.Clear();
    EXPECT_EQ(V().SetListType(1), 1);
    EXPECT_EQ(V().m_wCurFolder, 3);
    // "Films" holds no pictures, so the page is reported with 0 entries.
    EXPECT_EQ(m_host.Of(kMpegMsgListPage), (Msgs{{5402, 0, 0}}));

    Load({{0xFFFF, u"/"}}, {{0, 2, u"only.mp3"}});
    V().m_byListType = 0;
    m_host.Clear();
    EXPECT_EQ(V().SetListType(2), 0) << "no video anywhere";
    EXPECT_EQ(m_host.beeps, std::vector<uint8_t>{1});
    // A refused change leaves the type as it was, so the list on screen still matches it.
    EXPECT_EQ(V().m_byListType, 0);
    EXPECT_EQ(V().HasFilesOfType(2), 0);
    EXPECT_EQ(V().HasFilesOfType(0), 1);
}

TEST_F(MpegViewListTest, ThePageOfALongListEndsFiveBeforeTheEnd) {
    LoadAlbum();
    Play(10);  // a10.mp3, entry 13 counted from 1
    V().m_byListType = 2;
    EXPECT_EQ(V().SetListType(0), 1);
    // Entry 13 less 5 gives page start 8, and the message adds the three sub-folders to make 11.
    EXPECT_EQ(m_host.Of(kMpegMsgListPage), (Msgs{{5402, 8 + 3, 13}}));
}

TEST_F(MpegViewListTest, TheNextFolderBecomesCurrentAndPlaysItsFirstFile) {
    LoadAlbum();
    ShowFolder(1);
    EXPECT_EQ(V().StepFolder(1), 1);
    // "Pics", "Films" and "Nest" have no audio file of their own and are passed over. The next
    // folder is CD1, and its first file is 15.
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 15}));
    EXPECT_EQ(V().m_wCurFolder, 5);
    EXPECT_EQ(V().StepFolder(0), 1);
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 1}));
    EXPECT_EQ(V().m_wCurFolder, 1);
}

TEST_F(MpegViewListTest, APlayingEntryAndTheFolderUp) {
    LoadAlbum();
    Play(3);
    ShowFolder(1);
    // File 3 is the third file of the folder, at position 2. Three sub-folders come before it and
    // the result counts from 1, which gives 6.
    EXPECT_EQ(V().GetPlayingEntryPos(), 3 + 2 + 1);
    ShowFolder(0);
    // -2 marks a playing file that is not in the folder shown.
    EXPECT_EQ(V().GetPlayingEntryPos(), -2);
    ShowFolder(8);
    EXPECT_EQ(V().FolderUp(), 1);
    EXPECT_EQ(V().m_wCurFolder, 4);
    EXPECT_EQ(m_host.messages, (Msgs{{5401, 1, 1}}));
    EXPECT_EQ(V().FolderUp(), 1);
    EXPECT_EQ(V().FolderUp(), 0) << "at the root";
}

TEST_F(MpegViewListTest, FolderNamesAndThePlayingFileWithinTheTables) {
    LoadAlbum();
    // The root is shown as "Root", although its catalogue name is "/".
    EXPECT_EQ(std::u16string(V().GetCurFolderName()), u"Root");
    ShowFolder(5);
    EXPECT_EQ(std::u16string(V().GetCurFolderName()), u"CD1");
    M().SetFolderName(5, u"A folder name that runs well beyond twenty-eight");
    // The name is cut after 28 characters, which here falls at the end of a word.
    EXPECT_EQ(std::u16string(V().GetCurFolderName()), u"A folder name that runs well");
    // Nine folders are loaded, so 9 is the first number without one. Each of these numbers must
    // give an empty name.
    for (uint16_t folder : {9, 511, 512, 0xFFFF}) {
        V().m_wCurFolder = folder;
        EXPECT_EQ(std::u16string(V().GetCurFolderName()), u"") << folder;
    }
    Play(16);
    EXPECT_EQ(V().GetCurPlayingFolderNo(), 6u);
    EXPECT_EQ(std::u16string(V().GetCurFileTitle()), u"cd2.mp3");
    // Twenty files are loaded, so 20 is already past the last; folder, title and total all fall
    // back to 0 or empty.
    for (uint16_t file : {20, 5999, 6000, 0xFFFF}) {
        M().m_wCurFileNo = file;
        EXPECT_EQ(V().GetCurPlayingFolderNo(), 0u) << file;
        EXPECT_EQ(std::u16string(V().GetCurFileTitle()), u"") << file;
        EXPECT_EQ(V().GetFileTotal(), 0u) << file;
    }
}

TEST_F(MpegViewListTest, ThePreviewEndsTwentySecondsAfterEnteringAndTenAfterTheLastMove) {
    LoadAlbum();
    Play(2);
    ShowFolder(1);
    V().m_byUIState = 5;
    V().m_wCurFileNo = 1;
    V().m_wFolderCount = 0;
    EXPECT_EQ(V().EnterPreview(), 1);
    // The folder starts at file 1 and the current position is 1, so the preview starts at file 2.
    EXPECT_EQ(V().m_wPreviewFile, 2) << "the second file of the folder";
    // An update stands for 100 ms, so 20 seconds are 200 updates: the preview is still open after
    // 199 and closes on the next.
    for (int i = 0; i < 199; ++i) V().UpdateView();
    EXPECT_EQ(V().m_bPreview, 1);
    V().UpdateView();
    EXPECT_EQ(V().m_bPreview, 0);

    V().EnterPreview();
    for (int i = 0; i < 50; ++i) V().UpdateView();
    // A move sets the remaining time to 100 updates. Made after 50 updates, it ends the preview at
    // 150, earlier than the 200 it would have had without the move.
    V().MovePreview(2);
    for (int i = 0; i < 99; ++i) V().UpdateView();
    EXPECT_EQ(V().m_bPreview, 1);
    V().UpdateView();
    EXPECT_EQ(V().m_bPreview, 0);
}

TEST_F(MpegViewListTest, PreviewMovesAndPlaysTheChoiceOnLeaving) {
    LoadAlbum();
    Play(15);
    ShowFolder(5);
    V().m_wFolderCount = 0;
    V().m_wCurFileNo = 0;
    V().EnterPreview();
    ASSERT_EQ(V().m_bPreview, 1);
    EXPECT_EQ(V().m_wPreviewFolder, 5);
    // Direction 0 goes to the next folder and selects its first file, so CD2 brings file 16.
    V().MovePreview(0);
    EXPECT_EQ(V().m_wPreviewFolder, 6);
    EXPECT_EQ(V().m_wPreviewFile, 16);
    V().MovePreview(0);
    // The step after CD3 would reach folder 8, whose parent is "Nest" and not "Album", so the
    // preview stays on 7.
    V().MovePreview(0);
    EXPECT_EQ(V().m_wPreviewFolder, 7) << "the scan stops at a folder of another parent";
    V().MovePreview(1);
    EXPECT_EQ(V().m_wPreviewFolder, 6);
    V().MovePreview(3);
    EXPECT_EQ(V().m_wPreviewFile, 16) << "no earlier file in the folder";
    // An unknown direction changes nothing.
    V().MovePreview(9);
    EXPECT_EQ(V().m_wPreviewFolder, 6);
    EXPECT_EQ(V().QuitPreview(), 1);
    EXPECT_EQ(V().m_bPreview, 0);
    EXPECT_EQ(V().m_wCurFolder, 6);
    // The preview moves only its own folder and file. Leaving it makes that folder current and
    // sends the play key for file 16, since 15 was playing.
    EXPECT_EQ(TakeKey(), (DecoderKey{241, 1, 16}));
}

TEST_F(MpegViewListTest, NeighbourNamesStayInsideTheTables) {
    LoadAlbum();
    ShowFolder(1);
    // Folders next to the preview folder (CD1 .. CD3 share the parent "Album").
    struct FolderCase {
        uint16_t previewFolder;
        uint32_t dir;
        std::u16string name;
    };
    // With the preview on, neighbours are counted from the preview folder. Directions 0, 1 and 2
    // mean the one before, the folder itself and the one after; a neighbour with another parent
    // gives an empty name, as for folder 4 before CD1.
    V().m_bPreview = 1;
    for (const FolderCase& c : {FolderCase{5, 0, u""}, FolderCase{5, 1, u"CD1"}, FolderCase{5, 2, u"CD2"},
                                FolderCase{6, 0, u"CD1"}, FolderCase{7, 2, u""}, FolderCase{0, 0, u""},
                                FolderCase{0, 1, u"Root"}, FolderCase{8, 2, u""}, FolderCase{8, 1, u"Inner"},
                                FolderCase{5, 3, u""}, FolderCase{511, 1, u""}, FolderCase{0xFFFF, 2, u""}}) {
        SCOPED_TRACE(testing::Message() << c.previewFolder << " dir " << c.dir);
        V().m_wPreviewFolder = c.previewFolder;
        EXPECT_EQ(std::u16string(V().GetNeighbourFolderName(c.dir)), c.name);
    }
    // Files next to the current one, outside the preview (Album's files are 1 to 10).
    V().m_bPreview = 0;
    // The position counts from 0 within the folder's files, and the name gets the number counted
    // from 1 in front: position 9 gives "10.a10.mp3".
    V().m_wCurFolder = 1;
    V().m_wFolderCount = 3;
    struct FileCase {
        uint16_t curFileNo;
        uint32_t dir;
        std::u16string name;
    };
    for (const FileCase& c : {FileCase{0, 0, u""}, FileCase{0, 1, u"1.a01.mp3"}, FileCase{0, 2, u"2.a02.mp3"},
                              FileCase{1, 0, u"1.a01.mp3"}, FileCase{9, 1, u"10.a10.mp3"},
                              FileCase{9, 2, u""}, FileCase{9, 3, u""}, FileCase{8, 3, u""},
                              FileCase{10, 1, u""}, FileCase{0xFFFF, 0, u""}, FileCase{0, 4, u""}}) {
        SCOPED_TRACE(testing::Message() << c.curFileNo << " dir " << c.dir);
        V().m_wCurFileNo = c.curFileNo;
        EXPECT_EQ(std::u16string(V().GetNeighbourFileName(c.dir)), c.name);
    }
    // In the preview the choice follows the name read.
    V().m_bPreview = 1;
    V().m_wPreviewFolder = 1;
    V().m_wPreviewFile = 5;
    EXPECT_EQ(std::u16string(V().GetNeighbourFileName(2)), u"6.a06.mp3");
    // Reading a neighbour also writes the preview file back. Direction 2 reads file 6 and stores 6
    // - 2 + 1 = 5, so the choice stays where it was.
    EXPECT_EQ(V().m_wPreviewFile, 5) << "index 6 less dir 2 and one more";
    V().m_wPreviewFile = 0;
    EXPECT_EQ(std::u16string(V().GetNeighbourFileName(0)), u"") << "below the first file";
    // File 19 is the last one, so the file after it would be number 20, which has no record.
    V().m_wPreviewFile = 19;
    V().m_wPreviewFolder = 8;
    EXPECT_EQ(std::u16string(V().GetNeighbourFileName(2)), u"") << "past the last file of the catalogue";
}

}  // namespace
