#include "protocol/uart.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/os/clock.h"
#include "platform/os/utf16.h"
#include "platform/serial/serial_device.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dab/dab_data.h"
#include "protocol/hd/hd_data.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/my_queue.h"
#include "protocol/system_data.h"

using platform::os::LockGuard;
namespace serial = platform::serial;

namespace {

constexpr uint32_t kReassemblySize = 4096;
constexpr uint32_t kMaxBatch = 2048;
constexpr uint32_t kRxSlotSize = 521;
constexpr uint32_t kNapStep = 10;
// A carried partial frame is given up once it has waited longer than its missing bytes take at the
// port's rate (ten bits a byte) plus this margin: noise that looks like a header must not swallow
// the frames behind it.
constexpr uint32_t kCarryMarginMs = 5;
constexpr uint32_t kBitsPerByte = 10;
static_assert(kRxSlotSize == kQueueSlotSize);

// Types above this are stored as type 0.
constexpr uint8_t kLastPortType = 10;
constexpr uint8_t kSxmBreakTypes[] = {8, 9};

constexpr uint32_t kCommEvents =
    serial::kEventRxChar | serial::kEventCts | serial::kEventDsr | serial::kEventBreak | serial::kEventRing;

// Where the received bytes of a port type go.
enum class Route : uint8_t { McuFrame, Length16, Dvbt, Module, Drop };

struct PortType {
    char16_t device[6];
    uint32_t baud;
    Route route;
};

// Index: port type. Types above 10 open "COM0:" at 19200.
constexpr PortType kPortTypes[] = {
    {u"COM6:", 115200, Route::McuFrame},  // 0 MPEG decoder
    {u"COM7:", 115200, Route::McuFrame},  // 1 MCU
    {u"COM5:", 115200, Route::Module},    // 2 Bluetooth module
    {u"COM9:", 9600, Route::Drop},        // 3
    {u"COM9:", 9600, Route::Length16},    // 4
    {u"COM9:", 115200, Route::Dvbt},      // 5 DVB-T module (shared line)
    {u"COM1:", 115200, Route::Module},    // 6 DAB module
    {u"COM9:", 19200, Route::Module},     // 7 HD Radio module (shared line)
    {u"COM9:", 9600, Route::Drop},        // 8
    {u"COM1:", 57600, Route::Module},     // 9 satellite-radio module
    {u"COM1:", 9600, Route::Drop},        // 10
};
constexpr PortType kOtherPortType = {u"COM0:", 19200, Route::McuFrame};
static_assert(std::size(kPortTypes) == kLastPortType + 1);

// How TxFrameData completes a frame before writing it.
enum class Completion : uint8_t { None, Sum8, Sum16 };
struct TxKind {
    uint16_t kind;
    Completion completion;
};
constexpr TxKind kTxKinds[] = {
    {0, Completion::Sum8},  {1, Completion::Sum8}, {2, Completion::None},  {3, Completion::None},
    {4, Completion::Sum16}, {5, Completion::None}, {6, Completion::None},  {7, Completion::None},
    {8, Completion::None},  {9, Completion::None}, {10, Completion::None},
};
// A length-16 frame is 5A A5, the length, at least one payload byte, the check and 0A.
constexpr uint16_t kMinLength16Frame = 8;

// One kind of frame for the reassembly.
enum class Check : uint8_t {
    Sum8,     // length field not 0 and the 8-bit sum from the length field through the last byte is 0
    Sum16,    // frame longer than 7 and the 16-bit sum of the payload equals the two check bytes
    Trailer,  // 03 00 behind the data
};
struct FrameKind {
    uint8_t header[2];
    uint8_t minimumBatch;  // fewer bytes at hand are carried whole
    uint8_t trailingByte;  // a last unused byte of this value may start the next header
    uint8_t lengthOffset;  // length field: big-endian, this many bytes from the frame start
    uint8_t lengthWidth;
    uint8_t lengthAdd;  // frame length = field + this
    Check check;
    uint8_t copyFrom;  // the receive slot: 01, [field - 1], frame bytes [copyFrom, L - copyTrim)
    uint8_t copyTrim;
    bool slotLengthByte;
};
constexpr FrameKind kMcuFrame = {{0x5A, 0xA5}, 4, 0x5A, 2, 1, 3, Check::Sum8, 2, 1, false};
constexpr FrameKind kLength16Frame = {{0x5A, 0xA5}, 8, 0x5A, 2, 2, 5, Check::Sum16, 4, 3, true};
constexpr FrameKind kDvbtFrame = {{0x01, 0x88}, 4, 0x01, 3, 1, 7, Check::Trailer, 0, 0, false};

uint32_t LengthField(const FrameKind& kind, const uint8_t* frame) {
    uint32_t field = 0;
    for (uint8_t i = 0; i < kind.lengthWidth; ++i) field = field << 8 | frame[kind.lengthOffset + i];
    return field;
}

bool Accepted(const FrameKind& kind, const uint8_t* frame, uint32_t length, uint32_t field) {
    switch (kind.check) {
        case Check::Sum8: {
            if (field == 0) return false;
            uint8_t sum = 0;
            for (uint32_t i = kind.lengthOffset; i < length; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
            return sum == 0;
        }
        case Check::Sum16: {
            if (length <= 7) return false;
            const uint16_t check = static_cast<uint16_t>(frame[length - 3] << 8 | frame[length - 2]);
            return CUart::CheckSum(frame + 4, length - 7) == check;
        }
        case Check::Trailer:
            return frame[length - 3] == 0x03 && frame[length - 2] == 0x00;
    }
    return false;
}

// The first header at or after from; size when there is none.
uint32_t FindHeader(const FrameKind& kind, const uint8_t* data, uint32_t size, uint32_t from) {
    while (from + 1 < size) {
        const void* hit = std::memchr(data + from, kind.header[0], size - 1 - from);
        if (!hit) return size;
        const uint32_t at = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - data);
        if (data[at + 1] == kind.header[1]) return at;
        from = at + 1;
    }
    return size;
}

}  // namespace

