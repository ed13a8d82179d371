// The skin cache on files of a device root of its own: a bitmap is decoded once and drawn again
// from memory, and a replaced file, another device root or a removed file is never served stale.
#include "osd/manager/skin_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "osd/manager/draw_control.h"
#include "platform/os/device_path.h"
#include "tests/osd/manager/draw_control_fixture.h"
#include "tests/support/bmp24.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kA[] = u"\\FlashDisk\\TK58\\DDrawResource\\A.bmp";
constexpr char16_t kB[] = u"\\FlashDisk\\TK58\\DDrawResource\\B.bmp";
constexpr char16_t kC[] = u"\\FlashDisk\\TK58\\DDrawResource\\C.bmp";

class SkinCacheTest : public ::testing::Test {
public:  // the cases' changes use the helpers
    void SetUp() override { m_root = NewRoot(); }
    void TearDown() override {
        platform::os::SetDeviceRoot("");
        for (const std::string& r : m_roots) fs::remove_all(r);
    }
    std::string NewRoot() {
        char tmpl[] = "/tmp/tk58-skins-XXXXXX";
        EXPECT_NE(mkdtemp(tmpl), nullptr);
        m_roots.push_back(tmpl);
        fs::create_directories(m_roots.back() + "/FlashDisk/TK58/DDrawResource");
        platform::os::SetDeviceRoot(m_roots.back());
        return m_roots.back();
    }
    std::string HostOf(const char16_t* devicePath) { return *platform::os::ResolveDevicePath(devicePath); }
    void Write(const char16_t* devicePath, uint32_t colour, int width = 8, int height = 4) {
        test_support::WriteSolidBmp(HostOf(devicePath), width, height, colour);
    }
    static uint32_t Colour(const std::shared_ptr<platform::gdi::Bitmap>& b) { return b ? b->Pixel(1, 1) : 0; }

    std::string m_root;
    std::vector<std::string> m_roots;
};

TEST_F(SkinCacheTest, ABitmapIsDecodedOnceAndServedAgainFromMemory) {
    SkinCache cache;
    Write(kA, 0x102030);
    const auto first = cache.Get(1, kA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Colour(first), 0x102030u);
    const auto again = cache.Get(1, kA);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache.Loads(), 1u);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 8u * 4u * 4u);
}

TEST_F(SkinCacheTest, AChangedSkinSetIsLoadedAnew) {
    struct Case {
        const char* what;
        void (*change)(SkinCacheTest&);
        uint32_t colour;  // drawn after the change
    };
    const Case cases[] = {
        {"the file rewritten in place, same size",
         [](SkinCacheTest& t) {
             const std::string host = t.HostOf(kA);
             const auto stamp = fs::last_write_time(host);
             t.Write(kA, 0x445566);
             fs::last_write_time(host, stamp + std::chrono::seconds(1));  // whatever the clock's grain
         },
         0x445566},
        {"the file replaced by another",
         [](SkinCacheTest& t) {
             const std::string host = t.HostOf(kA);
             test_support::WriteSolidBmp(host + ".new", 8, 4, 0x778899);
             fs::rename(host + ".new", host);
         },
         0x778899},
        {"another device root",
         [](SkinCacheTest& t) {
             t.NewRoot();
             t.Write(kA, 0x0A0B0C);
         },
         0x0A0B0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::os::SetDeviceRoot(m_root);
        Write(kA, 0x102030);
        SkinCache cache;
        ASSERT_EQ(Colour(cache.Get(1, kA)), 0x102030u);
        c.change(*this);
        EXPECT_EQ(Colour(cache.Get(1, kA)), c.colour);
        EXPECT_EQ(cache.Loads(), 2u);
        EXPECT_EQ(cache.Count(), 1u);
    }
}

TEST_F(SkinCacheTest, AMissingOrBrokenFileGivesNothingAndKeepsNothing) {
    SkinCache cache;
    EXPECT_EQ(cache.Get(1, kA), nullptr);
    test_support::WriteSolidBmp(HostOf(kB), 8, 4, 0x102030);
    fs::resize_file(HostOf(kB), 20);  // cut inside the header
    EXPECT_EQ(cache.Get(2, kB), nullptr);
    EXPECT_EQ(cache.Count(), 0u);
    // A file that comes later is found; one removed after its draw is gone at once.
    Write(kA, 0x102030);
    EXPECT_EQ(Colour(cache.Get(1, kA)), 0x102030u);
    fs::remove(HostOf(kA));
    EXPECT_EQ(cache.Get(1, kA), nullptr);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

TEST_F(SkinCacheTest, AFullBudgetDropsTheLeastRecentlyDrawn) {
    constexpr size_t kOne = 8 * 4 * 4;
    SkinCache cache(2 * kOne);
    Write(kA, 0x0000A0);
    Write(kB, 0x0000B0);
    Write(kC, 0x0000C0);
    cache.Get(1, kA);
    cache.Get(2, kB);
    cache.Get(1, kA);  // A drawn last: B is the oldest now
    cache.Get(3, kC);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Bytes(), 2 * kOne);
    EXPECT_EQ(cache.Loads(), 3u);
    cache.Get(1, kA);
    EXPECT_EQ(cache.Loads(), 3u) << "A stayed";
    EXPECT_EQ(Colour(cache.Get(2, kB)), 0x0000B0u);
    EXPECT_EQ(cache.Loads(), 4u) << "B was dropped";
    // A bitmap larger than the whole budget is drawn but never kept.
    Write(kC, 0x0000C1, 16, 16);
    EXPECT_EQ(Colour(cache.Get(3, kC)), 0x0000C1u);
    EXPECT_LE(cache.Bytes(), 2 * kOne);
}

// The manager's bitmap drawing goes through the cache: the second draw reads no file, and a skin
// replaced on the card is what the next draw shows.
class DrawControlSkinCacheTest : public DrawControlTest {};

TEST_F(DrawControlSkinCacheTest, DrawBitmapByIdDecodesOnceAndFollowsAReplacedFile) {
    const std::string host = m_dir + "/FlashDisk/TK58/DDrawResource/Hide_N.bmp";
    test_support::WriteSolidBmp(host, 20, 10, 0x123456);
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.DrawBitmapById(1012, 5, 5, -1, -1, 0), 1);
    ASSERT_EQ(osd.DrawBitmapById(1012, 40, 5, -1, -1, 0), 1);
    EXPECT_EQ(osd.Skins().Loads(), 1u);
    EXPECT_EQ(osd.DrawingSurface()->View().Get(45, 8) & 0xFFFFFF, 0x123456u);
    const auto stamp = fs::last_write_time(host);
    test_support::WriteSolidBmp(host, 20, 10, 0x654321);
    fs::last_write_time(host, stamp + std::chrono::seconds(1));
    ASSERT_EQ(osd.DrawBitmapById(1012, 40, 5, -1, -1, 0), 1);
    EXPECT_EQ(osd.DrawingSurface()->View().Get(45, 8) & 0xFFFFFF, 0x654321u);
    EXPECT_EQ(osd.Skins().Loads(), 2u);
    fs::remove(host);
    EXPECT_EQ(osd.DrawBitmapById(1012, 40, 5, -1, -1, 0), 0) << "a removed skin draws nothing";
}

}  // namespace
