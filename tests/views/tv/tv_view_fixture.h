#pragma once
// Fixture of the TV view: the library's root object on a temporary device root, a DVB-T client of
// the test's own on an in-memory port (its frames are read back after the paced sender ran), the
// fake clock, a UI whose TV slot holds the view under test, and a recording host.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ui/ui.h"
#include "osd/bars/dvbt_bar.h"
#include "platform/os/fake_clock.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "tests/support/own_root_object.h"
#include "tests/support/temp_device_root.h"
#include "views/tv/tv_view.h"

struct TvMessage {
    uint32_t id;
    uint32_t a;
    uint32_t b;
    bool operator==(const TvMessage&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const TvMessage& m) {
    return os << "{" << m.id << ", " << m.a << ", " << m.b << "}";
}

// A test fake of what the view asks of the program: it records messages and refreshes.
class FakeTvViewHost : public TvViewHost {
public:
    void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) override { messages.push_back({id, a, b}); }
    void RefreshMiniWin(uint32_t kind) override { refreshes.push_back(kind); }
    bool NaviInFront() override { return navi; }
    bool PictureBlocked() override { return blocked; }
    uint8_t CurrentView() override { return view; }

    std::vector<TvMessage> Take() {
        std::vector<TvMessage> out;
        out.swap(messages);
        return out;
    }

    std::vector<TvMessage> messages;
    std::vector<uint32_t> refreshes;
    bool navi = false;
    bool blocked = false;
    uint8_t view = 8;
};

using Bytes = std::vector<uint8_t>;

class TvViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.emplace("tv-view");
        // The test's port first: the root opens its own ports on threads of its own.
        m_port.PortInit(kPortDvbt);
        ASSERT_EQ(m_devices.Count(), 1u);
        m_dev = m_devices.Device(0);
        ASSERT_TRUE(m_port.IsOpen());
        m_root = test_support::OwnRootObject();
        ASSERT_NE(RootProtocol(), nullptr);
        m_data = std::make_unique<CDVBTData>(&m_port);
        m_saved = m_root->m_pDVBTData;
        m_root->m_pDVBTData = m_data.get();
        for (uint8_t n = 0; n < kDvbtFlagCount; ++n) m_data->SetDvbtFlag(n, 0);
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::TV) return std::make_unique<TvView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        ASSERT_NE(g_pUI->TvObject(), nullptr);
    }
    void TearDown() override {
        g_pUI = nullptr;
        m_ui.reset();
        CDDrawPage::DestroyPage(CDvbtBar::GetInstance());
        m_root->m_pDVBTData = m_saved;
        m_data.reset();
        test_support::DropRootObject(m_root);
        m_device.reset();
    }

    TvView& View() { return *g_pUI->TvObject(); }
    CDVBTData& Data() { return *m_data; }
    CDvbtBar& Bar() { return *CDvbtBar::GetInstance(); }
    // Runs the view's poll until the queue is empty; the frames that left, one per sending call.
    std::vector<Bytes> Frames(int polls = 240) {
        std::vector<Bytes> frames;
        for (int i = 0; i < polls; ++i) {
            View().PollData();
            Bytes written = m_dev->TakeWritten();
            if (!written.empty()) frames.push_back(written);
        }
        return frames;
    }
    // The kind and code of each frame that left ("88 32", "89 85").
    std::vector<std::string> Commands(int polls = 240) {
        std::vector<std::string> out;
        for (const Bytes& f : Frames(polls)) {
            char text[16];
            std::snprintf(text, sizeof text, "%02X %d", f.at(1), f.at(2));
            out.emplace_back(text);
        }
        return out;
    }
    // The module's transponder count, as its reply 112 gives it.
    void TpCount(uint8_t count) {
        const uint8_t reply[] = {112, 1, count};
        Data().RxData(reply, 1);
    }
    // Entries of the all-channel list (numbers) and of the favourites.
    void Lists(const std::vector<uint32_t>& all, const std::vector<uint32_t>& favourites) {
        Data().m_dwAllListTotal = static_cast<int32_t>(all.size());
        for (size_t i = 0; i < all.size(); ++i) Data().m_adwScanLCN[i] = all[i];
        Data().m_dwFavListTotal = static_cast<int32_t>(favourites.size());
        for (size_t i = 0; i < favourites.size(); ++i) Data().m_adwFavList[i] = favourites[i];
    }

    platform::os::ScopedFakeClock m_clock{1000};
    std::optional<test_support::TempDeviceRoot> m_device;
    std::unique_ptr<CSystemData> m_root;
    platform::serial::FakeSerialDeviceFactory m_devices;
    CUart m_port{nullptr};
    std::shared_ptr<platform::serial::FakeSerialDevice> m_dev;
    std::unique_ptr<CDVBTData> m_data;
    CDVBTData* m_saved = nullptr;
    FakeTvViewHost m_host;
    std::unique_ptr<UI> m_ui;
};
