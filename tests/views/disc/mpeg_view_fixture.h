#pragma once
// Test fixture of the disc view: the library attached afresh on a temporary device root (no tick
// runs, so every request stays queued for the test to read), a catalogue filled by hand into the
// real CMPEG, and an MpegView whose messages, beeps and overlay requests go to a recording host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/library_entry.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"
#include "tests/support/temp_device_root.h"
#include "tests/views/disc/fake_mpeg_view_host.h"
#include "views/disc/mpeg_view.h"

// A key the view posted to the decoder (CMPEG::KeyControl).
struct DecoderKey {
    uint32_t key;
    uint32_t arg;
    uint32_t value;
    bool operator==(const DecoderKey&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const DecoderKey& k) {
    return os << "key(" << k.key << ", " << k.arg << ", " << k.value << ")";
}

struct CatalogueFolder {
    uint16_t parent;
    std::u16string name;
    bool loaded = true;
};
struct CatalogueFile {
    uint16_t parent;
    uint8_t kind;
    std::u16string name;
    bool loaded = true;
};

class MpegViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_device.emplace("disc");
        ProtocolLibraryAttach();
        ASSERT_NE(pSystemData, nullptr);
        ASSERT_NE(pSystemData->m_pMPEG, nullptr);
        ASSERT_NE(pSystemData->m_pMpegLink, nullptr);
        S().dwSysStatus |= kSysStartupDone;
        S().byFrontSource = 1;
        m_view = std::make_unique<MpegView>(&m_host);
    }
    void TearDown() override {
        m_view.reset();
        Dll_Exit();
        m_device.reset();
    }

    CMPEG& M() { return *pSystemData->m_pMPEG; }
    SYSTEM_SETTINGS& S() { return pSystemData->m_pProtocol->m_SysSettings; }
    MpegView& V() { return *m_view; }

    void SetParked(bool on) { Bit(S().dwDeviceStatus, kDevParkingBrake, on); }
    void SetDiscPresent(bool on) { Bit(S().dwDeviceStatus, kDevDiscInserted, on); }
    static void Bit(uint32_t& word, uint32_t mask, bool on) { word = on ? (word | mask) : (word & ~mask); }
    static void Bit(std::atomic<uint32_t>& word, uint32_t mask, bool on) {
        if (on)
            word |= mask;
        else
            word &= ~mask;
    }

    // Fills the catalogue: folders in table order (each folder's sub-folders next to each other),
    // files grouped by folder. Marks it ready on media type 2 (a USB device with files).
    void Load(const std::vector<CatalogueFolder>& folders, const std::vector<CatalogueFile>& files,
              uint8_t media = 2) {
        CMPEG& m = M();
        m.FileInit();
        m.m_wFolderCount = static_cast<uint16_t>(folders.size());
        m.m_wFileCount = static_cast<uint16_t>(files.size());
        for (uint16_t i = 0; i < folders.size(); ++i) {
            m.SetFolderField(i, mpeg_record::kFolderParent, folders[i].parent);
            uint16_t firstSub = 0, subs = 0, firstFile = 0;
            uint16_t counts[3] = {};
            for (uint16_t j = 1; j < folders.size(); ++j) {
                if (folders[j].parent != i || j == i) continue;
                if (subs++ == 0) firstSub = static_cast<uint16_t>(j + 1);
            }
            for (uint16_t f = 0; f < files.size(); ++f) {
                if (files[f].parent != i) continue;
                if (firstFile == 0) firstFile = static_cast<uint16_t>(f + 1);
                const uint8_t type = CMPEG::KindType(files[f].kind);
                if (type < 3) ++counts[type];
            }
            m.SetFolderField(i, mpeg_record::kFolderFirstSub, firstSub);
            m.SetFolderField(i, mpeg_record::kFolderSubCount, subs);
            m.SetFolderField(i, mpeg_record::kFolderFirstFile, firstFile);
            for (int t = 0; t < 3; ++t) m.SetFolderField(i, mpeg_record::kFolderAudio + 2u * t, counts[t]);
            if (folders[i].loaded) m.SetFolderName(i, folders[i].name);
        }
        for (uint16_t f = 0; f < files.size(); ++f) {
            m.SetFileEntry(f, files[f].kind, files[f].parent);
            if (files[f].loaded) m.SetFileName(f, files[f].name);
        }
        m.m_byMediaType = media;
        m.m_dwStatusFlags |= kMpegCatalogueReady;
    }
    // The decoder plays file as the replies would leave it.
    void Play(uint16_t file, uint8_t playState = 2) {
        CMPEG& m = M();
        m.m_wCurFileNo = file;
        m.m_wPlayFolder = m.FileParent(file);
        m.m_byListPlayType = CMPEG::KindType(m.FileKind(file));
        m.m_byPlayState = playState;
    }

    // The small catalogue: the root with "01.mp3"; "Rock" (2 audio files and a picture) with
    // "Live" (1 audio); "Video" with two films.
    void LoadSmall(uint8_t media = 2) {
        Load({{0xFFFF, u"/"}, {0, u"Rock"}, {0, u"Video"}, {1, u"Live"}},
             {{0, 2, u"01.mp3"},
              {1, 2, u"a.mp3"},
              {1, 3, u"b.wma"},
              {1, 5, u"c.jpg"},
              {2, 12, u"d.avi"},
              {2, 7, u"e.mp4"},
              {3, 4, u"f.mp3"}},
             media);
    }

    // The key posted to the decoder since the last call, if any.
    std::optional<DecoderKey> TakeKey() {
        CMPEG& m = M();
        if ((m.m_dwUserRequest & 0xFF) != 3) return std::nullopt;
        const uint32_t a = m.m_dwUserRequestArg;
        m.m_dwUserRequest = 0;
        return DecoderKey{a >> 24, (a >> 16) & 0xFF, a & 0xFFFF};
    }
    // Key codes only (0 when none).
    uint32_t TakeKeyCode() {
        const auto k = TakeKey();
        return k ? k->key : 0;
    }

    // MCU key requests (command 12): code and value.
    std::vector<std::pair<uint32_t, uint32_t>> TakeMcuKeys() {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        uint8_t slot[kMcuSlotSize];
        uint32_t length = 0;
        while (pSystemData->m_pMcuTxQueue->QueueOutCopy(slot, sizeof slot, &length)) {
            const uint8_t* d = slot + kTxSlotFrame + 4;
            if (slot[kTxSlotCmd] != 12) continue;
            keys.emplace_back(
                d[0], uint32_t(d[1]) | uint32_t(d[2]) << 8 | uint32_t(d[3]) << 16 | uint32_t(d[4]) << 24);
        }
        return keys;
    }
    // Requests queued on the decoder link: CMD and data bytes each.
    std::vector<std::vector<uint8_t>> TakeLinkRequests() {
        std::vector<std::vector<uint8_t>> out;
        uint8_t buf[252];
        while (uint32_t n = pSystemData->m_pMpegLink->TakeNextRequest(buf, sizeof buf))
            out.emplace_back(buf, buf + n);
        return out;
    }

    std::optional<test_support::TempDeviceRoot> m_device;
    FakeMpegViewHost m_host;
    std::unique_ptr<MpegView> m_view;
};