struct CUart::State {
    std::shared_ptr<serial::SerialDevice> device;
    // Guards the reassembly state: the read thread's batches and its time-outs, and callers of
    // Explain.
    std::mutex reassemblyMutex;
    uint8_t buffer[kReassemblySize] = {};
    uint16_t carried = 0;
    // The carried bytes begin with a header whose frame is not complete: since when (tick count),
    // and how many of its bytes were there then.
    bool partial = false;
    uint32_t partialSince = 0;
    uint32_t partialHad = 0;
    // Bumped at each open; the reassembly drops what it carried from an earlier open. Only the
    // reassembly touches the buffer and the carried count.
    std::atomic<uint32_t> session{0};
    uint32_t carriedSession = 0;
    platform::os::WorkerThread thread;
    std::atomic<bool> threadStarted{false};  // set once; the thread object is not touched after
    std::atomic<bool> stop{false};
    std::atomic<bool> waitFailed{false};
    char16_t deviceName[10] = {};

    std::mutex rateMutex;  // one ChangRate of another thread at a time
    // A rate the read thread asked for itself (a module parser's callback), set at its next pause
    // point; 0 for none. A later change from another thread replaces it.
    std::atomic<uint32_t> pendingBaud{0};
    std::mutex pauseMutex;
    std::condition_variable pauseChanged;
    std::atomic<bool> pauseRequested{false};
    bool paused = false;

    // Where the read thread holds nothing: stays here while a rate change is under way.
    void PausePoint() {
        if (!pauseRequested) return;
        std::unique_lock lock(pauseMutex);
        if (!pauseRequested) return;
        paused = true;
        pauseChanged.notify_all();
        pauseChanged.wait(lock, [&] { return !pauseRequested || stop; });
        paused = false;
    }

