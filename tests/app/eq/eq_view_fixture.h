#pragma once
// Test fixture of the audio screen: the library attached afresh on a temporary device root (no tick
// runs, so the MCU send queue keeps every request for the test to read), start-up data marked
// complete so that key requests go out, the beep gate open, and a UI manager whose EQ view sends
// its messages to a recording host. The script objects are called as the engine calls them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/eq/eq_view.h"
#include "app/script/script_object_registry.h"
#include "app/ui/ui.h"
#include "platform/os/utf16.h"
#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/app/eq/fake_eq_view_host.h"
#include "tests/support/temp_device_root.h"

// A request of the MCU send queue: its command and data bytes.
struct EqRequest {
    uint8_t cmd;
    std::vector<uint8_t> data;
    bool operator==(const EqRequest&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const EqRequest& r) {
    os << "cmd " << int(r.cmd) << " [";
    for (size_t i = 0; i < r.data.size(); ++i) os << (i ? " " : "") << int(r.data[i]);
    return os << "]";
}

// The curve bytes of one EQ record as audio group 1 carries them, by processor type.
inline std::vector<unsigned> CurveBytes(uint8_t chip) {
    std::vector<unsigned> at;
    if (chip == 0) {
        for (unsigned k = 0; k < 8; ++k) at.insert(at.end(), {3 + 13 * k, 7 + 13 * k, 11 + 13 * k});
    } else if (chip == 1) {
        at = {2, 15, 28, 43, 44, 45, 47, 48, 49, 51, 52, 53};
    } else if (chip == 2) {
        at = {2, 15, 28};
        for (unsigned j = 0; j < 5; ++j) at.insert(at.end(), {107 + 4 * j, 108 + 4 * j, 109 + 4 * j});
    }
    return at;
}

// Places in AUDIO_SETTINGS.
inline size_t RecordAt(uint8_t source, unsigned i) {
    return offsetof(AUDIO_SETTINGS, aEqRecord) + sizeof(EQ_SOURCE_RECORD) * source + i;
}
inline size_t FilterAt(unsigned i) {
    return offsetof(AUDIO_SETTINGS, abyFilter) + i;
}
inline size_t SpeakerAt(unsigned i) {
    return offsetof(AUDIO_SETTINGS, abySpeaker) + i;
}
inline size_t FadItemAt(unsigned i) {
    return offsetof(AUDIO_SETTINGS, abyFadItems) + i;
}
inline size_t FaderBalanceAt(unsigned i) {
    return offsetof(AUDIO_SETTINGS, abyFaderBalance) + i;
}
inline constexpr size_t kFadItem0At = offsetof(AUDIO_SETTINGS, byFadItem0);

// One byte of AUDIO_SETTINGS and its value.
struct ByteAt {
    size_t at;
    uint8_t value;
    bool operator==(const ByteAt&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ByteAt& b) {
    return os << "[" << b.at << "] = " << int(b.value);
}

class EQViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.emplace("eq");
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pProtocol, nullptr);
        ASSERT_NE(pSystemData->m_pMcuTxQueue, nullptr);
        Settings().dwSysStatus |= kSysStartupDone;
        m_ui = std::make_unique<UI>([this](ViewKind kind) -> std::unique_ptr<ViewBase> {
            if (kind == ViewKind::EQ) return std::make_unique<EQView>(&m_host);
            return std::make_unique<ViewBase>();
        });
        g_pUI = m_ui.get();
        g_bBeepGate = 1;
        ASSERT_NE(View(), nullptr);
        for (ScriptObject* object : ScriptObjectRegistry::Instance().Objects()) {
            if (platform::os::StrCmp(object->Name(), u"EQView") == 0) m_eq = object;
            if (platform::os::StrCmp(object->Name(), u"SpeakerSetting") == 0) m_speaker = object;
        }
        ASSERT_NE(m_eq, nullptr) << "the script object is enrolled";
        ASSERT_NE(m_speaker, nullptr) << "the script object is enrolled";
        TakeRequests();
    }

    void TearDown() override {
        g_bBeepGate = 0;
        g_pUI = nullptr;
        m_ui.reset();
        Dll_Exit();
        m_device.reset();
    }

    SYSTEM_SETTINGS& Settings() { return pSystemData->m_pProtocol->m_SysSettings; }
    AUDIO_SETTINGS& Audio() { return Settings().Audio; }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&Audio()); }
    EQView* View() { return dynamic_cast<EQView*>(m_ui->m_pEQView); }

    // Every byte of AUDIO_SETTINGS a distinct mixed value, then the processor type, filter type,
    // audio source and its EQ mode as given.
    void Pattern(uint8_t chip, uint8_t filterType, uint8_t source, uint8_t mode) {
        for (size_t i = 0; i < sizeof(AUDIO_SETTINGS); ++i) Bytes()[i] = static_cast<uint8_t>(i * 37 + 11);
        Audio().byAspChipType = chip;
        Audio().byEqSource = source;
        Audio().abyFilter[0] = filterType;
        if (source <= kMaxEqSource) Audio().aEqRecord[source].abyData[0] = mode;
    }
    std::vector<uint8_t> Snapshot() {
        return std::vector<uint8_t>(Bytes(), Bytes() + sizeof(AUDIO_SETTINGS));
    }
    // The bytes that differ from before, in order.
    std::vector<ByteAt> Changes(const std::vector<uint8_t>& before) {
        std::vector<ByteAt> changes;
        for (size_t i = 0; i < before.size(); ++i) {
            if (Bytes()[i] != before[i]) changes.push_back({i, Bytes()[i]});
        }
        return changes;
    }

    // The method's integer answer, or nothing when the handler failed.
    std::optional<int32_t> Call(ScriptObject* object, const char16_t* name, std::vector<int32_t> args = {}) {
        std::vector<ScriptValue> values;
        for (int32_t a : args) values.push_back(ScriptValue::Integer(a));
        ScriptValue result{0, 0};
        if (!object->Invoke(name, static_cast<uint32_t>(values.size()), values.data(), &result))
            return std::nullopt;
        EXPECT_EQ(result.type, ScriptValue::kInteger) << platform::os::ToUtf8(name);
        return result.IntegerBits();
    }
    std::optional<int32_t> Eq(const char16_t* name, std::vector<int32_t> args = {}) {
        return Call(m_eq, name, std::move(args));
    }
    std::optional<int32_t> Speaker(const char16_t* name, std::vector<int32_t> args = {}) {
        return Call(m_speaker, name, std::move(args));
    }

    // Every request queued since the last call, oldest first.
    std::vector<EqRequest> TakeRequests() {
        std::vector<EqRequest> requests;
        uint8_t slot[kMcuSlotSize];
        uint32_t length = 0;
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot, &length)) {
            // Byte 0 the command, byte 1 the bytes to send, then 5A A5 LEN CMD DATA.
            const uint8_t len = slot[kTxSlotFrame + 2];
            requests.push_back({slot[kTxSlotCmd], std::vector<uint8_t>(slot + kTxSlotFrame + 4,
                                                                       slot + kTxSlotFrame + 4 + (len - 2))});
        }
        return requests;
    }

    // The requests as the MCU must see them, built from the settings as they are now.
    EqRequest EqFrame(uint8_t source) {
        const uint8_t* rec = Audio().aEqRecord[source].abyData;
        EqRequest r{8, {1, source, rec[0]}};
        for (unsigned at : CurveBytes(Audio().byAspChipType)) r.data.push_back(rec[at]);
        return r;
    }
    EqRequest FadFrame() {
        const AUDIO_SETTINGS& a = Audio();
        EqRequest r{8, {0, a.byMute, a.byVolume}};
        r.data.insert(r.data.end(), a.abyFaderBalance, a.abyFaderBalance + 4);
        r.data.push_back(a.byFadItem0);
        r.data.insert(r.data.end(), a.abyFadItems, a.abyFadItems + 4);
        r.data.push_back(a.byVolume3);
        return r;
    }
    EqRequest FilterFrame() {
        const unsigned n = Audio().byAspChipType == 1 ? 3 : 10;
        EqRequest r{8, {3}};
        r.data.insert(r.data.end(), Audio().abyFilter, Audio().abyFilter + n);
        return r;
    }
    EqRequest SpeakerFrame() {
        const uint8_t* s = Audio().abySpeaker;
        return {8, {4, s[3], s[4], s[5], s[6], s[7], s[8], s[0], s[1], s[2]}};
    }
    // Settings group 7 while every other field of the group is zero (SetUp of the tests checks).
    EqRequest Group7Frame() {
        const uint32_t o = Settings().dwAudioOptions;
        return {24, {7, 0, static_cast<uint8_t>((o & 7) | ((o >> 3) & 1) << 7), 0}};
    }
    static EqRequest KeyFrame(uint8_t code, uint32_t value) {
        return {12, {code, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
    }
    static EqRequest BeepFrame() { return KeyFrame(165, 0); }

    std::optional<test_support::TempDeviceRoot> m_device;
    FakeEQViewHost m_host;
    std::unique_ptr<UI> m_ui;
    ScriptObject* m_eq = nullptr;
    ScriptObject* m_speaker = nullptr;
};
