// The disc catalogue mirrored from an in-process decoder: 5,999 files in 511 folders, the largest
// catalogue the tables take. Reports the ticks until the catalogue is ready and until every name is
// there (with the requests asked twice), the CPU time of the library per tick, and the heap the
// mirror takes beyond the tables. Then the reply parser on a recorded frame mix, and one 49-character
// Shift-JIS title through the table file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/device_path.h"
#include "platform/serial/fake_serial_device.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_codec.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/mpeg/mpeg_text.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Both counts are sent as 16-bit values (5999 is 0x17, 0x6F). Together they make 6510 tree
// entries, or 67 pages, which still fits the one-byte page number.
constexpr uint32_t kFolders = 511;
constexpr uint32_t kFiles = 5999;

// A decoder in the same process: reads the unit's frames off the fake port and answers each at once
// from a generated catalogue (fan-out 4, breadth first, files grouped by folder).
class InProcessDecoder {
public:
    explicit InProcessDecoder(CSystemData& root) : m_root(root) {
        // Folder 0 is the root, its missing parent written as 0xFFFF. Folders 1 to 4 get parent 0,
        // folders 5 to 8 get parent 1, and the last, 510, gets 127.
        for (uint32_t f = 0; f < kFolders; ++f) m_folderParent.push_back(f == 0 ? 0xFFFF : (f - 1) / 4);
        // The integer scaling keeps the parents in rising order and leaves no folder empty: files
        // 0 to 11 fall in folder 0, file 12 in folder 1 (12 * 511 / 5999 = 1) and file 5998 in
        // folder 510.
        for (uint32_t i = 0; i < kFiles; ++i) m_fileParent.push_back(i * kFolders / kFiles);
    }
    std::shared_ptr<platform::serial::FakeSerialDevice> m_port;
    // Indexed by name code: files lie below 6000 and folders start at 6000, so 6510 is the last
    // index.
    std::vector<int> m_asks = std::vector<int>(6000 + kFolders);
    bool m_record = false;
    std::vector<Bytes> m_recorded;  // every frame answered, for the parser's benchmark
    // Counts the requests for a code after its first: a name asked for three times adds 2.
    int m_repeats = 0;