    // Sleeps in short steps so that a stop or a pause request is seen soon.
    void Nap(uint32_t ms) {
        for (uint32_t slept = 0; slept < ms && !stop && !pauseRequested; slept += kNapStep)
            platform::os::Sleep(kNapStep);
    }

    void Carry(const uint8_t* from, uint32_t count) {
        if (count > kReassemblySize) count = 0;  // cannot be a frame that fits the buffer
        if (count) std::memmove(buffer, from, count);
        carried = static_cast<uint16_t>(count);
    }
    void DropCarried() {
        carried = 0;
        partial = false;
    }
};

CUart::CUart(CMyQueue* rxQueue) : m_rxQueue(rxQueue), m_state(std::make_unique<State>()) {
    m_state->device = serial::CreateSerialDevice();
}

CUart::~CUart() {
    // Stop and join first, so that nothing re-opens the port between closing it and the thread's end.
    State& s = *m_state;
    {
        std::lock_guard lock(s.pauseMutex);
        s.stop = true;
    }
    s.pauseChanged.notify_all();
    if (s.device) s.device->SetEventMask(0);  // wakes a wait for events
    s.thread.Stop();
    ClosePort();
}

void CUart::Lock(bool enter) {
    if (enter)
        m_lock.Enter();
    else
        m_lock.Leave();
}

uint16_t CUart::CheckSum(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

BOOL CUart::InitDCB(uint32_t baud) {
    return m_state->device->Configure(baud) ? 1 : 0;
}

BOOL CUart::InitCommTimeouts() {
    serial::CommTimeouts timeouts;
    timeouts.readInterval = 2;
    timeouts.writeTotalMultiplier = 2;
    timeouts.writeTotalConstant = 500;
    return m_state->device->SetTimeouts(timeouts) ? 1 : 0;
}

void CUart::PortInit(uint8_t type) {
    State& s = *m_state;
    if (!s.device) return;
    LockGuard guard(m_lock);
    if (m_open && m_type == type) return;

    if (s.device->IsOpen()) s.device->Close();
    m_open = false;
    m_type = kPortClosed;
    const PortType& entry = type <= kLastPortType ? kPortTypes[type] : kOtherPortType;
    platform::os::StrCopy(s.deviceName, std::size(s.deviceName), entry.device);
    m_baud = entry.baud;
    s.pendingBaud = 0;  // the open sets its type's rate

    if (!s.device->Open(platform::os::ToUtf8(s.deviceName))) return;
    if (!InitDCB(entry.baud) || !InitCommTimeouts()) {
        s.device->Close();
        return;
    }
    // The driver's buffer sizes (512 in, 100 out) are the host driver's own here.
    s.device->SetEventMask(kCommEvents);
    s.device->Purge();
    m_type = type <= kLastPortType ? type : 0;
    ++s.session;
    m_open = true;
    if (!s.threadStarted)
        s.threadStarted = s.thread.Start([this](std::stop_token) { ReadThread(); },
                                         platform::os::WorkerThread::Priority::Highest, kUartReadThreadName);
}

BOOL CUart::ClosePort() {
    State& s = *m_state;
    if (!s.device) return 1;
    // Wake the read thread out of its wait, then close while no one-byte read is under way.
    s.device->SetEventMask(0);
    LockGuard guard(m_lock);
    s.device->Close();
    m_open = false;
    m_type = kPortClosed;
    return 1;
}

void CUart::xPauseReadThread() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.pauseMutex);
        s.pauseRequested = true;
    }
    s.device->SetEventMask(0);  // ends the thread's wait for events
    std::unique_lock lock(s.pauseMutex);
    s.pauseChanged.wait(lock, [&] { return s.paused || s.stop; });
}

void CUart::xResumeReadThread() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.pauseMutex);
        s.pauseRequested = false;
    }
    s.pauseChanged.notify_all();
}

