#pragma once
// The window channel of a child process: the packets that travel on its socket pair, and the link that
// serves them on our side (the child's windows in platform/win, its messages to our main window).
//
// Packet (SOCK_SEQPACKET: one packet per message), little-endian, explicit:
//   offset  0  u8   version, kChildPacketVersion
//   offset  1  u8   kind (ChildPacketKind)
//   offset  2  u16  payload length, at most kChildPayloadMax
//   offset  4  u32  sequence: a Send's number, repeated by its Reply
//   offset  8  u32  message
//   offset 12  u32  wParam
//   offset 16  i32  lParam
//   offset 20       payload (exactly the length above)
// Kinds:
//   1 Announce    child -> us: a window of the child; payload its title, UTF-16LE (1 to 64 units)
//   2 Post        either way: a posted message; from the child only kMsgChildNotify and kMsgChildReady
//   3 Send        us -> child: a sent message, answered by a Reply with the same sequence
//   4 Reply       child -> us: lParam is the result
//   5 CopyData    child -> us: WM_COPYDATA; wParam the data kind, payload the data
//   6 State       us -> child: wParam 1 shown / 0 hidden, lParam 1 foreground / 0 not
//   7 Foreground  child -> us: the child brings its announced window to the front
// Anything else from the child (another kind, version, message, a wrong length) is dropped and counted.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/child_window.h"

namespace platform::process {

inline constexpr uint8_t kChildPacketVersion = 1;
inline constexpr size_t kChildHeaderSize = 20;
inline constexpr size_t kChildPayloadMax = 4096;
inline constexpr size_t kChildTitleMax = 64;
inline constexpr uint32_t kMsgChildReady = 1912;
inline constexpr uint32_t kMsgChildNotify = 3033;
// A child announces at most this many windows.
inline constexpr size_t kChildWindowMax = 4;

enum class ChildPacketKind : uint8_t {
    Announce = 1,
    Post = 2,
    Send = 3,
    Reply = 4,
    CopyData = 5,
    State = 6,
    Foreground = 7,
};

struct ChildPacket {
    ChildPacketKind kind = ChildPacketKind::Post;
    uint32_t sequence = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> EncodeChildPacket(const ChildPacket& packet);
// One packet as it came from the child; nothing when its form is wrong (the content is not judged).
std::optional<ChildPacket> ParseChildPacket(std::span<const uint8_t> bytes);

class ChildLink : public win::ChildWindowSink, public std::enable_shared_from_this<ChildLink> {
public:
    // channelFd stays owned by the caller (the ChildProcess) and must outlive Stop().
    static std::shared_ptr<ChildLink> Start(int channelFd);
    ~ChildLink() override;
    // Stops the reader and forgets the child's windows. Any thread but the reader's.
    void Stop();

    bool PostToChild(uint32_t message, win::WParam wParam, win::LParam lParam) override;
    std::optional<win::LResult> SendToChild(uint32_t message, win::WParam wParam, win::LParam lParam,
                                            uint32_t timeoutMs) override;
    void StateChanged(bool visible, bool foreground) override;

    // The child's window with this title (any of its windows when empty), null before it announced one.
    win::WindowHandle FindWindow(std::u16string_view title) const;
    uint64_t DroppedCount() const { return m_dropped.load(); }

    // What one packet from the child does (the reader calls it; tests call it directly).
    void Take(std::span<const uint8_t> bytes);

private:
    explicit ChildLink(int channelFd) : m_fd(channelFd) {}
    void Run();
    bool Write(const ChildPacket& packet);
    void Drop() { m_dropped.fetch_add(1); }

    int m_fd = -1;
    int m_stopFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stopped{false};  // no more writes or answers
    std::atomic<bool> m_stopRequested{false};
    std::atomic<uint64_t> m_dropped{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::map<uint32_t, std::optional<int32_t>> m_waiting;  // sequence -> the answer once it came
    uint32_t m_nextSequence = 1;
    std::vector<win::WindowHandle> m_windows;
    std::mutex m_writeMutex;
};

}  // namespace platform::process