    // Takes what the library has written to the port, lets Answer put the replies in m_out, then
    // moves as many as fit into the receive queue. The rest wait in order for the next call, so a
    // burst such as the 68 replies to request 15 loses nothing to a full queue.
    void Serve() {
        if (!m_port) return;
        const Bytes raw = m_port->TakeWritten();
        // The byte after the first two is a length that covers the id, the data and one closing
        // byte. With 3 data bytes it is 5, the step to the next frame is 8 and dataCount is 3. The
        // walk relies on the writes holding whole frames.
        for (size_t i = 0; i + 3 <= raw.size(); i += raw[i + 2] + 3u)
            Answer(raw.data() + i + 3, raw[i + 2] - 2u);
        while (!m_out.empty() && !m_root.m_pMpegRxQueue->IsQueueFull()) {
            m_root.m_pMpegRxQueue->QueueIn(m_out.front().data());
            m_out.pop_front();
        }
    }

private:
    // Builds the slot in the receive queue's own layout, bypassing the serial reassembly. The data
    // must fit in kQueueSlotSize less the 3 leading bytes; the largest here is a full tree page of
    // 246 bytes.
    void Reply(uint8_t id, const Bytes& data = {}) {
        Bytes slot(kQueueSlotSize, 0);
        slot[0] = 1;
        slot[1] = static_cast<uint8_t>(data.size() + 2);
        slot[2] = id;
        std::copy(data.begin(), data.end(), slot.begin() + 3);
        m_out.push_back(slot);
        if (!m_record) return;
        // The recording drops the slot's first two bytes and keeps id and data, the form in which
        // the parser's benchmark hands frames to ParseReply.
        Bytes frame = {id};
        frame.insert(frame.end(), data.begin(), data.end());
        m_recorded.push_back(frame);
    }
    static void Put16(Bytes& d, uint32_t v) {
        d.push_back(static_cast<uint8_t>(v >> 8));
        d.push_back(static_cast<uint8_t>(v));
    }
    void Answer(const uint8_t* f, uint32_t dataCount) {
        // A reply's id is the request's id plus 128. Requests 15 and 17 get that reply first and
        // then their data frames under the next id, 144 or 146. Other ids get no answer.
        switch (f[0]) {
            case 0:
                Reply(128);
                break;
            case 1:
                Reply(129, {0});
                break;
            case 2:
                Reply(130, {1, 1, 1, 0, 0});
                break;
            case 3:
                Reply(131);
                break;
            case 9:
                Reply(137, {2, 0x10, 0});
                break;
            case 11: {
                Bytes d = {2};
                for (uint32_t v : {0u, kFiles}) Put16(d, v);
                d.push_back(0);
                for (uint32_t v : {5u, 3600u, 200u, 0u, kFolders, kFiles}) Put16(d, v);
                Reply(139, d);
                break;
            }
            case 13:
                Reply(141, {'T', 0, 'A', 0, 'B', 0});
                break;
            case 15: {
                Reply(143);
                const uint32_t total = kFolders + kFiles;
                // Each page carries up to 98 entries, folders first and then files. Pages 0 to 65
                // are full and page 66 holds the remaining 42.
                for (uint32_t p = 0; p * 98 < total; ++p) {
                    Bytes d = {static_cast<uint8_t>(p)};
                    // Entries travel in pairs of 5 bytes: one byte with both kinds, then two
                    // 16-bit parents. The first entry's kind is in the low four bits. For entries
                    // 510 and 511, the last folder and the first file, kinds is 0x20 and the
                    // parents are 127 and 0.
                    for (uint32_t e = p * 98; e < std::min(total, p * 98 + 98); e += 2) {
                        uint8_t kinds = 0;
                        uint32_t parents[2] = {0, 0};
                        for (uint32_t k = 0; k < 2 && e + k < std::min(total, p * 98 + 98); ++k) {
                            const uint32_t x = e + k;
                            parents[k] = x < kFolders ? m_folderParent[x] : m_fileParent[x - kFolders];
                            // A folder keeps kind 0, while files cycle through 2 to 8, so the
                            // library meets a mix of kinds.
                            if (x >= kFolders) kinds |= static_cast<uint8_t>((2 + x % 7) << (4 * k));
                        }
                        d.push_back(kinds);
                        Put16(d, parents[0]);
                        Put16(d, parents[1]);
                    }
                    Reply(144, d);
                }
                break;
            }
            case 17: {
                // A count comes first, then that many two-byte codes, high byte first. With fewer
                // than two data bytes the count is taken as 0 and only the 145 goes out.
                const uint32_t n = dataCount >= 2 ? (f[1] << 8 | f[2]) : 0;
                Reply(145);
                for (uint32_t i = 0; i < n; ++i) {
                    const uint32_t code = f[3 + 2 * i] << 8 | f[4 + 2 * i];
                    if (code < m_asks.size() && m_asks[code]++ > 0) ++m_repeats;
                    Bytes d;
                    Put16(d, code);
                    const std::string name =
                        (code >= 6000 ? "Folder " : "Track ") + std::to_string(code) + " name";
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

    CSystemData& m_root;
    std::vector<uint32_t> m_folderParent;
    std::vector<uint32_t> m_fileParent;
    std::deque<Bytes> m_out;
};

// The tick fields stay at -1 when the state they wait for is not reached within the tick limit.
struct Mirror {
    int readyTicks = -1;
    int nameTicks = -1;
    int repeats = 0;
    double tickMicros = 0;
    long heapGrowth = 0;
    std::vector<Bytes> recorded;
};

// Runs a whole exchange between a fresh CSystemData and the decoder until every name is there or
// 40000 ticks have passed. With record set, the kept frames also count in heapGrowth, so that
// figure is meaningful only for runs without recording.
Mirror RunMirror(bool record) {
    platform::serial::FakeSerialDeviceFactory devices;
    Dll_Exit();
    auto root = std::make_unique<CSystemData>();
    pSystemData = root.get();
    root->InitData();
    InProcessDecoder decoder(*root);
    decoder.m_record = record;
    root->m_pProtocol->m_SysSettings.byFrontSource = 1;
    root->m_pProtocol->MpegSwitchSource(1);
    // The port is looked up after the source switch because it has to be open by then. If none
    // matches, m_port stays null, Serve does nothing and the requests go unanswered.
    for (size_t i = 0; i < devices.Count(); ++i)
        if (devices.Device(i)->PortName() == "COM6:" && devices.Device(i)->IsOpen())
            decoder.m_port = devices.Device(i);
    Mirror result;
    // The heap from the first tick to the last, with the port's buffer drained: the decoder keeps
    // nothing that grows, so what remains is the library's.
    const long heapBefore = static_cast<long>(mallinfo2().uordblks);
    std::chrono::nanoseconds inTicks{0};
    CMPEG& m = *root->m_pMPEG;
    int ticks = 0;
    for (; ticks < 40000; ++ticks) {
        // Only the library's tick is inside the timed span. Serve runs after it, so the decoder's
        // work is not counted and a reply can be read by the next tick at the earliest.
        const auto t0 = std::chrono::steady_clock::now();
        root->m_pProtocolDrv->CustTaskDetect();
        inTicks += std::chrono::steady_clock::now() - t0;
        decoder.Serve();
        if (result.readyTicks < 0 && (m.m_dwStatusFlags & kMpegCatalogueReady) != 0)
            result.readyTicks = ticks + 1;
        if ((m.m_dwStatusFlags & kMpegNamesComplete) != 0) {
            result.nameTicks = ticks + 1;
            break;
        }
    }
    decoder.Serve();
    result.heapGrowth = static_cast<long>(mallinfo2().uordblks) - heapBefore;
    result.tickMicros = std::chrono::duration<double, std::micro>(inTicks).count() / (ticks + 1);
    result.repeats = decoder.m_repeats;
    result.recorded = std::move(decoder.m_recorded);
    // The global is cleared before its object is destroyed, so it does not dangle. The decoder
    // still holds a reference to that object, so Serve must not be called after this.
    pSystemData = nullptr;
    root.reset();
    return result;
}

void BM_MirrorLargestCatalogue(benchmark::State& state) {
    Mirror last;
    for (auto _ : state) last = RunMirror(false);
    state.counters["ticks_to_ready"] = last.readyTicks;
    state.counters["ticks_to_every_name"] = last.nameTicks;
    state.counters["names_asked_twice"] = last.repeats;
    state.counters["us_per_tick"] = last.tickMicros;
    state.counters["heap_growth_bytes"] = static_cast<double>(last.heapGrowth);
}
// One iteration is a complete mirror run, so the count is fixed at three. The counters come from
// the last of them.
BENCHMARK(BM_MirrorLargestCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseRecordedFrameMix(benchmark::State& state) {
    // A full mirror run supplies the frames before the timed loop starts; at least one must have
    // been recorded.
    const std::vector<Bytes> frames = RunMirror(true).recorded;
    Dll_Exit();
    auto root = std::make_unique<CSystemData>();
    pSystemData = root.get();
    CMPEG& m = *root->m_pMPEG;
    CMpegCodec& codec = *root->m_pMpegLink->Codec();
    // No exchange runs on this new object, so the counts, media type and flags are set by hand
    // before the first frame is parsed.
    m.m_wFolderCount = kFolders;
    m.m_wFileCount = kFiles;
    m.m_byMediaType = 2;
    m.m_dwStatusFlags = kMpegReady | kMpegCatalogueReady;
    // The arrays start zeroed, so the bytes after a short frame are 0, as in a real slot.
    // Preparing them here keeps the copying out of the timed loop.
    std::vector<std::array<uint8_t, kQueueSlotSize>> slots(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        std::copy(frames[i].begin(), frames[i].end(), slots[i].begin());
    size_t i = 0;
    for (auto _ : state) {
        const Bytes& f = frames[i];
        // The count includes the id byte: a frame with 5 data bytes gives 6.
        codec.SetCount(static_cast<uint32_t>(f.size()));
        MpegParseResult r;
        codec.ParseReply(&r, slots[i].data(), f[0]);
        benchmark::DoNotOptimize(r);
        if (++i == frames.size()) {
            i = 0;
            m.FileInit();  // names are stored once: start over so that every pass stores them
            m.m_wFolderCount = kFolders;
            m.m_wFileCount = kFiles;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_in_mix"] = static_cast<double>(frames.size());
    pSystemData = nullptr;
}
BENCHMARK(BM_ParseRecordedFrameMix);

void BM_ShiftJisTitle(benchmark::State& state) {
    char tmpl[] = "/tmp/tk58-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/FlashDisk/TK58");
    std::filesystem::copy_file(
        std::string(TK58_SOURCE_DIR) + "/resources/device/FlashDisk/TK58/shiftJIS2unicode.bin",
        dir + "/FlashDisk/TK58/shiftJIS2unicode.bin");
    platform::os::SetDeviceRoot(dir);
    Bytes title;
    // The second byte runs from 0xA0 to 0xD0, giving 49 different characters in 98 bytes. The
    // output buffer has room for one unit more than that.
    for (int k = 0; k < 49; ++k) {
        title.push_back(0x82);
        title.push_back(static_cast<uint8_t>(0xA0 + k % 80));  // hiragana
    }
    mpeg_text::TextContext context;
    context.module = 2;
    context.area = 4;
    char16_t out[50];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            mpeg_text::DecodeText(title.data(), static_cast<int>(title.size()), out, 50, 0, context));
    }
    // The first pair, 0x82 0xA0, is U+3042. Checking it keeps a failed conversion from being
    // reported as a fast one.
    if (out[0] != 0x3042) state.SkipWithError("the title did not convert");
    platform::os::SetDeviceRoot("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ShiftJisTitle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