void CUart::ChangRate(uint32_t baud) {
    State& s = *m_state;
    if (s.thread.IsCurrent()) {
        // A module parser on the read thread: the thread cannot pause for itself, and it must not
        // wait on another thread's change (which waits for this thread). The rate is recorded and
        // set when the parser has returned, at the thread's next pause point.
        if (m_baud == baud && s.pendingBaud == 0) return;
        m_baud = baud;
        s.pendingBaud = baud;
        return;
    }
    std::lock_guard rate(s.rateMutex);
    if (!s.threadStarted) return;
    if (m_baud == baud && s.pendingBaud == 0) return;
    m_baud = baud;
    if (!m_open) return;  // the next open sets its type's rate anyway
    // The read thread is paused where it holds nothing (never frozen inside a read under the port
    // lock).
    xPauseReadThread();
    s.pendingBaud = 0;  // this change is the later one
    m_baud = baud;
    s.device->SetEventMask(0);
    {
        LockGuard guard(m_lock);
        InitDCB(baud);
        s.device->Purge();
    }
    s.device->SetEventMask(kCommEvents);
    xResumeReadThread();
}

void CUart::xApplyPendingRate() {
    State& s = *m_state;
    const uint32_t baud = s.pendingBaud.exchange(0);
    if (baud == 0 || !m_open) return;
    // What was received so far came at the old rate and stays: only the line's settings change.
    LockGuard guard(m_lock);
    InitDCB(baud);
}

BOOL CUart::TxFrameData(uint8_t* buffer, uint16_t length, uint16_t kind) {
    if (!m_open || !buffer || length == 0) return 0;
    const TxKind* tx = nullptr;
    for (const auto& k : kTxKinds)
        if (k.kind == kind) tx = &k;
    if (!tx) return 0;

    uint32_t total = length;
    switch (tx->completion) {
        case Completion::None:
            break;
        case Completion::Sum8: {
            // The caller's buffer has room for the check byte behind the frame.
            uint8_t sum = 0;
            for (uint32_t i = 2; i < length; ++i) sum = static_cast<uint8_t>(sum + buffer[i]);
            buffer[length] = static_cast<uint8_t>(0x100 - sum);
            total = length + 1u;
            break;
        }
        case Completion::Sum16: {
            if (length < kMinLength16Frame) return 0;  // the check would land in front of the frame
            const uint16_t sum = CheckSum(buffer + 4, length - 7u);
            buffer[length - 3] = static_cast<uint8_t>(sum >> 8);
            buffer[length - 2] = static_cast<uint8_t>(sum);
            buffer[length - 1] = 0x0A;
            break;
        }
    }

    LockGuard guard(m_lock);
    if (!m_open) return 0;
    uint32_t written = 0;
    const bool ok = m_state->device->Write(buffer, total, &written);
    return ok && written == total ? 1 : 0;
}

void CUart::RxFrameData() {
    State& s = *m_state;
    uint32_t events = 0;
    // While a partial frame is carried the wait ends when it would be given up.
    if (!s.device->WaitEventFor(&events, ExpireCarried())) {
        s.waitFailed = true;
        return;
    }
    if (events & serial::kEventBreak) UartPortSuspend(m_type);
    if (!(events & serial::kEventRxChar)) {
        ExpireCarried();
        return;
    }

    uint8_t batch[kMaxBatch];
    uint32_t count = 0;
    const uint32_t session = s.session;
    while (count < kMaxBatch) {
        LockGuard guard(m_lock);
        if (!m_open || s.session != session || s.device->BytesWaiting() == 0) break;
        if (s.device->Read(&batch[count], 1) != 1) break;
        ++count;
    }
    // Bytes of an open that has since been replaced are not framed as the new type.
    if (count && s.session == session) Explain(batch, count);
}

