/*
 * Checks the manager's life cycle, its two overlays and the way it answers driver failures. A test
 * sets driver controls, lets Osd() make the manager, calls it, and then reads its state, its
 * surfaces or the composed screen through ScreenAt. Controls that shape the creation, such as
 * screen size or overlay support, must be set before the first Osd() call; failures such as a
 * refused update can be switched on later. Waiting is measured on the fake clock, so the times are
 * exact.
 */
#include "platform/ddraw/compositor.h"
#include "tests/osd/manager/draw_control_fixture.h"

namespace dd = platform::ddraw;

namespace {

// Reads the current controls, lets the function change some and writes them back, so settings made
// earlier stay. The parameter is a plain function pointer, so a lambda passed here cannot capture
// anything.
void Controls(void (*change)(dd::DriverControls&)) {
    dd::DriverControls c = dd::DisplayDriver::Instance().Controls();
    change(c);
    dd::DisplayDriver::Instance().SetControls(c);
}

// Composes a whole new frame at each call, so the result reflects the state at that moment and no
// earlier picture.
uint32_t ScreenAt(int x, int y) {
    dd::ComposedFrame frame;
    dd::ComposeScreen(frame);
    return frame.pixels[static_cast<size_t>(y) * frame.width + x];
}

TEST_F(DrawControlTest, StartsWithItsStartValuesSurfacesAndOneInstance) {
    // Measured before the manager exists, so the later differences count only what the manager
    // allocates.
    const size_t before = dd::DisplayDriver::Instance().SurfaceBytes();
    CDDrawControl& osd = Osd();
    EXPECT_EQ(CDDrawControl::GetInstance(), &osd);
    EXPECT_EQ(osd.GetOsdMode(), 0);
    EXPECT_EQ(osd.m_dwTouchState, 2u);
    EXPECT_EQ(osd.m_byCarouselCache[0], 255);
    EXPECT_EQ(osd.m_byCarouselCache[2], 255);
    EXPECT_EQ(osd.m_byStickyPlayStatus, 255);
    EXPECT_EQ(osd.m_byPhotoBarPressed, 255);
    EXPECT_EQ(osd.m_byPhotoBarPage, 1);
    EXPECT_EQ(osd.m_nBacklight, 10);
    EXPECT_EQ(osd.m_nColour, 10);
    EXPECT_EQ(osd.m_byPictureRow, 1);
    EXPECT_EQ(osd.m_byPicturePrevRow, 1);
    EXPECT_EQ(osd.m_byInfoStripCountdown, 30);
    EXPECT_EQ(osd.m_wHoldCounter, 1);
    EXPECT_EQ(osd.m_dwOverlayParam, 2u);
    EXPECT_EQ(osd.m_dwPortKind, 3u);
    EXPECT_EQ(osd.m_nFieldWidth, 800);
    EXPECT_EQ(osd.m_nFieldHeight, 480);
    EXPECT_EQ(osd.VideoWidth(), 800);
    EXPECT_EQ(osd.VideoHeight(), 480);
    EXPECT_TRUE(osd.HasOsdOverlay() && osd.BackBuffer() && osd.DrawingSurface() && osd.HasVideoOverlay());
    for (unsigned i = 0; i < kOsdFontCount; ++i) EXPECT_NE(osd.OsdFont(i), nullptr) << i;
    EXPECT_FALSE(osd.IsOverlayShown());
    EXPECT_FALSE(osd.IsVideoOverlayShown());
    // Primary 1,536,000; OSD overlay and back 3,072,000; drawing 1,536,000; video and two back 2,304,000.
    EXPECT_EQ(dd::DisplayDriver::Instance().SurfaceBytes() - before, 8448000u);

    // After the destruction the next call makes a new manager with new surfaces.
    dd::DDrawSurface* oldOverlay = osd.OsdOverlay();
    // The destructor has to clear the instance pointer and give back all surface memory. The
    // reference osd must not be used from here on.
    delete &osd;
    EXPECT_EQ(CDDrawControl::PeekInstance(), nullptr);
    EXPECT_EQ(dd::DisplayDriver::Instance().SurfaceBytes(), before);
    CDDrawControl& again = Osd();
    EXPECT_TRUE(again.HasOsdOverlay());
    EXPECT_EQ(dd::DisplayDriver::Instance().SurfaceBytes() - before, 8448000u);
    (void)oldOverlay;
}

TEST_F(DrawControlTest, GeometryFollowsTheScreenSize) {
    // The size has to be set before Osd(), because the manager takes its geometry when it is made.
    Controls([](dd::DriverControls& c) {
        c.screenWidth = 640;
        c.screenHeight = 400;
    });
    CDDrawControl& osd = Osd();
    EXPECT_EQ(osd.m_nScreenWidth, 640);
    EXPECT_EQ(osd.VideoWidth(), 640);
    EXPECT_EQ(osd.VideoHeight(), 400);
    EXPECT_EQ(osd.VideoOverlay()->Width(), 640);
}

TEST_F(DrawControlTest, WithoutOverlaySupportNothingDrawsAndNothingCrashes) {
    Controls([](dd::DriverControls& c) { c.overlayCapability = false; });
    // The manager is still made, but without DirectDraw and surfaces, so each call below has to
    // check for a missing surface itself and report 0.
    CDDrawControl& osd = Osd();
    EXPECT_FALSE(osd.HasDirectDraw());
    EXPECT_FALSE(osd.HasOsdOverlay());
    EXPECT_EQ(osd.ShowOverlay(1), 0);
    EXPECT_EQ(osd.ClearSurface(0), 0);
    EXPECT_EQ(osd.Present(0), 0);
    EXPECT_EQ(osd.ShowVideoOverlay(1), 0);
    EXPECT_EQ(osd.DrawBitmapById(1011, 0, 0, -1, -1, 0), 0);
    osd.DrawTextById(3001, 0, 0, 100, 30, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(osd.ReleaseVideoOverlay(0), 0);
}

TEST_F(DrawControlTest, ShowingAShownOverlayShowsAgainAndHidingAHiddenOneFails) {
    CDDrawControl& osd = Osd();
    EXPECT_EQ(osd.ShowOverlay(0), 0);  // hidden already: FALSE, nothing changes
    EXPECT_FALSE(osd.IsOverlayShown());
    EXPECT_FALSE(osd.OsdOverlay()->OverlayShown());
    EXPECT_EQ(osd.ShowOverlay(1), 1);
    EXPECT_EQ(osd.ShowOverlay(1), 1);
    EXPECT_TRUE(osd.IsOverlayShown());
    EXPECT_TRUE(osd.OsdOverlay()->HasSourceKey());
    EXPECT_EQ(osd.OsdOverlay()->SourceKey().low, kColorKey);
    // Stands for a touch in progress. Hiding must end it and put the hold counter back to its
    // start value 1, so that the next show does not begin with a pen held down.
    osd.m_byTouchActive = 1;
    osd.m_byPenHeld = 1;
    osd.m_wHoldCounter = 7;
    EXPECT_EQ(osd.ShowOverlay(0), 1);
    EXPECT_FALSE(osd.IsOverlayShown());
    EXPECT_EQ(osd.m_byTouchActive, 0);
    EXPECT_EQ(osd.m_byPenHeld, 0);
    EXPECT_EQ(osd.m_wHoldCounter, 1);
}

TEST_F(DrawControlTest, AFailedShowLeavesTheOverlayHidden) {
    CDDrawControl& osd = Osd();
    Controls([](dd::DriverControls& c) { c.failUpdateOverlay = true; });
    EXPECT_EQ(osd.ShowOverlay(1), 0);
    EXPECT_FALSE(osd.IsOverlayShown());
    // The failed show must not have marked the overlay as shown; if it had, this hide would find
    // something to do.
    EXPECT_EQ(osd.ShowOverlay(0), 0);
}

TEST_F(DrawControlTest, PresentCopiesTheDrawingSurfaceOrOnlyFlips) {
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.ClearSurface(0), 1);
    osd.DrawingSurface()->View().Set(10, 10, 0x112233);
    ASSERT_EQ(osd.ShowOverlay(1), 1);
    const uint32_t t0 = m_clock->TickCount();
    ASSERT_EQ(osd.Present(0), 1);
    EXPECT_EQ(m_clock->TickCount() - t0, 2u);  // the driver's 2 ms before the copy
    EXPECT_EQ(ScreenAt(10, 10), 0x112233u);
    // The fixture filled the primary surface with 0, so a key-coloured overlay pixel reads as 0 on
    // the screen.
    EXPECT_EQ(ScreenAt(11, 10), 0u);  // key: the primary shows

    // Drawn straight into the back buffer, shown by a flip alone.
    ASSERT_EQ(osd.ClearSurface(1), 1);
    osd.BackBuffer()->View().Set(20, 20, 0x445566);
    ASSERT_EQ(osd.Present(1), 1);
    EXPECT_EQ(ScreenAt(20, 20), 0x445566u);
    // The pixel from the first part is gone: Present(1) flips without copying, and the back buffer
    // was cleared to the key before (20, 20) was set.
    EXPECT_EQ(ScreenAt(10, 10), 0u);
}

TEST_F(DrawControlTest, ALostSurfaceIsRestoredAndAForeverLostOneGivesUp) {
    CDDrawControl& osd = Osd();
    // Each failed try costs 2 ms on top of the 2 ms before the copy. A surface lost three times
    // takes 2 + 3 * 2 = 8 ms and succeeds; one lost for good ends after kRestoreTries tries with
    // 0. The times are compared exactly.
    struct Case {
        uint32_t lost;
        BOOL result;
        uint32_t sleptAtLeast;
    } cases[] = {{3, 1, 2 + 3 * 2}, {UINT32_MAX, 0, 2 + kRestoreTries * 2}};
    for (const Case& c : cases) {
        osd.OsdOverlay()->Lose(c.lost);
        const uint32_t t0 = m_clock->TickCount();
        EXPECT_EQ(osd.Present(0), c.result) << c.lost;
        EXPECT_EQ(m_clock->TickCount() - t0, c.sleptAtLeast) << c.lost;
        // Ends the loss, so the next case starts with a usable surface.
        osd.OsdOverlay()->Lose(0);
    }
    // Lost at the flip only (flipOnly): restored and flipped again, no waits.
    osd.OsdOverlay()->Lose(2);
    const uint32_t t0 = m_clock->TickCount();
    EXPECT_EQ(osd.Present(1), 1);
    EXPECT_EQ(m_clock->TickCount(), t0);
}

TEST_F(DrawControlTest, ClearSurfaceFillsTheKeyAndEndsTheStrip) {
    CDDrawControl& osd = Osd();
    osd.DrawingSurface()->View().Set(5, 5, 0x123456);
    osd.m_dwStripShown = 1;
    osd.m_byStripKind = 1;
    {
        // The lock covers only the flag change and is released at the closing brace, before
        // ClearSurface runs.
        platform::os::LockGuard guard(RootProtocol()->m_csLock);
        RootProtocol()->SetMpuStatusFlag(1, true);
    }
    // Read after the flag is set, so a difference later can come only from ClearSurface.
    const uint32_t statusBefore = RootProtocol()->m_SysSettings.dwMpuStatus;
    ASSERT_EQ(osd.ClearSurface(0), 1);
    EXPECT_EQ(osd.DrawingSurface()->View().Get(5, 5), kColorKey);
    EXPECT_EQ(osd.DrawingSurface()->View().Get(799, 479), kColorKey);
    EXPECT_EQ(osd.m_dwStripShown, 0u);
    EXPECT_NE(RootProtocol()->m_SysSettings.dwMpuStatus, statusBefore);

    Controls([](dd::DriverControls& c) { c.failGetDc = true; });
    EXPECT_EQ(osd.ClearSurface(0), 0);
    EXPECT_EQ(osd.ClearSurface(1), 0);
}

TEST_F(DrawControlTest, VideoOverlayShowsThePortsPictureAndWorksWithoutAPort) {
    struct Case {
        bool hrefVref;
        bool port;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        delete CDDrawControl::PeekInstance();
        // The unary plus turns each lambda into a function pointer. The two lambdas have different
        // types, and this gives both arms of the conditional one common type.
        Controls(c.hrefVref ? +[](dd::DriverControls& d) { d.hrefVref = true; }
                            : +[](dd::DriverControls& d) { d.hrefVref = false; });
        dd::DisplayDriver::Instance().SetVideoInput(2);
        CDDrawControl& osd = Osd();
        EXPECT_EQ(osd.ShowVideoOverlay(1), 1);
        EXPECT_EQ(osd.ShowVideoOverlay(1), 0);  // no change: refused
        EXPECT_TRUE(osd.IsVideoOverlayShown());
        EXPECT_EQ(osd.HasVideoPort(), c.port);
        // The pointer is null in the second case, so the port's settings are checked only where a
        // port exists.
        if (const dd::VideoPort* port = osd.VideoPortObject()) {
            // The port as it was set up: field, timing, connection, colours and start.
            EXPECT_TRUE(port->Running());
            EXPECT_EQ(port->Desc().fieldWidth, 800u);
            EXPECT_EQ(port->Desc().fieldHeight, 480u);
            EXPECT_EQ(port->Desc().microsecondsPerField, 16000u);
            // 23,040,000 is 800 * 480 * 60.
            EXPECT_EQ(port->Desc().pixelsPerSecond, 23040000u);
            EXPECT_EQ(port->Desc().connect.type, dd::DDVPTYPE_E_HREFH_VREFH);
            EXPECT_EQ(port->Colors().brightness, 5000);
            EXPECT_EQ(port->Colors().contrast, 10000);
            EXPECT_EQ(port->Colors().hue, 0);
            EXPECT_EQ(port->Colors().saturation, 10000);
            EXPECT_EQ(port->Colors().flags, dd::ColorControls{}.flags);
            EXPECT_EQ(port->Info().flags, 0x44u);
            EXPECT_EQ(port->Info().crop, (dd::Rect{0, 0, 800, 480}));
            EXPECT_EQ(port->Info().prescaleWidth, 800u);
            EXPECT_EQ(port->Info().prescaleHeight, 480u);
            EXPECT_EQ(port->Info().vbiHeight, 1u);
            EXPECT_TRUE(port->Info().input.IsRgb565());
        }
        // Without a port no picture arrives, yet the overlay still counts as shown; the screen
        // reads 0 there.
        const uint32_t expected = c.port ? dd::VideoPattern(2, 5, 5, 800, 480) : 0u;
        EXPECT_EQ(ScreenAt(5, 5), expected);
        // The OSD still works over it.
        ASSERT_EQ(osd.ClearSurface(0), 1);
        osd.DrawingSurface()->View().Set(5, 5, 0xABCDEF);
        ASSERT_EQ(osd.Present(0), 1);
        ASSERT_EQ(osd.ShowOverlay(1), 1);
        EXPECT_EQ(ScreenAt(5, 5), 0xABCDEFu);
        // The neighbouring pixel still has the key colour, so the video overlay, or 0 without a
        // port, shows through the OSD.
        EXPECT_EQ(ScreenAt(6, 5), expected);
        osd.VideoOverlayOff();
        EXPECT_FALSE(osd.IsVideoOverlayShown());
        EXPECT_FALSE(osd.HasVideoPort());
    }
}

TEST_F(DrawControlTest, TheVideoWidthFollowsTheAlignmentWithinTheOverlay) {
    struct Case {
        uint32_t alignment;
        int screenWidth;
        int32_t width;
    } cases[] = {
        {0, 800, 800},   {16, 800, 800},  {48, 800, 768},
        {7, 500, 497},   {48, 1000, 768},  // rounding up would pass the overlay's 800
        {900, 800, 800},                   // one step larger than the screen: never 0
    };
    for (const Case& c : cases) {
        delete CDDrawControl::PeekInstance();
        // Starts from default controls in each round, so an alignment or width from the case
        // before cannot carry over. They are set before Osd() makes the manager.
        dd::DriverControls d;
        d.alignment = c.alignment;
        d.screenWidth = c.screenWidth;
        dd::DisplayDriver::Instance().SetControls(d);
        CDDrawControl& osd = Osd();
        osd.VideoOverlayOn(0, 0, 7);
        EXPECT_EQ(osd.m_dwOverlayParam, 7u);
        // The width is first limited to the overlay's 800 and then rounded down to a multiple of
        // the alignment. With 48, 800 becomes 16 * 48 = 768, and a screen of 1000 gives the same;
        // with 7, 500 becomes 71 * 7 = 497. An alignment of 900 would round down to 0, so the
        // width stays 800.
        EXPECT_EQ(osd.VideoWidth(), c.width) << c.alignment << " " << c.screenWidth;
        EXPECT_GT(osd.VideoWidth(), 0);
        EXPECT_LE(osd.VideoWidth(), osd.VideoOverlay()->Width());
    }
}

TEST_F(DrawControlTest, ReleasingTheVideoOverlayAndAskingAgainGivesANewHiddenOne) {
    CDDrawControl& osd = Osd();
    ASSERT_EQ(osd.ShowVideoOverlay(1), 1);
    // The argument 1 gives the overlay up, together with its port and its shown state; 0 asks for
    // one and makes it if there is none.
    EXPECT_EQ(osd.ReleaseVideoOverlay(1), 1);
    EXPECT_FALSE(osd.HasVideoOverlay());
    EXPECT_FALSE(osd.IsVideoOverlayShown());
    EXPECT_FALSE(osd.HasVideoPort());
    EXPECT_EQ(osd.ReleaseVideoOverlay(0), 1);
    ASSERT_TRUE(osd.HasVideoOverlay());
    EXPECT_FALSE(osd.IsVideoOverlayShown());
    EXPECT_FALSE(osd.VideoOverlay()->OverlayShown());
    EXPECT_EQ(osd.ReleaseVideoOverlay(0), 1);  // exists: kept
    // Set while an overlay exists: giving it up still works, and only the request for a new one
    // fails.
    Controls([](dd::DriverControls& c) { c.failCreate = dd::kFailVideoOverlay; });
    EXPECT_EQ(osd.ReleaseVideoOverlay(1), 1);
    EXPECT_EQ(osd.ReleaseVideoOverlay(0), 0);
}

}  // namespace
