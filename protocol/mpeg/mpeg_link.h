#pragma once
// CMpegLink: the driver of the MPEG decoder link. A queue of pending requests, each turned into one
// frame; the wait for its answer with a resend; and the modes that decide which requests come next
// (connect, read the catalogue, fetch names, follow playback). What it learns goes into CMPEG.
#include <cstddef>
#include <cstdint>

#include "platform/os/types.h"

class CMPEG;
class CMpegCodec;
class CMyQueue;

// MPEG_REQUEST_SLOT: one slot of the request queue; the rest of the slot is zero.
namespace mpeg_slot {
inline constexpr size_t kCode = 0;
inline constexpr size_t kArg = 1;  // 4 bytes, least significant first
inline constexpr size_t kUsed = 5;
}  // namespace mpeg_slot
inline constexpr uint32_t kMpegRequestSlots = 20;

// MpegLinkMode
enum : uint32_t {
    kMpegModeNone = 0,
    kMpegModeConnect = 1,
    kMpegModeCatalogue = 2,
    kMpegModeKey = 3,
    kMpegModeList = 4,
    kMpegModePlay = 5,
    kMpegModeIdle = 6,
    kMpegModeUpdate = 7,
    kMpegModeTexts = 8,
};

// Request codes.
enum : uint8_t {
    kMpegReqOpen = 0,
    kMpegReqState = 1,
    kMpegReqDevice = 2,
    kMpegReqKey = 5,
    kMpegReqPlayStatus = 9,
    kMpegReqPosition = 11,
    kMpegReqId3 = 13,
    kMpegReqStructure = 15,
    kMpegReqNames = 17,
    kMpegReqUpdate = 19,
    kMpegReqVersions = 21,
    kMpegReqGotoTrack = 26,
    kMpegReqGotoChapter = 27,
    kMpegReqGotoTime = 28,
};

class CMpegLink {
public:
    explicit CMpegLink(CMPEG* mpeg);
    virtual ~CMpegLink();
    CMpegLink(const CMpegLink&) = delete;
    CMpegLink& operator=(const CMpegLink&) = delete;

    // False when the queue or the codec could not be allocated.
    bool IsComplete() const { return m_queue != nullptr && m_codec != nullptr; }

    void Reset();
    void SendStep();
    void WatchStep();
    void RxData(const uint8_t* frame, uint32_t count);
    // Writes the next request's CMD and data bytes to out (room for capacity bytes).
    uint32_t TakeNextRequest(uint8_t* out, size_t capacity = 252);
    BOOL SwitchSource(uint8_t source);
    BOOL StartUpdate();
    void EnterMode(uint32_t mode, uint32_t arg);
    void RequestMode(uint32_t mode, uint32_t arg);
    uint16_t NextMissingName(uint16_t cursor) const;
    void QueueEntryNames(uint16_t folder, uint16_t file);
    static uint16_t MpegListPageStart(uint32_t position, uint32_t length);

    // Queue operations: a full queue drops the request.
    BOOL QueueRequest(uint8_t code, uint32_t arg = 0);
    BOOL QueueNames(uint32_t word) { return QueueRequest(kMpegReqNames, word); }
    BOOL QueueKey(uint32_t key) { return QueueRequest(kMpegReqKey, key); }

    // State, for the tick's tests and the benchmark.
    uint8_t SendState() const { return m_bySendState; }
    uint8_t WaitTicks() const { return m_byWaitTicks; }
    uint32_t LastSentCode() const { return m_dwLastSentCode; }
    uint32_t GotoTimeWaits() const { return m_dwGotoTimeWaits; }
    uint32_t QueuedRequests() const;
    CMpegCodec* Codec() const { return m_codec; }

private:
    void Restart(uint32_t mode);  // FileInit, StateInit, codec and link reset, then the mode
    bool IsMpegSourceSelected() const;

    CMPEG* m_mpeg = nullptr;
    CMyQueue* m_queue = nullptr;
    CMpegCodec* m_codec = nullptr;
    uint8_t m_bySendState = 0;
    uint8_t m_byTrigger = 0;
    uint8_t m_byWaitTicks = 0;
    uint8_t m_byIdlePollTicks = 0;
    uint32_t m_dwCurrentCode = 255;
    uint32_t m_dwCurrentArg = 0;
    uint32_t m_dwLastSentCode = 255;
    uint32_t m_dwGotoTimeWaits = 0;
};
