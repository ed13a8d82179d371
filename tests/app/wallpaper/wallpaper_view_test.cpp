// The wallpaper view on a device root with test pictures: choosing, drawing into the shared bitmaps,
// the results and where they go.
#include "app/wallpaper/wallpaper_view.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/utf16.h"
#include "platform/uiengine/shared_memory.h"
#include "platform/win/window.h"
#include "tests/support/headless_ui.h"
#include "tests/support/temp_device_root.h"
#include "tools/jpeg_fixtures.h"

namespace {

using platform::uiengine::NamedSharedMemory;
namespace fs = std::filesystem;

// A test fake result sink: keeps each result and the thread it came from.
class FakeResultSink {
public:
    // Called on the thread that delivers the result, hence the lock and the wake-up for a waiting
    // test.
    void operator()(const WallpaperRequest& request, int32_t result) {
        std::lock_guard lock(m_mutex);
        m_results.push_back({request.path, result});
        m_changed.notify_all();
    }
    // Blocks until count results have arrived since the fixture was set up; the count is a running
    // total, not the number of new ones. Returns a copy, so the caller can read it while further
    // results come in.
    std::vector<std::pair<std::u16string, int32_t>> WaitFor(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_results.size() >= count; });
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::u16string, int32_t>> m_results;
};

// Gives each test a device tree with built-in pictures under FlashDisk and a card under SDMMC, and
// a view that reports into m_sink. The pictures are chosen so that both the listing and the
// drawing have something to refuse.
class WallpaperViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = m_root.RootPath();
        fs::create_directories(root + "/FlashDisk/TK58/Wallpaper");
        fs::create_directories(root + "/SDMMC");
        fs::create_directories(root + "/Data/TK58");
        ASSERT_TRUE(tools::WriteFile(root + "/FlashDisk/TK58/Wallpaper/FrontDefault.jpg",
                                     tools::SolidJpeg(64, 48, 0x102030)));
        ASSERT_TRUE(tools::WriteFile(root + "/FlashDisk/TK58/Wallpaper/blue.JPG",
                                     tools::SolidJpeg(200, 100, 0x0000FF)));
        // Not a picture by its extension, so it must not appear in the built-in list.
        ASSERT_TRUE(tools::WriteFile(root + "/FlashDisk/TK58/Wallpaper/notes.txt", tools::NotAJpeg()));
        ASSERT_TRUE(tools::WriteFile(root + "/SDMMC/red.jpg", tools::SolidJpeg(1600, 480, 0xFF0000)));
        // Has a picture's extension but not its content: it is listed, and drawing or importing it
        // fails.
        ASSERT_TRUE(tools::WriteFile(root + "/SDMMC/broken.jpg", tools::NotAJpeg()));
        ASSERT_TRUE(tools::WriteFile(root + "/SDMMC/cut.jpg",
                                     tools::TruncatedJpeg(tools::SolidJpeg(300, 200, 0x00FF00))));
        ASSERT_TRUE(tools::WriteFile(root + "/SDMMC/huge.jpg", tools::JpegClaimingSize(4000, 3000)));
        // Created last, after the folders and pictures are in place.
        m_view = std::make_unique<WallpaperView>(
            [this](const WallpaperRequest& r, int32_t result) { m_sink(r, result); });
    }
    // The view goes while m_sink still exists, because its results reach the sink through the
    // captured this.
    void TearDown() override { m_view.reset(); }

    // Finds a picture by name, since its position depends on the sorting. The card's list is empty
    // until GetImageFilesFromDevice() has run, and a missing name gives -1.
    int32_t DeviceIndex(const std::u16string& name) {
        for (int32_t i = 0; i < m_view->GetWallpaperListItemCount(1); ++i) {
            if (m_view->GetWallpaperListName(1, i) == name) return i;
        }
        return -1;
    }

    test_support::TempDeviceRoot m_root{"wallpaper-root"};
    FakeResultSink m_sink;
    std::unique_ptr<WallpaperView> m_view;
};