uint32_t CUart::ReadThread() {
    State& s = *m_state;
    while (!s.stop) {
        s.PausePoint();
        if (s.stop) break;
        xApplyPendingRate();
        if (m_open) {
            s.waitFailed = false;
            RxFrameData();
            // A device that keeps failing its wait (a line that went away) must not spin this thread.
            if (s.waitFailed && m_open) s.Nap(10);
        } else {
            s.Nap(100);
            const uint8_t suspended = m_suspendedType;
            if (suspended != kPortClosed && !s.stop) UartPortResume(suspended);
        }
    }
    return 1;
}

void CUart::Explain(const uint8_t* bytes, uint32_t count) {
    if (!bytes || count == 0) return;
    const uint8_t type = m_type;
    if (type > kLastPortType) return;  // closed
    switch (kPortTypes[type].route) {
        case Route::McuFrame:
            ExplainMpeg(bytes, count);
            break;
        case Route::Length16:
            ExplainTV(bytes, count);
            break;
        case Route::Dvbt:
            ExplainDvbt(bytes, count);
            break;
        case Route::Module:
            ExplainModule(type, bytes, count);
            break;
        case Route::Drop:
            break;
    }
}

void CUart::ExplainModule(uint8_t type, const uint8_t* bytes, uint32_t count) {
    // The module libraries frame these bytes themselves: Bluetooth (2) CBTData::ParseRxData, DAB (6)
    // CDABData::ParseRxData, HD Radio (7) CHDData::ParseRxData, satellite radio (9)
    // CSXmData::ParseSXmData. Bytes for a data object that does not exist (yet) are dropped; this is
    // the one place to hand them over.
    CSystemData* root = pSystemData;
    if (!root) return;
    if (type == kPortBluetooth && root->m_pBTData) root->m_pBTData->ParseRxData(bytes, count);
    if (type == kPortDab && root->m_pDABData) root->m_pDABData->ParseRxData(bytes, count);
    if (type == kPortHdRadio && root->m_pHDData) root->m_pHDData->ParseRxData(bytes, count);
    if (type == kPortSxm && root->m_pSXmData) root->m_pSXmData->ParseSXmData(bytes, count);
}

namespace {

// The one reassembly of all frame kinds: joins the carried bytes with the batch, queues every
// accepted frame in order and carries what may still become a frame.
class Reassembly {
public:
    Reassembly(const FrameKind& kind, CUart::State& state, CMyQueue* queue, uint32_t baud)
        : m_kind(kind), m_state(state), m_queue(queue), m_baud(baud) {}

    void Run(const uint8_t* bytes, uint32_t count);
    // Gives up a carried partial frame that has waited too long and scans its bytes again. Answers
    // the milliseconds until the partial frame then carried is due (kWaitForever for none).
    uint32_t Expire();

private:
    // Queues the frames of data and carries what may still become one. joined: data begins with the
    // bytes carried before; giveUpFirst: a partial frame at its start has waited too long.
    void Scan(const uint8_t* data, uint32_t size, bool joined, bool giveUpFirst);
    void CarryFrom(const uint8_t* data, uint32_t size, uint32_t from, bool joined);
    // The length of the frame that begins at frame, as far as the size bytes there tell it.
    uint32_t FrameLengthAt(const uint8_t* frame, uint32_t size) const;
    // How long the carried partial frame may wait for its missing bytes (ms).
    uint32_t Allowance() const;
    bool Overdue(uint32_t now) const;
    void Queue(const uint8_t* frame, uint32_t length, uint32_t field);

    const FrameKind& m_kind;
    CUart::State& m_state;
    CMyQueue* m_queue;
    uint32_t m_baud;
};

}  // namespace

