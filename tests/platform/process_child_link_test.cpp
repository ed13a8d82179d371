/*
 * Checks the packet codec on bytes built by hand, then a running ChildLink with the test playing
 * the child. Packets reach the link directly through Take, or over the socket when a send waits
 * for its answer. What the link made of them shows in the messages posted to the main window, in
 * the dropped count or in the returned answer. The fixture creates the main window before it
 * starts the link, and stops the link before it closes the sockets.
 */
#include "platform/process/child_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/child_window.h"
#include "platform/win/window.h"

namespace {

using namespace platform::process;
namespace win = platform::win;

// A packet as a child writes it, byte by byte: version, kind, u16 length, sequence, message,
// wParam, lParam (all little-endian), payload.
std::vector<uint8_t> Raw(uint8_t kind, uint32_t message, uint32_t w, int32_t l, std::vector<uint8_t> payload = {},
                         uint8_t version = 1, int lengthSkew = 0, uint32_t sequence = 0) {
    std::vector<uint8_t> b = {version, kind};
    // A skew makes the length field disagree with the payload: three bytes with a skew of -1
    // announce 2 while 3 follow.
    const uint16_t length = static_cast<uint16_t>(static_cast<int>(payload.size()) + lengthSkew);
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(static_cast<uint8_t>(length >> 8));
    // Shifting gives the same byte order on every host: 0x01020304 goes out as 04 03 02 01.
    for (uint32_t v : {sequence, message, w, static_cast<uint32_t>(l)})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// UTF-16LE without a terminator, so "NAVI" becomes 8 bytes.
std::vector<uint8_t> Title(const std::u16string& t) {
    std::vector<uint8_t> out;
    for (char16_t c : t) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

TEST(ChildPacketTest, ParsesTheLayoutAsWritten) {
    // The four sequence bytes all differ, so a wrong byte order would show, and -7 shows that
    // lParam keeps its sign on the way through an unsigned word.
    const std::vector<uint8_t> bytes = Raw(2, 3033, 80, -7, {}, 1, 0, 0x01020304);
    const auto packet = ParseChildPacket(bytes);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->kind, ChildPacketKind::Post);
    EXPECT_EQ(packet->sequence, 0x01020304u);
    EXPECT_EQ(packet->message, 3033u);
    EXPECT_EQ(packet->wParam, 80u);
    EXPECT_EQ(packet->lParam, -7);
    // And what we write is what a child reads.
    EXPECT_EQ(EncodeChildPacket(*packet), bytes);
}

TEST(ChildPacketTest, RefusesWrongForms) {
    // Exactly the limit has to pass; one byte more, in the third case, must not.
    const std::vector<uint8_t> full(kChildPayloadMax, 0xAB);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"largest payload", Raw(5, 0, 7, 0, full), true},
        {"empty payload", Raw(2, 1912, 0, 0), true},
        {"payload over 4 KiB", Raw(5, 0, 7, 0, std::vector<uint8_t>(kChildPayloadMax + 1)), false},
        {"length one short", Raw(5, 0, 7, 0, {1, 2, 3}, 1, -1), false},
        {"length one long", Raw(5, 0, 7, 0, {1, 2, 3}, 1, +1), false},
        {"another version", Raw(2, 3033, 0, 0, {}, 2), false},
        {"kind 0", Raw(0, 3033, 0, 0), false},
        {"kind 8", Raw(8, 3033, 0, 0), false},
        {"header cut", std::vector<uint8_t>(kChildHeaderSize - 1, 1), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseChildPacket(c.bytes).has_value(), c.ok) << c.what;
}

// A link over a real socket pair, with a main window whose posted messages the test reads.
class ChildLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::RegisterClass(u"ChildLinkTest", &win::DefWindowProc);
        m_main = win::CreateWindow(u"ChildLinkTest", u"main", 0);
        // Posted() keeps only messages for m_main, so the tests need it to be the main window and
        // not one left over from an earlier test.
        ASSERT_EQ(win::GetMainWindow(), m_main);
        // SOCK_SEQPACKET keeps packet bounds: one send arrives as one recv.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, m_pair), 0);
        m_link = ChildLink::Start(m_pair[0]);
        ASSERT_TRUE(m_link);
    }
    void TearDown() override {
        // The link has a reader on the socket, so it stops before the descriptors are closed and
        // their numbers can be reused.
        m_link->Stop();
        m_link.reset();
        close(m_pair[0]);
        close(m_pair[1]);
        win::Message msg;
        // Messages left in the queue would otherwise turn up in the next test.
        while (win::PeekMessage(&msg)) {
        }
        win::DestroyWindow(m_main);
        win::UnregisterClass(u"ChildLinkTest");
    }
    // Empties the queue on each call, so a caller sees only what came since the last call;
    // messages for other windows are thrown away.
    std::vector<win::Message> Posted() {
        std::vector<win::Message> out;
        win::Message msg;
        while (win::PeekMessage(&msg))
            if (msg.window == m_main) out.push_back(msg);
        return out;
    }
    win::WindowHandle m_main = nullptr;
    int m_pair[2] = {-1, -1};
    std::shared_ptr<ChildLink> m_link;
};

