#pragma once
// CMpegCodec: frame builder and reply parser of the MPEG decoder link. Requests become the CMD and
// data bytes of one frame; each reply or report from the decoder is stored in the catalogue and
// answered with a result for the link. Every read of a frame stays within its count: bytes past the
// end read 0.
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "platform/os/types.h"
#include "protocol/ansi_code_page.h"
#include "protocol/mpeg/mpeg_text.h"

class CMPEG;
class CMpegLink;
class CSystemData;

// Results of a parse.
enum : uint32_t {
    kMpegResultNone = 0,
    kMpegResultRestarted = 1,
    kMpegResultDecoderState = 2,
    kMpegResultOtherItem = 3,
    kMpegResultInvalid = 4,
};

struct MpegParseResult {
    uint32_t code = kMpegResultNone;
    uint32_t value = 0;
};


// Structure packets hold 98 entries; the largest catalogue (511 folders, 5,999 files) takes 67.
inline constexpr uint32_t kMpegPacketEntries = 98;
inline constexpr uint32_t kMpegMaxPackets = 128;
// A names request's LEN is one byte: CMD, two count bytes, 2 per code and the check fit 255.
inline constexpr uint32_t kMpegMaxNameCodes = 125;
inline constexpr uint32_t kMpegNamesPerIdleRequest = 6;

class CMpegCodec {
public:
    // The settings, the sale area and the ports are the root's (pSystemData).
    explicit CMpegCodec(CMPEG* mpeg);
    virtual ~CMpegCodec();
    CMpegCodec(const CMpegCodec&) = delete;
    CMpegCodec& operator=(const CMpegCodec&) = delete;

    void SetLink(CMpegLink* link) { m_link = link; }

    // Builds request code into out (CMD first, at most capacity bytes) and returns the bytes written,
    // 0 when the request sends nothing. A resend keeps the busy count as it is.
    uint32_t BuildRequest(uint32_t code, uint32_t arg, uint8_t* out, size_t capacity, bool resend = false);
    // The count (CMD and data bytes) of the frame parsed next.
    void SetCount(uint32_t count) { m_count = count; }
    MpegParseResult* ParseReply(MpegParseResult* result, const uint8_t* frame, uint8_t id);
    BOOL DecodeText(const uint8_t* bytes, int length, char16_t* out, int capacity, uint8_t type);
    BOOL DecodeShiftJis(const uint8_t* bytes, int length, char16_t* out, int capacity);
    static char16_t LookupShiftJis(uint16_t code);
    void Reset();
    // The device status report 03, written at once on the decoder port.
    void SendStatusReport();

    // Structure packets still awaited (the busy count mirrors them).
    bool PacketAwaited(uint32_t packet) const { return packet < kMpegMaxPackets && m_awaited.test(packet); }
    uint32_t AwaitedPackets() const { return static_cast<uint32_t>(m_awaited.count()); }
    void ClearAwaitedPackets() { m_awaited.reset(); }

private:
    CSystemData* Root() const;
    mpeg_text::TextContext Context() const;
    // Data byte k (0 past the frame's count).
    uint8_t D(size_t k) const { return k + 1 < m_count ? m_frame[k + 1] : 0; }
    uint16_t D16(size_t k) const { return static_cast<uint16_t>(D(k) << 8 | D(k + 1)); }
    uint32_t DataCount() const { return m_count > 0 ? m_count - 1 : 0; }

    uint32_t BuildNames(uint32_t arg, uint8_t* out, size_t capacity, bool resend);
    // Codes of a list page of folder f for type t; returns the count written to codes.
    uint32_t PageCodes(uint16_t f, uint8_t t, uint32_t start, uint32_t size, uint16_t* codes) const;
    void SetAwaited(uint32_t packets);
    void MirrorAwaited();

    // Reply handlers (frame and count set).
    void RxPlain0(MpegParseResult&) {}
    void RxDecoderState(MpegParseResult& r);
    void RxDeviceState(MpegParseResult& r);
    void RxKeyRequest(MpegParseResult& r);
    void RxPlayStatus(MpegParseResult& r);
    void RxPlayStatusAnswer(MpegParseResult& r);
    void RxPosition(MpegParseResult& r);
    void RxPositionReport(MpegParseResult& r);
    void RxId3Answer(MpegParseResult& r);
    void RxId3Report(MpegParseResult& r);
    void RxStructure(MpegParseResult& r);
    void RxName(MpegParseResult& r);
    void RxUpdateAnswer(MpegParseResult& r);
    void RxUpgradeFiles(MpegParseResult& r);
    void RxVersions(MpegParseResult& r);
    void RxSysState19(MpegParseResult& r);
    void RxSysState20(MpegParseResult& r);
    void RxPlayNotice(MpegParseResult& r);
    void RxVideoEvent(MpegParseResult& r);
    void RxDecoderReset(MpegParseResult& r);
    void RxFrameRate(MpegParseResult& r);
    void RxResolution(MpegParseResult& r);
    void RxAudioUnsupported(MpegParseResult& r);
    void RxRegion(MpegParseResult& r);
    void RxZoom(MpegParseResult& r);
    void RxRestarted(MpegParseResult& r);
    // ID3 texts of either layout; true when at least one text was stored (plain) or always (tagged).
    bool ParseId3();
    void StoreTimes(size_t at);  // D at..at+5: play, disc total, total time
    void StorePositionHead();    // steps 1 and 2 of the position answer
    void StoreLanguage(size_t at, char16_t* field);

    struct Handler {
        uint8_t id;
        void (CMpegCodec::*handle)(MpegParseResult&);
    };
    static const Handler kHandlers[];

    CMPEG* m_mpeg = nullptr;
    CMpegLink* m_link = nullptr;
    const uint8_t* m_frame = nullptr;
    uint32_t m_count = 0;
    uint32_t m_ansiCodePage = kDefaultAnsiCodePage;
    bool m_emptyId3 = false;  // an empty 141 in mode 5 waits for the report 142
    std::bitset<kMpegMaxPackets> m_awaited;
};