// List 0 holds the built-in pictures and the three import slots, which are listed even while they
// have no picture. List 1 is the card, and list 2 is empty here.
TEST_F(WallpaperViewTest, ListsAreJpegFilesSortedIgnoringCaseWithTheImportSlots) {
    ASSERT_EQ(m_view->GetWallpaperListItemCount(0), 5);
    const char16_t* names[] = {u"blue", u"FrontDefault", u"Import Image1", u"Import Image2",
                               u"Import Image3"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m_view->GetWallpaperListName(0, i), names[i]);
    // One past the end gives an empty name.
    EXPECT_EQ(m_view->GetWallpaperListName(0, 5), u"");
    // The card is not read when the view is created, but on the call below, which finds broken,
    // cut, huge and red.
    EXPECT_EQ(m_view->GetWallpaperListItemCount(1), 0);
    EXPECT_EQ(m_view->GetImageFilesFromDevice(), 4);
    EXPECT_EQ(m_view->GetWallpaperListName(1, 0), u"broken");
    EXPECT_EQ(m_view->GetWallpaperListItemCount(2), 0);
    m_view->CloseView();
    EXPECT_EQ(m_view->GetWallpaperListItemCount(1), 0);
}

TEST_F(WallpaperViewTest, DrawResultsByPicture) {
    ASSERT_EQ(m_view->GetImageFilesFromDevice(), 4);
    struct Case {
        const char16_t* name;
        int32_t result;
    };
    const Case cases[] = {{u"red", 1},
                          {u"broken", kWallpaperNotDecoded},
                          {u"cut", kWallpaperNotDecoded},
                          {u"huge", kWallpaperTooLarge}};
    size_t count = 0;
    for (const Case& c : cases) {
        // 0 means that the draw was accepted; how it went arrives later through the sink. Waiting
        // for it before the next request makes back() the result of this case.
        ASSERT_EQ(m_view->DrawWallpaperPreview(7, DeviceIndex(c.name)), 0);
        const auto results = m_sink.WaitFor(++count);
        EXPECT_EQ(results.back().second, c.result) << platform::os::ToUtf8(c.name);
    }
}

TEST_F(WallpaperViewTest, ChosenWallpaperIsFittedIntoItsBlockOnBlack) {
    NamedSharedMemory front;  // the layout's out-draw element holds the block
    // Must stay open for the whole test: the draw puts its pixels into this named block, and the
    // probes below read them from it.
    ASSERT_EQ(front.Open(u"WallpaperFront", 800 * 480 * 4), NamedSharedMemory::Result::Created);
    // An index that is not in the list is refused with -1.
    EXPECT_EQ(m_view->SetCurrentWallpaper(1, -1), -1);
    EXPECT_EQ(m_view->SetCurrentWallpaper(0, 0), 0);  // blue, 200 x 100: unscaled at (300, 190)
    EXPECT_EQ(m_view->Paths().front, u"\\FlashDisk\\TK58\\Wallpaper\\blue.JPG");
    EXPECT_EQ(m_view->CurrentPicture(), m_view->Paths().front);
    // A front wallpaper that was drawn reports 3, where a preview reports 1.
    ASSERT_EQ(m_sink.WaitFor(1).back().second, 3);
    // Pixels are four bytes in the order blue, green, red and one that is ignored here, 800 to a
    // row. Pixel (300, 190) starts at byte (190 * 800 + 300) * 4 = 609200.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = front.Data() + (static_cast<size_t>(y) * 800 + x) * 4;
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    };
    struct Probe {
        int x, y;
        bool inside;
    };
    // The picture covers x 300 to 499 and y 190 to 289. The probes take two opposite corners, the
    // middle, one pixel beyond each side, and the screen's corner.
    const Probe probes[] = {{300, 190, true},  {499, 289, true},  {400, 240, true},  {299, 240, false},
                            {500, 240, false}, {400, 189, false}, {400, 290, false}, {0, 0, false}};
    for (const Probe& p : probes) {
        const uint32_t c = pixel(p.x, p.y);
        if (p.inside) {
            // JPEG is lossy, so the blue is checked with a small tolerance; the surround does not
            // come from the picture and must be exactly black.
            EXPECT_LE(c >> 8, 0x0303u) << p.x << "," << p.y;
            EXPECT_GE(c & 0xFF, 0xF8u) << p.x << "," << p.y;
        } else {
            EXPECT_EQ(c, 0u) << p.x << "," << p.y;
        }
    }
}

