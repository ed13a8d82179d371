/*
 * Drives the simulated DirectDraw through its public calls and checks results in pixels, error
 * codes and byte counts. The driver controls and the primary surface are shared by the whole
 * process, so the fixture puts both into a known state before and after each test. Tests create
 * surfaces through the fixture's helpers, then flip, lose, lock or overlay them. The largest test
 * sends a video pattern through a port into an overlay, lays a keyed OSD over it, composes the
 * screen and compares the PNG with the expected colours.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ddraw/compositor.h"
#include "platform/ddraw/direct_draw.h"
#include "platform/ddraw/display_driver.h"
#include "platform/ddraw/surface.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/png_writer.h"
#include "tests/platform/pillow_reader.h"

namespace dd = platform::ddraw;

namespace {

class DDrawTest : public ::testing::Test {
protected:
    // The primary gets a colour that no overlay here uses, so a composed pixel of 0x123456 can
    // only be the uncovered primary. The controls are reset first because an earlier test may have
    // left failures switched on.
    void SetUp() override {
        dd::DisplayDriver::Instance().ResetControls();
        dd::PrimarySurface().Fill(0x123456);
        ASSERT_EQ(dd::DirectDrawCreate(nullptr, &m_dd), dd::kDdOk);
    }
    void TearDown() override {
        dd::DisplayDriver::Instance().ResetControls();
        dd::PrimarySurface().Fill(0u);
    }
    // A back buffer count above 0 makes an overlay chain, and 0 makes a plain offscreen surface. A
    // failed create is reported here but does not stop the test, so the caller may be handed a
    // null pointer.
    std::shared_ptr<dd::DDrawSurface> Make(uint32_t caps, int w, int h, dd::PixelFormat f, uint32_t backs) {
        dd::SurfaceDesc d;
        d.flags = backs ? dd::kDescOverlay : dd::kDescOffscreen;
        d.caps = caps;
        d.width = w;
        d.height = h;
        d.backBufferCount = backs;
        d.format = f;
        std::shared_ptr<dd::DDrawSurface> s;
        EXPECT_EQ(m_dd->CreateSurface(d, &s), dd::kDdOk);
        return s;
    }
    std::shared_ptr<dd::DDrawSurface> Primary() {
        dd::SurfaceDesc d;
        d.flags = dd::kDescCaps;
        d.caps = dd::kCapsPrimarySurface;
        std::shared_ptr<dd::DDrawSurface> s;
        EXPECT_EQ(m_dd->CreateSurface(d, &s), dd::kDdOk);
        return s;
    }
    // Returning false ends the enumeration at the first attached surface, which is the next one to
    // be shown. The result is null when nothing is attached.
    static std::shared_ptr<dd::DDrawSurface> Back(const dd::DDrawSurface& front) {
        std::shared_ptr<dd::DDrawSurface> back;
        front.EnumAttachedSurfaces([&](const auto& s) {
            back = s;
            return false;
        });
        return back;
    }
    std::shared_ptr<dd::DirectDraw> m_dd;
};

TEST_F(DDrawTest, FlipSwapsFrontAndBackAndRotatesTwoBackBuffers) {
    auto osd = Make(dd::kCapsOsdOverlay, 4, 2, dd::PixelFormat::Xrgb8888, 1);
    auto back = Back(*osd);
    ASSERT_TRUE(back);
    // Only the back buffer is written, so after the flip the colour must be in front and the 0 of
    // the untouched front must be behind. The surface objects keep their places in the chain while
    // the pixels move between them.
    back->View().Set(0, 0, 0xABCDEF);
    ASSERT_EQ(osd->Flip(nullptr, dd::kFlipWait), dd::kDdOk);
    EXPECT_EQ(osd->View().Get(0, 0), 0xABCDEFu);
    EXPECT_EQ(back->View().Get(0, 0), 0u);

    auto video = Make(dd::kCapsVideoOverlay, 4, 2, dd::PixelFormat::Rgb565, 2);
    std::vector<std::shared_ptr<dd::DDrawSurface>> backs;
    video->EnumAttachedSurfaces([&](const auto& s) {
        backs.push_back(s);
        return true;
    });
    ASSERT_EQ(backs.size(), 2u);
    // With two back buffers the contents move up one place: red goes from backs[0] to the front,
    // green from backs[1] to backs[0], and the old front's 0 goes to backs[1].
    backs[0]->View().Set(0, 0, 0xFF0000);
    backs[1]->View().Set(0, 0, 0x00FF00);
    ASSERT_EQ(video->Flip(nullptr, dd::kFlipWait), dd::kDdOk);
    EXPECT_EQ(video->View().Get(0, 0), 0xFF0000u);
    EXPECT_EQ(backs[0]->View().Get(0, 0), 0x00FF00u);
    EXPECT_EQ(backs[1]->View().Get(0, 0), 0u);
}

TEST_F(DDrawTest, ALostChainFailsUntilRestoredAsOftenAsItWasLost) {
    auto osd = Make(dd::kCapsOsdOverlay, 8, 8, dd::PixelFormat::Xrgb8888, 1);
    auto draw = Make(0, 8, 8, dd::PixelFormat::Xrgb8888, 0);
    auto back = Back(*osd);
    // Losing the front loses the whole chain, so the blit into its back buffer fails too. Lose(3)
    // needs three restores, each of which reports success even while the chain stays lost.
    osd->Lose(3);
    int failures = 0;
    const dd::BltFx fx;
    // The limit of 100 ends the loop should the surface never come back. Here it blits, fails and
    // restores three times, and the fourth blit succeeds.
    while (back->Blt(nullptr, draw.get(), nullptr, dd::kBltRop | dd::kBltWaitNotBusy, &fx) ==
               dd::kDdErrSurfaceLost &&
           failures < 100) {
        ++failures;
        ASSERT_EQ(osd->Restore(), dd::kDdOk);
    }
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(back->Blt(nullptr, draw.get(), nullptr, dd::kBltRop | dd::kBltWaitNotBusy, &fx), dd::kDdOk);
    EXPECT_EQ(osd->Flip(nullptr, dd::kFlipWait), dd::kDdOk);

    // A loss count this high outlasts any realistic number of retries: after fifty restores, Flip
    // and GetDC still report a lost surface.
    osd->Lose(UINT32_MAX);
    for (int i = 0; i < 50; ++i) osd->Restore();
    EXPECT_EQ(osd->Flip(nullptr, dd::kFlipWait), dd::kDdErrSurfaceLost);
    platform::gdi::DeviceContext* dc = nullptr;
    EXPECT_EQ(back->GetDC(&dc), dd::kDdErrSurfaceLost);
}

TEST_F(DDrawTest, TestControlsRefuseWhatTheDriverCannotDo) {
    dd::DriverControls c;
    c.overlayCapability = false;
    c.alignment = 16;
    c.screenWidth = 640;
    dd::DisplayDriver::Instance().SetControls(c);
    dd::DriverCaps caps;
    ASSERT_EQ(m_dd->GetCaps(&caps), dd::kDdOk);
    EXPECT_EQ(caps.Caps() & dd::kDriverCapsOverlay, 0u);
    EXPECT_EQ(caps.Alignment(), 16u);
    EXPECT_EQ(dd::GetSystemMetrics(dd::SM_CXSCREEN), 640);
    dd::SurfaceDesc d{dd::kDescOverlay, dd::kCapsOsdOverlay, 800, 480, 1, dd::PixelFormat::Xrgb8888};
    std::shared_ptr<dd::DDrawSurface> s;
    EXPECT_EQ(m_dd->CreateSurface(d, &s), dd::kDdErrNoOverlayHw);
    EXPECT_FALSE(s);

    // Starting again from default controls brings the overlay capability back, which the OSD below
    // needs. The create failure is limited to offscreen surfaces, so the overlay is still made and
    // only its GetDC fails.
    c = {};
    c.failGetDc = true;
    c.failCreate = dd::kFailOffscreen;
    dd::DisplayDriver::Instance().SetControls(c);
    d = {dd::kDescOffscreen, 0, 10, 10, 0, dd::PixelFormat::Xrgb8888};
    EXPECT_NE(m_dd->CreateSurface(d, &s), dd::kDdOk);
    auto osd = Make(dd::kCapsOsdOverlay, 8, 8, dd::PixelFormat::Xrgb8888, 1);
    platform::gdi::DeviceContext* dc = nullptr;
    EXPECT_EQ(osd->GetDC(&dc), dd::kDdErrCantCreateDc);
    EXPECT_EQ(dc, nullptr);
}

TEST_F(DDrawTest, OneDeviceContextAtATime) {
    auto draw = Make(0, 8, 8, dd::PixelFormat::Xrgb8888, 0);
    platform::gdi::DeviceContext* dc = nullptr;
    ASSERT_EQ(draw->GetDC(&dc), dd::kDdOk);
    platform::gdi::DeviceContext* second = nullptr;
    EXPECT_EQ(draw->GetDC(&second), dd::kDdErrDcAlreadyCreated);
    // Only the context that was handed out can be released. The refused release leaves it held, so
    // the release of dc on the next line still succeeds and frees the surface for another GetDC.
    EXPECT_EQ(draw->ReleaseDC(second), dd::kDdErrInvalidParams);
    EXPECT_EQ(draw->ReleaseDC(dc), dd::kDdOk);
    EXPECT_EQ(draw->GetDC(&second), dd::kDdOk);
    EXPECT_EQ(draw->ReleaseDC(second), dd::kDdOk);
}

TEST_F(DDrawTest, SurfaceBytesCountEveryBuffer) {
    // Other surfaces may already be counted, so the test compares differences from this starting
    // value.
    const size_t before = dd::DisplayDriver::Instance().SurfaceBytes();
    {
        auto osd = Make(dd::kCapsOsdOverlay, 800, 480, dd::PixelFormat::Xrgb8888, 1);
        auto video = Make(dd::kCapsVideoOverlay, 800, 480, dd::PixelFormat::Rgb565, 2);
        // The OSD has 2 buffers of 800 x 480 x 4 bytes, 3072000 in all, and the video has 3
        // buffers of 800 x 480 x 2 bytes, 2304000 in all. The inner scope drops both chains, and
        // the count must return to its start.
        EXPECT_EQ(dd::DisplayDriver::Instance().SurfaceBytes() - before, 3072000u + 2304000u);
    }
    EXPECT_EQ(dd::DisplayDriver::Instance().SurfaceBytes(), before);
}

// The composed screen written as PNG and read back by Pillow: the primary, the video pattern through
// every key pixel of the OSD, the OSD's own pixels elsewhere, and 565 magenta widened to the key.
TEST_F(DDrawTest, ComposedScreenShowsVideoThroughTheKeyAsPillowReadsIt) {
    auto primary = Primary();
    auto video = Make(dd::kCapsVideoOverlay, 800, 480, dd::PixelFormat::Rgb565, 2);
    auto osd = Make(dd::kCapsOsdOverlay, 800, 480, dd::PixelFormat::Xrgb8888, 1);
    // The OSD: key everywhere but a block at (100, 100)-(200, 150); one pixel holds 565 magenta widened.
    const dd::PixelView o = osd->View();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            o.Set(x, y, (x >= 100 && x < 200 && y >= 100 && y < 150) ? 0x336699u : dd::Widen565(0xF81F));

    std::shared_ptr<dd::VideoPortContainer> container;
    ASSERT_EQ(m_dd->QueryVideoPortContainer(&container), dd::kDdOk);
    dd::VideoPortDesc desc;
    desc.fieldWidth = 800;
    desc.fieldHeight = 480;
    desc.connect.type = dd::DDVPTYPE_E_HREFH_VREFH;
    std::shared_ptr<dd::VideoPort> port;
    ASSERT_EQ(container->CreateVideoPort(dd::kVideoPortCreateVideoOnly, desc, &port), dd::kDdOk);
    ASSERT_EQ(port->SetTargetSurface(video, dd::kVideoPortTargetVideo), dd::kDdOk);
    dd::VideoPortInfo info;
    info.prescaleWidth = 800;
    info.prescaleHeight = 480;
    ASSERT_EQ(port->StartVideo(info), dd::kDdOk);
    // Input 3 selects the picture that VideoPattern(3, ...) predicts below.
    dd::DisplayDriver::Instance().SetVideoInput(3);

    dd::OverlayFx fx;
    // The low and high key are equal, so exactly one colour is transparent. Widen565(0xF81F) must
    // give 0xFF00FF for the OSD's filling to match it.
    fx.srcKey = {0xFF00FF, 0xFF00FF};
    const dd::Rect all{0, 0, 800, 480};
    ASSERT_EQ(video->UpdateOverlay(&all, primary.get(), &all, dd::kOverlayShow, nullptr), dd::kDdOk);
    ASSERT_EQ(
        osd->UpdateOverlay(&all, primary.get(), &all, dd::kOverlayShow | dd::kOverlayKeySrcOverride, &fx),
        dd::kDdOk);

    dd::ComposedFrame frame;
    dd::ComposeScreen(frame);
    const std::string path = ::testing::TempDir() + "ddraw_compose.png";
    ASSERT_TRUE(platform::gdi::WritePng(path, frame.width, frame.height, frame.pixels));
    // A finished write must leave no temporary file beside the picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const PillowPicture pic = ReadWithPillow(path);
    ASSERT_EQ(pic.width, 800);
    ASSERT_EQ(pic.height, 480);
    // The four corners and the centre, then two points that touch the block from outside: row 99
    // is just above its first row, 100, and column 99 is just left of its first column.
    const struct {
        int x, y;
    } points[] = {{0, 0}, {799, 0}, {0, 479}, {799, 479}, {400, 240}, {150, 99}, {99, 120}};
    for (const auto& p : points)
        EXPECT_EQ(pic.At(p.x, p.y), dd::VideoPattern(3, p.x, p.y, 800, 480)) << p.x << "," << p.y;
    EXPECT_EQ(pic.At(150, 120), 0x336699u);
    // If inputs 3 and 4 gave the same colour, the comparisons above could not tell which input was
    // shown.
    EXPECT_NE(dd::VideoPattern(3, 0, 0, 800, 480), dd::VideoPattern(4, 0, 0, 800, 480));

    // Hidden overlays: the primary alone.
    ASSERT_EQ(osd->UpdateOverlay(nullptr, primary.get(), nullptr, dd::kOverlayHide, nullptr), dd::kDdOk);
    ASSERT_EQ(video->UpdateOverlay(nullptr, primary.get(), nullptr, dd::kOverlayHide, nullptr), dd::kDdOk);
    dd::ComposeScreen(frame);
    for (const auto& p : points) EXPECT_EQ(frame.pixels[p.y * 800 + p.x], 0x123456u);
    std::filesystem::remove(path);
}

TEST_F(DDrawTest, PngIntoAMissingFolderFailsAndLeavesNothing) {
    const std::vector<uint32_t> pixels(4, 0);
    const std::string path = ::testing::TempDir() + "no_such_folder_xyz/s.png";
    EXPECT_FALSE(platform::gdi::WritePng(path, 2, 2, pixels));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

}  // namespace
