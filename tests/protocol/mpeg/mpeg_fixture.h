/*
 * Lets a test play both sides of the link by hand. Tick hands waiting replies to the receive queue
 * and runs one task round; Serve then takes what the unit wrote and queues the answers, which the
 * unit sees on a later Tick. The catalogue vectors and the plain members below shape those
 * answers, so a test sets them before it starts ticking. The requests seen are recorded for checks
 * on order and repetition.
 */
#pragma once
// Fixture of the decoder link: the protocol fixture's root (in-memory ports, tick by hand) and a
// scripted decoder written from the wire format: it reads the frames the unit wrote on "COM6:",
// checks each, and answers from a small catalogue by putting frames into the decoder receive queue.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/mpeg/mpeg_link.h"
#include "tests/protocol/mcu/protocol_fixture.h"

struct ScriptedEntry {
    // Index of the parent in m_folders; the root has 0xFFFF.
    uint16_t parent;
    uint8_t kind;  // files only
    std::string name;
};

class MpegLinkTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        ASSERT_NE(m_root->m_pMPEG, nullptr);
        ASSERT_NE(m_root->m_pMpegLink, nullptr);
        // The small catalogue: 0 { 1 "Rock" { 3 "Live" }, 2 "Jazz" }, numbered breadth first.
        m_folders = {{0xFFFF, 0, "/"}, {0, 0, "Rock"}, {0, 0, "Jazz"}, {1, 0, "Live"}};
        m_files = {{0, 2, "intro.mp3"}, {1, 3, "a.mp3"}, {1, 5, "b.jpg"}, {2, 6, "c.avi"}, {3, 4, "d.wma"}};
    }

    CMPEG& M() { return *m_root->m_pMPEG; }
    CMpegLink& L() { return *m_root->m_pMpegLink; }

    // Looks the port up afresh and takes the last open match, so the result is null until a source
    // has been selected and the port opened.
    std::shared_ptr<platform::serial::FakeSerialDevice> Decoder() {
        std::shared_ptr<platform::serial::FakeSerialDevice> found;
        for (size_t i = 0; i < m_devices->Count(); ++i)
            if (m_devices->Device(i)->PortName() == "COM6:" && m_devices->Device(i)->IsOpen())
                found = m_devices->Device(i);
        return found;
    }

    // Frames the unit wrote to the decoder, each checked (header, length, checksum).
    std::vector<Bytes> Written() {
        std::vector<Bytes> frames;
        auto dev = Decoder();
        if (!dev) return frames;
        const Bytes raw = dev->TakeWritten();
        for (size_t i = 0; i < raw.size();) {
            if (i + 3 > raw.size() || raw[i] != 0x5A || raw[i + 1] != 0xA5) {
                ADD_FAILURE() << "bad frame start at " << i;
                break;
            }
            // The length byte counts id, data and checksum; the 3 adds the two header bytes and
            // the length byte itself. For 5A A5 02 02 FC that is 2 + 3 = 5.
            const size_t n = raw[i + 2] + 3u;
            if (i + n > raw.size()) {
                ADD_FAILURE() << "truncated frame";
                break;
            }
            Bytes f(raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i + n));
            // The checksum makes all bytes from the length onward add up to 0 modulo 256: 02 + 02
            // + FC = 0x100.
            uint8_t sum = 0;
            for (size_t k = 2; k < f.size(); ++k) sum = static_cast<uint8_t>(sum + f[k]);
            EXPECT_EQ(sum, 0) << "checksum of frame " << int(f[3]);
            frames.push_back(f);
            i += n;
        }
        return frames;
    }

    // One frame from the decoder, as the port queues it; held back while the receive queue is full,
    // as a port's read thread would wait.
    void Reply(uint8_t id, const Bytes& data = {}) {
        Slot slot{};
        slot[0] = 1;
        // The length is the wire's, counting id and checksum besides the data, although the
        // checksum itself is not put in the slot. The data must fit behind the three leading
        // bytes.
        slot[1] = static_cast<uint8_t>(data.size() + 2);
        slot[2] = id;
        std::copy(data.begin(), data.end(), slot.begin() + 3);
        m_pending.push_back(slot);
        Pump();
    }
    void Pump() {
        // Replies leave in the order they were queued, which the structure packets need, since one
        // out of turn is rejected.
        while (!m_pending.empty() && !m_root->m_pMpegRxQueue->IsQueueFull()) {
            ASSERT_TRUE(m_root->m_pMpegRxQueue->QueueIn(m_pending.front().data()));
            m_pending.pop_front();
        }
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Pumping comes first, so a reply held back by a full queue gets in as soon as earlier
            // rounds have made room.
            Pump();
            Drv().CustTaskDetect();
        }
    }

    static Bytes Be16(uint32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

    // The structure of the scripted catalogue: packet p of 98 entries.
    Bytes Packet(uint32_t p) const {
        Bytes d = {static_cast<uint8_t>(p)};
        const uint32_t total = static_cast<uint32_t>(m_folders.size() + m_files.size());
        // One numbering runs through folders and then files, so with 4 folders entry 4 is file 0.
        auto entry = [&](uint32_t e) -> const ScriptedEntry& {
            return e < m_folders.size() ? m_folders[e] : m_files[e - m_folders.size()];
        };
        // Entries go out in pairs of 5 bytes: a kind byte and two parents, high byte first.
        // Entries 4 and 5 of the small catalogue become 32 00 00 00 01, the first entry's kind in
        // the low half. An odd last entry is paired with zeros, so 9 entries take 1 + 5 * 5 = 26
        // bytes.
        for (uint32_t e = p * 98; e < std::min(total, p * 98 + 98); e += 2) {
            const ScriptedEntry& a = entry(e);
            const bool hasB = e + 1 < std::min(total, p * 98 + 98);
            const ScriptedEntry* b = hasB ? &entry(e + 1) : nullptr;
            d.push_back(static_cast<uint8_t>((a.kind & 0x0F) | (b ? (b->kind & 0x0F) << 4 : 0)));
            d.push_back(static_cast<uint8_t>(a.parent >> 8));
            d.push_back(static_cast<uint8_t>(a.parent));
            d.push_back(b ? static_cast<uint8_t>(b->parent >> 8) : 0);
            d.push_back(b ? static_cast<uint8_t>(b->parent) : 0);
        }
        return d;
    }

    // Answers every frame written since the last call the way a decoder would; returns the frames.
    std::vector<Bytes> Serve() {
        std::vector<Bytes> frames = Written();
        for (const Bytes& f : frames) {
            const uint8_t cmd = f[3];
            // Recorded before the silent check, so requests left unanswered still show up in
            // m_asked.
            m_asked.push_back(cmd);
            if (m_silent) continue;
            switch (cmd) {
                case 0:
                    Reply(128);
                    break;
                case 1:
                    Reply(129, {m_stateAnswer});
                    break;
                case 2:
                    Reply(130, {0x01, 0x01, 0x01, 0x00, 0x00});
                    break;
                case 5:
                    Reply(133);
                    break;
                case 9:
                    Reply(137, {m_mediaType, 0x10, 0x00});
                    break;
                case 11: {
                    Bytes d = {m_files[m_playing].kind};
                    // This total is always the real one; m_folderCount and m_fileCount replace
                    // just the two counts at the end of the answer.
                    for (uint32_t v : {uint32_t(m_playing), uint32_t(m_files.size())})
                        for (uint8_t b : Be16(v)) d.push_back(b);
                    d.push_back(0);
                    for (uint32_t v : {12u, 3600u, 240u, uint32_t(m_files[m_playing].parent),
                                       m_folderCount ? m_folderCount : uint32_t(m_folders.size()),
                                       m_fileCount ? m_fileCount : uint32_t(m_files.size())})
                        for (uint8_t b : Be16(v)) d.push_back(b);
                    Reply(139, d);
                    break;
                }
                case 13:
                    Reply(141, {'T', 'i', 't', 'l', 'e', 0, 'A', 0, 'B', 0});
                    break;
                case 15: {
                    Reply(143);
                    const uint32_t total = static_cast<uint32_t>(m_folders.size() + m_files.size());
                    // Rounds up to whole packets, 98 entries to 1 and 99 to 2, and sends at least
                    // one even for an empty catalogue.
                    for (uint32_t p = 0; p < std::max(1u, (total + 97) / 98); ++p) Reply(144, Packet(p));
                    break;
                }
                case 17: {
                    const uint32_t n = f[4] << 8 | f[5];
                    // The 4 stands for the id, two count bytes and the checksum. 125 codes give
                    // 254, the most that fits the one-byte length; 126 would need 256.
                    EXPECT_EQ(f[2], 4 + 2 * n) << "names request length";
                    EXPECT_LE(n, 125u);
                    Reply(145);
                    for (uint32_t i = 0; i < n; ++i) {
                        const uint32_t code = f[6 + 2 * i] << 8 | f[7 + 2 * i];
                        ++m_nameAsks[code];
                        // A code outside the catalogue makes at() throw, so a wrong request fails
                        // the test instead of getting an invented name.
                        const std::string& name =
                            code >= 6000 ? m_folders.at(code - 6000).name : m_files.at(code).name;
                        Bytes d;
                        d.reserve(2 + name.size());
                        d.push_back(static_cast<uint8_t>(code >> 8));
                        d.push_back(static_cast<uint8_t>(code));
                        d.insert(d.end(), name.begin(), name.end());
                        Reply(146, d);
                    }
                    break;
                }
                case 21:
                    Reply(149, Bytes(41, '1'));
                    break;
                default:
                    break;
            }
        }
        return frames;
    }

    // Ticks, serving the decoder after each, until pred holds or limit ticks passed; the ticks used.
    template <typename Pred>
    int TickUntil(Pred pred, int limit) {
        // The condition is tested after a tick and its answers, so one that already holds returns
        // 1, not 0. On reaching the limit the result is -1, which is why callers compare with 0.
        for (int i = 1; i <= limit; ++i) {
            Tick();
            Serve();
            if (pred()) return i;
        }
        return -1;
    }

    void SelectDisc() {
        // The front source is set before the switch because the link consults it: without a disc
        // source, catalogue mode is ready at once and reads nothing.
        S().byFrontSource = 1;
        P().MpegSwitchSource(1);
    }
    bool CatalogueReady() { return (M().m_dwStatusFlags & kMpegCatalogueReady) != 0; }
    bool NamesComplete() { return (M().m_dwStatusFlags & kMpegNamesComplete) != 0; }

    std::vector<ScriptedEntry> m_folders;
    std::vector<ScriptedEntry> m_files;
    // Index into m_files, so it must stay below its size when request 11 is answered.
    uint16_t m_playing = 0;
    uint8_t m_mediaType = 2;
    uint8_t m_stateAnswer = 0;
    uint32_t m_folderCount = 0;  // 0: the real counts
    uint32_t m_fileCount = 0;
    bool m_silent = false;
    std::vector<uint8_t> m_asked;
    std::deque<Slot> m_pending;
    // Counts by name code, folders from 6000, to show that no name is fetched twice.
    std::map<uint32_t, int> m_nameAsks;
};
