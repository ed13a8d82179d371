#pragma once
// Fixture of the bars over the decoder's video: the overlay's touch fixture with the program's own
// pages and hooks, the strips and panels recorded, and a recording disc view in the disc slot.
#include "osd/manager/osd_page_hooks.h"
#include "platform/board/video_processor.h"
#include "protocol/mpeg/mpeg.h"
#include "tests/osd/bars/fake_recording_mpeg_view.h"
#include "tests/osd/manager/osd_touch_fixture.h"

namespace osd_test {

class VideoBarTest : public OsdTouchTest {
protected:
    void SetUp() override {
        OsdTouchTest::SetUp();
        m_ui.reset();
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::Disc) return std::make_unique<FakeRecordingMpegView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        ASSERT_NE(Disc(), nullptr);
        InstallOsdPages({}, nullptr);
        // The program's pages with the strips recorded.
        s_hooks = OsdPageHooks();
        s_hooks.showInfoStrip = [](CDDrawControl&, uint32_t code, uint32_t, uint32_t) -> BOOL {
            Note("strip Info " + std::to_string(code));
            return 1;
        };
        s_hooks.playTimePanel = [](CDDrawControl&, uint8_t kind) -> BOOL {
            Note("panel PlayTime " + std::to_string(kind));
            return 1;
        };
        s_hooks.videoInfoPanel = [](CDDrawControl&, uint8_t kind) -> BOOL {
            Note("panel Info " + std::to_string(kind));
            return 1;
        };
        InstallOsdPages(OsdPageTable(), &s_hooks);
        m_ui->ViewID = 1;
        Mpeg().m_byMediaType = 1;
        Mpeg().m_byPlayState = 2;
        Drain();
    }
    FakeRecordingMpegView* Disc() { return dynamic_cast<FakeRecordingMpegView*>(m_ui->MpegObject()); }
    CMPEG& Mpeg() { return *m_root->m_pMPEG; }
    void Tap(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    std::vector<BarKey> Keys() { return Disc()->Take(); }
    // Register-set loads that reached the video processor since the last call.
    std::vector<std::vector<uint8_t>> RegisterSets() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& call : platform::board::VideoProcessor().calls)
            if (call.code == platform::board::kIoctlVideoRegisterSet) out.push_back(call.in);
        platform::board::ClearVideoCalls();
        return out;
    }
    uint32_t Count(const std::string& line) {
        uint32_t n = 0;
        for (const std::string& l : m_journal) n += l == line;
        return n;
    }

    FakeMpegViewHost m_host;
    static inline OsdPageHookTable s_hooks;
};

}  // namespace osd_test