TEST_F(ChildLinkTest, TakesOnlyTheChildsMessagesAndCountsTheRest) {
    // "ready" and "another message" differ in the message number alone, so the number decides. The
    // title of 65 units is 130 bytes, far below the payload limit, so it is refused as a title and
    // not as a malformed packet.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    } cases[] = {
        {"notice", Raw(2, 3033, 80, 0), true},
        {"ready", Raw(2, 1912, 0, 0), true},
        {"copy-data", Raw(5, 0, 44, 0, std::vector<uint8_t>(224)), true},
        {"another message", Raw(2, 0x0010, 0, 0), false},
        {"a notice with a payload", Raw(2, 3033, 80, 0, {1, 2}), false},
        {"a send from the child", Raw(3, 3033, 35, 0), false},
        {"a state from the child", Raw(6, 0, 1, 1), false},
        {"a reply nobody asked for", Raw(4, 3033, 0, 1, {}, 1, 0, 99), false},
        {"front before any window", Raw(7, 0, 0, 0), false},
        {"a title of odd length", Raw(1, 0, 0, 0, {'N', 0, 'A'}), false},
        {"an empty title", Raw(1, 0, 0, 0), false},
        {"a title of 65 units", Raw(1, 0, 0, 0, Title(std::u16string(65, u'x'))), false},
    };
    for (const Case& c : cases) {
        // The cases share one link and its count keeps growing, so each case looks at the
        // difference.
        const uint64_t before = m_link->DroppedCount();
        m_link->Take(c.bytes);
        EXPECT_EQ(m_link->DroppedCount() - before, c.taken ? 0u : 1u) << c.what;
        EXPECT_EQ(Posted().size(), c.taken ? 1u : 0u) << c.what;
    }
}

TEST_F(ChildLinkTest, CopyDataIsACopyOfThePayload) {
    std::vector<uint8_t> data = {'1', 0, '2', 0};
    m_link->Take(Raw(5, 0, 47, 0, data));
    const std::vector<win::Message> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, win::WM_COPYDATA);
    EXPECT_EQ(posted[0].wParam, 47u);
    const auto* copy = reinterpret_cast<const win::COPYDATASTRUCT*>(posted[0].lParam);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->dwData, 47u);
    // Asserted before the compare, which reads this many bytes.
    ASSERT_EQ(copy->cbData, data.size());
    EXPECT_EQ(std::memcmp(copy->lpData, data.data(), data.size()), 0);
}

TEST_F(ChildLinkTest, AnnouncedWindowsAreFoundByTitleUpToTheLimit) {
    EXPECT_EQ(m_link->FindWindow(u"NAVI"), nullptr);
    m_link->Take(Raw(1, 0, 0, 0, Title(u"NAVI")));
    const win::WindowHandle navi = m_link->FindWindow(u"NAVI");
    ASSERT_NE(navi, nullptr);
    EXPECT_TRUE(win::IsChildWindow(navi));
    EXPECT_EQ(m_link->FindWindow(u"navi"), nullptr);  // exact titles only
    // With an empty title the link returns NAVI, the one window announced so far.
    EXPECT_EQ(m_link->FindWindow({}), navi);
    // Counting from 1 leaves room for NAVI, so the loop ends at exactly kChildWindowMax windows.
    // The titles "Wx", "Wxx" and so on are all different.
    for (size_t i = 1; i < kChildWindowMax; ++i) m_link->Take(Raw(1, 0, 0, 0, Title(u"W" + std::u16string(i, u'x'))));
    const uint64_t before = m_link->DroppedCount();
    m_link->Take(Raw(1, 0, 0, 0, Title(u"ONE MORE")));
    EXPECT_EQ(m_link->DroppedCount(), before + 1);
    EXPECT_EQ(m_link->FindWindow(u"ONE MORE"), nullptr);
    // Stopping the link forgets its windows.
    m_link->Stop();
    EXPECT_FALSE(win::IsChildWindow(navi));
}

TEST_F(ChildLinkTest, ASentMessageIsAnsweredThroughTheChannel) {
    // The child needs its own thread because SendToChild blocks until the reply is in.
    std::thread child([fd = m_pair[1]] {
        uint8_t buffer[64];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // A header without payload: 4 bytes of version, kind and length, then four 32-bit words.
        ASSERT_EQ(n, 20);
        EXPECT_EQ(buffer[1], 3);  // a send
        uint32_t sequence = 0;
        std::memcpy(&sequence, buffer + 4, 4);
        // The reply repeats the sequence of the send, which ties it to the waiting call; the
        // unasked reply with sequence 99 above is dropped. The answer travels in lParam.
        const std::vector<uint8_t> reply = Raw(4, 3033, 0, 41, {}, 1, 0, sequence);
        send(fd, reply.data(), reply.size(), 0);
    });
    const std::optional<win::LResult> answer = m_link->SendToChild(3033, 35, 0, 60'000);
    child.join();
    EXPECT_EQ(answer, std::optional<win::LResult>(41));
}

TEST_F(ChildLinkTest, ASendToAChildThatClosedItsEndIsNotDelivered) {
    close(m_pair[1]);
    // TearDown closes this entry again; -1 makes that call fail harmlessly instead of closing a
    // reused number.
    m_pair[1] = -1;
    // The reader sees the end and gives up on answers; the wait does not run out its time.
    EXPECT_FALSE(m_link->SendToChild(3033, 35, 0, 60'000).has_value());
}

}  // namespace