TEST_F(WallpaperViewTest, PreviewChoiceAndImport) {
    ASSERT_EQ(m_view->GetImageFilesFromDevice(), 4);
    // A slot without a picture answers at once and queues nothing.
    EXPECT_EQ(m_view->IsImageAlreadyExist(4), 0);
    // 2 is the answer for an empty slot. The same slot is reached here by its own number 4 and
    // below by its position 3 in the built-in list.
    EXPECT_EQ(m_view->DrawWallpaperPreview(4, 0), 2);
    EXPECT_EQ(m_view->DrawWallpaperPreview(6, 3), 2);  // "Import Image2" in the built-in list
    // Imports: a JPEG replaces the slot whole; other files and indexes are refused.
    EXPECT_EQ(m_view->ImportImageFromDevice(4, DeviceIndex(u"broken")), 0);
    // -1 stands for an index outside the card's list, while 0 means that the file or the target
    // was refused.
    EXPECT_EQ(m_view->ImportImageFromDevice(4, 99), -1);
    EXPECT_EQ(m_view->ImportImageFromDevice(6, DeviceIndex(u"red")), 0);
    EXPECT_EQ(m_view->ImportImageFromDevice(4, DeviceIndex(u"red")), 1);
    EXPECT_EQ(m_view->IsImageAlreadyExist(4), 1);
    const std::string imported = m_root.RootPath() + "/Data/TK58/Wallpaper/Import Image2.jpg";
    // Equal sizes, although the source is 1600 x 480: the import keeps the file as it is and does
    // not scale it.
    EXPECT_EQ(fs::file_size(imported), fs::file_size(m_root.RootPath() + "/SDMMC/red.jpg"));
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(imported + ".part"));
    EXPECT_EQ(m_view->DrawWallpaperPreview(4, 0), 0);
    EXPECT_EQ(m_view->CurrentPicture(), WallpaperView::ImportPath(4));
    // The first result to arrive is this draw's, which also shows that the two calls answered with
    // 2 queued nothing.
    EXPECT_EQ(m_sink.WaitFor(1).back().second, 1);
    // An import above the size limit is refused.
    std::vector<uint8_t> big = tools::SolidJpeg(16, 16, 0);
    // The zeros follow a complete JPEG, so the size, one byte above the limit, is what gets it
    // refused. It takes red.jpg's name, which keeps the listed index valid.
    big.resize(kWallpaperImportMaxBytes + 1, 0);
    ASSERT_TRUE(tools::WriteFile(m_root.RootPath() + "/SDMMC/red.jpg", big));
    EXPECT_EQ(m_view->ImportImageFromDevice(3, DeviceIndex(u"red")), 0);
    EXPECT_EQ(m_view->IsImageAlreadyExist(3), 0);
}

// The draw thread only posts its result; the layout hears of it on the main thread.
TEST(WallpaperViewResultTest, DrawThreadPostsToTheMainWindowAndNeverTalksToTheLayout) {
    // The root and its default picture come first, because the interface and the view are both
    // started on them.
    test_support::TempDeviceRoot root{"wallpaper-post"};
    fs::create_directories(root.RootPath() + "/FlashDisk/TK58/Wallpaper");
    ASSERT_TRUE(tools::WriteFile(root.RootPath() + "/FlashDisk/TK58/Wallpaper/FrontDefault.jpg",
                                 tools::SolidJpeg(32, 32, 0x808080)));
    test_support::HeadlessUi ui(root.RootPath(), u"Wallpaper post test");
    ASSERT_TRUE(ui.Ok());
    std::mutex mutex;
    std::vector<std::thread::id> outputThreads;
    // Notes the thread behind each output to the layout, so that one coming from the draw thread
    // would be caught at the end.
    platform::uiengine::UIEngine::Instance().SetOutputSink([&](const std::string&) {
        std::lock_guard lock(mutex);
        outputThreads.push_back(std::this_thread::get_id());
    });
    {
        WallpaperView view;
        // Draws the current front wallpaper without a choice being made, which sets off the
        // message awaited below.
        view.InitializeWallpaper(0);
        platform::win::Message msg;
        bool posted = false;
        // Keeps taking messages on the main thread, pausing 1 ms a round, and gives up after 2000
        // rounds so that a missing message fails the test and does not hang it.
        for (int i = 0; i < 2000 && !posted; ++i) {
            while (platform::win::PeekMessage(&msg)) {
                if (msg.message == kMsgWallpaperDrawn) {
                    // The result travels in wParam; 3 is the value for a drawn front wallpaper.
                    EXPECT_EQ(msg.wParam, 3u);
                    posted = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(posted);
    }
    // The engine outlives this test, and the sink refers to the local mutex and vector, so it has
    // to be removed before they are destroyed.
    platform::uiengine::UIEngine::Instance().SetOutputSink({});
    for (std::thread::id id : outputThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