void Reassembly::Run(const uint8_t* bytes, uint32_t count) {
    CUart::State& s = m_state;
    const uint32_t session = s.session;
    if (s.carriedSession != session) {
        s.DropCarried();
        s.carriedSession = session;
    }
    if (s.carried && uint64_t{s.carried} + count > kReassemblySize) s.DropCarried();  // the new batch wins
    const bool joined = s.carried != 0;
    const bool overdue = joined && Overdue(platform::os::TickCount());
    const uint8_t* data = bytes;
    uint32_t size = count;
    if (joined) {
        std::memcpy(s.buffer + s.carried, bytes, count);
        data = s.buffer;
        size = s.carried + count;
    }
    Scan(data, size, joined, overdue);
}

uint32_t Reassembly::Expire() {
    CUart::State& s = m_state;
    if (s.carriedSession != s.session) s.DropCarried();
    if (!s.partial) return serial::SerialDevice::kWaitForever;
    const uint32_t now = platform::os::TickCount();
    if (Overdue(now)) {
        // The carried bytes are scanned again as a batch of their own, without the stale header's
        // first byte.
        uint8_t bytes[kReassemblySize];
        const uint32_t size = s.carried;
        std::memcpy(bytes, s.buffer, size);
        s.DropCarried();
        Scan(bytes, size, false, true);
        if (!s.partial) return serial::SerialDevice::kWaitForever;
    }
    const uint32_t waited = now - s.partialSince;
    const uint32_t allowance = Allowance();
    return waited >= allowance ? 1 : allowance - waited + 1;
}

void Reassembly::Scan(const uint8_t* data, uint32_t size, bool joined, bool giveUpFirst) {
    CUart::State& s = m_state;
    uint32_t pos = 0;
    if (giveUpFirst && FrameLengthAt(data, size) > size) pos = 1;
    if (size - pos < m_kind.minimumBatch) {
        CarryFrom(data, size, pos, joined);
        return;
    }
    for (;;) {
        const uint32_t start = FindHeader(m_kind, data, size, pos);
        if (start == size) {
            // No header left: a last unused byte may be the first half of the next one.
            if (size > pos && data[size - 1] == m_kind.trailingByte)
                CarryFrom(data, size, size - 1, joined);
            else
                s.DropCarried();
            return;
        }
        const uint32_t length = FrameLengthAt(data + start, size - start);
        // A frame whose bytes (or whose length field) have not all arrived is carried, never read past.
        if (size - start < length) {
            CarryFrom(data, size, start, joined);
            return;
        }
        const uint32_t field = LengthField(m_kind, data + start);
        if (Accepted(m_kind, data + start, length, field)) {
            Queue(data + start, length, field);
            pos = start + length;
        } else {
            pos = start + 1;  // a later header, also one inside the rejected bytes, may start a frame
        }
    }
}

uint32_t Reassembly::FrameLengthAt(const uint8_t* frame, uint32_t size) const {
    const uint32_t lengthEnd = uint32_t{m_kind.lengthOffset} + m_kind.lengthWidth;
    if (size < lengthEnd) return lengthEnd;  // at least up to the length field
    return LengthField(m_kind, frame) + m_kind.lengthAdd;
}

void Reassembly::CarryFrom(const uint8_t* data, uint32_t size, uint32_t from, bool joined) {
    CUart::State& s = m_state;
    // The partial frame carried before keeps its time when the carry still begins with it.
    const bool same = joined && from == 0 && s.partial;
    s.Carry(data + from, size - from);
    const bool partial = s.carried >= 2 && s.buffer[0] == m_kind.header[0] && s.buffer[1] == m_kind.header[1];
    if (partial && !same) {
        s.partialSince = platform::os::TickCount();
        s.partialHad = s.carried;
    }
    s.partial = partial;
}

uint32_t Reassembly::Allowance() const {
    const CUart::State& s = m_state;
    const uint32_t length = FrameLengthAt(s.buffer, s.carried);
    const uint64_t missing = length > s.partialHad ? length - s.partialHad : 0;
    const uint64_t bits = missing * kBitsPerByte * 1000;
    const uint64_t ms = m_baud != 0 ? (bits + m_baud - 1) / m_baud : 0;
    return static_cast<uint32_t>(ms) + kCarryMarginMs;
}

