/*
 * Serves a child process's socket: outgoing calls become fixed-header packets, and one reader
 * thread turns incoming packets into window calls and answers. Run waits on the channel and on an
 * eventfd and hands packets to Take, which parses them and acts by kind. SendToChild meets the
 * reader in m_waiting: it files a slot under a sequence number, writes, then sleeps on m_replied
 * until Take fills the slot. m_mutex guards the slots and the window list, while m_writeMutex
 * covers the socket write. Stop ends the reader before it gives up the windows.
 */
#include "platform/process/child_link.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/win/window.h"

namespace platform::process {

namespace {

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t GetU16(std::span<const uint8_t> in, size_t at) {
    return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}
uint32_t GetU32(std::span<const uint8_t> in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// Relies on the enum values being contiguous from Announce to Foreground. A kind added after
// Foreground is refused until the upper bound here moves.
bool IsKnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(ChildPacketKind::Announce) &&
           kind <= static_cast<uint8_t>(ChildPacketKind::Foreground);
}

}  // namespace

std::vector<uint8_t> EncodeChildPacket(const ChildPacket& packet) {
    // A longer payload is cut, and the header carries the cut length: 5000 bytes become a
    // 4116-byte packet that says 4096, a length ParseChildPacket accepts.
    const size_t length = std::min(packet.payload.size(), kChildPayloadMax);
    std::vector<uint8_t> out(kChildHeaderSize + length);
    out[0] = kChildPacketVersion;
    out[1] = static_cast<uint8_t>(packet.kind);
    PutU16(out, 2, static_cast<uint16_t>(length));
    PutU32(out, 4, packet.sequence);
    PutU32(out, 8, packet.message);
    PutU32(out, 12, packet.wParam);
    PutU32(out, 16, static_cast<uint32_t>(packet.lParam));
    std::copy_n(packet.payload.begin(), length, out.begin() + kChildHeaderSize);
    return out;
}

std::optional<ChildPacket> ParseChildPacket(std::span<const uint8_t> bytes) {
    if (bytes.size() < kChildHeaderSize || bytes[0] != kChildPacketVersion || !IsKnownKind(bytes[1]))
        return std::nullopt;
    const size_t length = GetU16(bytes, 2);
    // The length must match exactly: a header that says 6 needs 26 bytes, neither more nor fewer.
    if (length > kChildPayloadMax || bytes.size() != kChildHeaderSize + length) return std::nullopt;
    ChildPacket packet;
    packet.kind = static_cast<ChildPacketKind>(bytes[1]);
    packet.sequence = GetU32(bytes, 4);
    packet.message = GetU32(bytes, 8);
    packet.wParam = GetU32(bytes, 12);
    packet.lParam = static_cast<int32_t>(GetU32(bytes, 16));
    packet.payload.assign(bytes.begin() + kChildHeaderSize, bytes.end());
    return packet;
}

std::shared_ptr<ChildLink> ChildLink::Start(int channelFd) {
    if (channelFd < 0) return nullptr;
    std::shared_ptr<ChildLink> link(new ChildLink(channelFd));
    link->m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (link->m_stopFd < 0) return nullptr;
    // The reader gets a raw pointer, so it does not keep the link alive; the destructor joins it
    // before the members go.
    link->m_reader = std::thread([raw = link.get()] { raw->Run(); });
    return link;
}

ChildLink::~ChildLink() {
    Stop();
    if (m_stopFd >= 0) close(m_stopFd);
}

void ChildLink::Stop() {
    // Its own flag: the reader also marks the link stopped when the child closes its end, and the
    // reader must still be joined then.
    if (m_stopRequested.exchange(true)) return;
    m_stopped.store(true);
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        (void)!write(m_stopFd, &one, sizeof one);
    }
    // Joined before the list is taken, so the reader cannot add a window afterwards.
    if (m_reader.joinable()) m_reader.join();
    std::vector<win::WindowHandle> windows;
    {
        // m_stopped was set without this mutex. Passing through it here means a sender that still
        // saw false is already asleep when notify_all runs, so it cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        windows.swap(m_windows);
    }
    m_replied.notify_all();
    for (win::WindowHandle w : windows) win::DestroyChildWindow(w);
}

void ChildLink::Run() {
    // One byte more than the largest packet. MSG_TRUNC makes recv return the real length, so a
    // packet of 5000 bytes shows up as 5000 although only 4117 were stored.
    std::vector<uint8_t> buffer(kChildHeaderSize + kChildPayloadMax + 1);
    for (;;) {
        pollfd p[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int r = poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p[1].revents & POLLIN)) return;
        // Data is looked at before a hang-up, so packets the child queued before closing are still
        // served.
        if (p[0].revents & POLLIN) {
            const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n == 0) break;  // the child closed its end
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                break;
            }
            if (static_cast<size_t>(n) > buffer.size()) {
                Drop();  // longer than any packet
                continue;
            }
            Take(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
        } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            break;
        }
    }
    // The channel is gone: nobody will answer a sent message any more.
    {
        std::lock_guard lock(m_mutex);
        m_stopped.store(true);
    }
    m_replied.notify_all();
}