bool Reassembly::Overdue(uint32_t now) const {
    return m_state.partial && now - m_state.partialSince > Allowance();
}

void Reassembly::Queue(const uint8_t* frame, uint32_t length, uint32_t field) {
    if (!m_queue) return;
    uint8_t slot[kRxSlotSize] = {};
    uint32_t at = 0;
    slot[at++] = 1;
    if (m_kind.slotLengthByte) slot[at++] = static_cast<uint8_t>(field - 1);
    uint32_t copy = length - m_kind.copyTrim - m_kind.copyFrom;
    if (copy > kRxSlotSize - at) copy = kRxSlotSize - at;
    std::memcpy(slot + at, frame + m_kind.copyFrom, copy);
    // A full queue stalls the reader instead of losing the frame, until the port is told to stop.
    for (;;) {
        uint32_t slotLength = kRxSlotSize;
        if (m_queue->QueueIn(slot, &slotLength)) return;
        if (!m_queue->IsQueueFull() || m_state.stop) return;
        m_state.PausePoint();  // a rate change need not wait for the reader of the queue
        m_state.Nap(10);
    }
}

void CUart::ExplainMpeg(const uint8_t* bytes, uint32_t count) {
    std::lock_guard guard(m_state->reassemblyMutex);
    Reassembly(kMcuFrame, *m_state, m_rxQueue, m_baud).Run(bytes, count);
}

void CUart::ExplainTV(const uint8_t* bytes, uint32_t count) {
    std::lock_guard guard(m_state->reassemblyMutex);
    Reassembly(kLength16Frame, *m_state, m_rxQueue, m_baud).Run(bytes, count);
}

void CUart::ExplainDvbt(const uint8_t* bytes, uint32_t count) {
    std::lock_guard guard(m_state->reassemblyMutex);
    Reassembly(kDvbtFrame, *m_state, m_rxQueue, m_baud).Run(bytes, count);
}

uint32_t CUart::ExpireCarried() {
    std::lock_guard guard(m_state->reassemblyMutex);
    const uint8_t type = m_type;
    if (type > kLastPortType) return serial::SerialDevice::kWaitForever;
    const FrameKind* kind = nullptr;
    switch (kPortTypes[type].route) {
        case Route::McuFrame:
            kind = &kMcuFrame;
            break;
        case Route::Length16:
            kind = &kLength16Frame;
            break;
        case Route::Dvbt:
            kind = &kDvbtFrame;
            break;
        case Route::Module:
        case Route::Drop:
            return serial::SerialDevice::kWaitForever;
    }
    return Reassembly(*kind, *m_state, m_rxQueue, m_baud).Expire();
}

bool CUart::xSatelliteTunerPresent() {
    CProtocol* protocol = pSystemData ? pSystemData->m_pProtocol : nullptr;
    if (!protocol) return false;
    protocol->Lock(true);
    const bool present = (protocol->m_SysSettings.dwDeviceStatus & kDevSxmPresent) != 0;
    protocol->Lock(false);
    return present;
}

void CUart::UartPortSuspend(uint8_t type) {
    if (std::find(std::begin(kSxmBreakTypes), std::end(kSxmBreakTypes), type) == std::end(kSxmBreakTypes))
        return;
    CUart* satellite = pSystemData ? pSystemData->m_pXmUart : nullptr;
    if (satellite && satellite->ClosePort()) m_suspendedType = type;
}

void CUart::UartPortResume(uint8_t type) {
    if (std::find(std::begin(kSxmBreakTypes), std::end(kSxmBreakTypes), type) == std::end(kSxmBreakTypes))
        return;
    CUart* satellite = pSystemData ? pSystemData->m_pXmUart : nullptr;
    if (satellite && xSatelliteTunerPresent()) satellite->PortInit(type);
}