void ChildLink::Take(std::span<const uint8_t> bytes) {
    const std::optional<ChildPacket> packet = ParseChildPacket(bytes);
    if (!packet) return Drop();
    switch (packet->kind) {
        case ChildPacketKind::Announce: {
            const size_t units = packet->payload.size() / 2;
            if (packet->payload.size() % 2 != 0 || units == 0 || units > kChildTitleMax) return Drop();
            std::u16string title(units, u'\0');
            for (size_t i = 0; i < units; ++i)
                title[i] = static_cast<char16_t>(packet->payload[2 * i] | packet->payload[2 * i + 1] << 8);
            {
                // The lock ends before the window is created, so CreateChildWindow runs without
                // it.
                std::lock_guard lock(m_mutex);
                if (m_windows.size() >= kChildWindowMax) return Drop();
            }
            const win::WindowHandle window = win::CreateChildWindow(title, shared_from_this());
            if (!window) return Drop();
            std::lock_guard lock(m_mutex);
            m_windows.push_back(window);
            return;
        }
        case ChildPacketKind::Post:
            if ((packet->message != kMsgChildNotify && packet->message != kMsgChildReady) ||
                !packet->payload.empty())
                return Drop();
            if (!win::PostMessage(win::GetMainWindow(), packet->message, packet->wParam, packet->lParam))
                Drop();
            return;
        case ChildPacketKind::Reply: {
            std::lock_guard lock(m_mutex);
            const auto it = m_waiting.find(packet->sequence);
            if (it == m_waiting.end() || it->second) return Drop();  // late or never asked
            it->second = packet->lParam;
            m_replied.notify_all();
            return;
        }
        case ChildPacketKind::CopyData:
            if (!win::PostCopyData(win::GetMainWindow(), packet->wParam, packet->payload)) Drop();
            return;
        case ChildPacketKind::Foreground: {
            const win::WindowHandle window = FindWindow({});
            if (!window || !win::RequestForeground(window)) Drop();
            return;
        }
        case ChildPacketKind::Send:
        case ChildPacketKind::State:
            return Drop();  // ours to send, never the child's
    }
}

// Does not wait for the child: a full socket gives false, and a closed one gives false instead of
// SIGPIPE.
bool ChildLink::Write(const ChildPacket& packet) {
    if (m_stopped.load()) return false;
    const std::vector<uint8_t> bytes = EncodeChildPacket(packet);
    std::lock_guard lock(m_writeMutex);
    const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return n == static_cast<ssize_t>(bytes.size());
}

bool ChildLink::PostToChild(uint32_t message, win::WParam wParam, win::LParam lParam) {
    ChildPacket packet;
    packet.kind = ChildPacketKind::Post;
    packet.message = message;
    packet.wParam = static_cast<uint32_t>(wParam);
    packet.lParam = static_cast<int32_t>(lParam);
    return Write(packet);
}

// Must not run on the reader thread, which is the one that delivers the reply. The result is empty
// on a failed write, a time-out or a stopped link.
std::optional<win::LResult> ChildLink::SendToChild(uint32_t message, win::WParam wParam, win::LParam lParam,
                                                   uint32_t timeoutMs) {
    ChildPacket packet;
    packet.kind = ChildPacketKind::Send;
    packet.message = message;
    packet.wParam = static_cast<uint32_t>(wParam);
    packet.lParam = static_cast<int32_t>(lParam);
    {
        std::lock_guard lock(m_mutex);
        packet.sequence = m_nextSequence++;
        // The empty slot is filed before the write, so even an immediate reply finds it; Take
        // drops a reply that has none.
        m_waiting[packet.sequence];
    }
    std::optional<win::LResult> answer;
    const bool written = Write(packet);
    std::unique_lock lock(m_mutex);
    if (written) {
        // Map nodes do not move, so the reference holds while other senders add or erase their
        // slots during the wait.
        auto& slot = m_waiting[packet.sequence];
        m_replied.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return slot.has_value() || m_stopped.load(); });
        if (slot) answer = *slot;
    }
    // Erased on each outcome: a reply that comes later finds no slot and is counted as dropped.
    m_waiting.erase(packet.sequence);
    return answer;
}

void ChildLink::StateChanged(bool visible, bool foreground) {
    ChildPacket packet;
    packet.kind = ChildPacketKind::State;
    packet.wParam = visible ? 1 : 0;
    packet.lParam = foreground ? 1 : 0;
    // The result is ignored: a state that cannot be sent is not repeated.
    Write(packet);
}

win::WindowHandle ChildLink::FindWindow(std::u16string_view title) const {
    return win::FindChildWindow(this, title);
}

}  // namespace platform::process
