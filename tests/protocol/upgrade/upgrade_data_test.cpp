/*
 * Exercises the sending side of an MCU update by feeding answers to CUpgradeData and inspecting
 * the requests that come back. InitUpgradeData loads an image, answer 148 starts the sending, a
 * 149 acknowledges a block and draws the next 21 request, request 22 carries the checksum, and
 * answer 150 brings the result. Answer calls the handler directly, while the last test passes the
 * same messages through the ticking protocol. The image has to be loaded before 148 arrives, since
 * without one nothing is sent.
 */
#include "protocol/upgrade/upgrade_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/protocol/mcu/protocol_fixture.h"

namespace {

class UpgradeDataTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        StartupDone();
        // A fatal failure here keeps the test body from running, so U() can dereference the
        // pointer without a check of its own.
        ASSERT_NE(m_root->m_pUpgradeData, nullptr);
    }
    CUpgradeData& U() { return *m_root->m_pUpgradeData; }

    static Bytes Image(size_t length) {
        Bytes image(length);
        // The i * 7 term alone repeats every 256 bytes; adding i / 256 shifts each such page by
        // one, so a block taken from the neighbouring page does not compare equal.
        for (size_t i = 0; i < length; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 256);
        return image;
    }

    // Skips the receive path and the tick: the handler runs inside this call, so its effects can
    // be checked on the next line. Sender 1 is the one whose answers draw requests; other values
    // move the state without sending.
    void Answer(uint8_t id, const Bytes& data = {}, int sender = 1) {
        const Slot f = Frame(id, data);
        U().RxDataHandler(f.data(), sender);
    }

    struct Transfer {
        std::vector<uint16_t> blocks;
        // Stays -1 when no checksum request came, a value that no pair of bytes can produce.
        int checksum = -1;
    };
    // Plays the MCU: enters the update, takes every block, stops at the checksum request. Each block's
    // bytes are checked against the image.
    Transfer Run(const Bytes& image) {
        Transfer t;
        Answer(148);
        // The bound ends the loop even if requests never stop; it lies above the 65536 blocks that
        // a two-byte block number can tell apart.
        for (int guard = 0; guard < 70000; ++guard) {
            const Bytes req = TakeRequest();
            if (req.empty()) break;
            // Slot: command id, count, then the frame 5A A5 LEN CMD data.
            const uint8_t cmd = req[0];
            // Skips the two slot bytes and the four frame bytes, so d[0] and d[1] are the
            // big-endian block number or, in request 22, the checksum.
            const uint8_t* d = req.data() + 2 + 4;
            if (cmd == 22) {
                t.checksum = d[0] << 8 | d[1];
                break;
            }
            EXPECT_EQ(cmd, 21);
            const uint16_t block = static_cast<uint16_t>(d[0] << 8 | d[1]);
            // What remains after the slot bytes, the frame head and the block number is the
            // payload, which has to be a full block.
            const size_t size = req.size() - 2 - 4 - 2;
            EXPECT_EQ(size, static_cast<size_t>(U().m_nBlockSize));
            // The offset comes from the count of blocks taken so far, not from the number in the
            // request, so a skipped or repeated block shows up as wrong bytes.
            const size_t at = static_cast<size_t>(U().m_nBlockSize) * t.blocks.size();
            EXPECT_TRUE(at + size <= image.size() &&
                        std::equal(d + 2, d + 2 + size, image.begin() + static_cast<long>(at)))
                << "block " << block;
            t.blocks.push_back(block);
            // Echoes the block number, because an answer that names another block does not move
            // the transfer on.
            Answer(149, {d[0], d[1]});
        }
        return t;
    }
};

TEST_F(UpgradeDataTest, BlocksInOrderThenTheChecksumOfTheLayout) {
    struct Case {
        size_t length;
        int mode;
        size_t blocks;
        int checksumAt;  // first checksum byte's offset; 64-byte mode reads two bytes big-endian
    };
    // Mode 1 sends 64-byte blocks followed by two checksum bytes: 194 = 3 * 64 + 2, so the
    // checksum starts at 192, where the image holds 64 and 71, giving 0x4047. Mode 2 sends
    // 128-byte blocks and its checksum is the image's last byte, which is also part of the last
    // block.
    const Case cases[] = {
        {194, 1, 3, 192},
        {256, 2, 2, 255},
        {131072, 2, 1024, 131071},
        {32768, 2, 256, 32767},
        // Longer than the 2018 blocks the small mode sends: it stops there, checksum from the end.
        {2018 * 64 + 2 + 3 * 64 + 5, 1, 2018, 2018 * 64 + 2 + 3 * 64 + 5 - 2},
        {2018 * 64 + 2, 1, 2018, 2018 * 64},
    };
    for (const Case& c : cases) {
        Bytes image = Image(c.length);
        {
            // The caller's buffer goes at once: the transfer holds its own copy.
            auto caller = std::make_unique<Bytes>(image);
            ASSERT_TRUE(U().InitUpgradeData(caller->data(), static_cast<int>(c.length), c.mode)) << c.length;
        }
        const Transfer t = Run(image);
        ASSERT_EQ(t.blocks.size(), c.blocks) << c.length;
        for (size_t i = 0; i < t.blocks.size(); ++i) ASSERT_EQ(t.blocks[i], i) << c.length;
        const int expected =
            c.mode == 2 ? image[c.checksumAt] : (image[c.checksumAt] << 8 | image[c.checksumAt + 1]);
        EXPECT_EQ(t.checksum, expected) << c.length;
        EXPECT_EQ(U().m_bChecksumAsked, 1) << c.length;
        // The checksum has been asked for but not answered, so the transfer does not count as
        // finished yet.
        EXPECT_EQ(U().m_bFinished, 0);
    }
}

TEST_F(UpgradeDataTest, ChecksumAnswerSetsTheResult) {
    const Bytes image = Image(256);
    ASSERT_TRUE(U().InitUpgradeData(image.data(), 256, 2));
    struct Case {
        uint8_t d0;
        uint8_t success;
    };
    // Zero means success and the other values tried mean failure. Finished is set either way, so
    // the result has to be read from m_bSuccess. The success case sits between two failures to
    // show that the flag does not stick.
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{0x80, 0}}) {
        Answer(148);
        Answer(150, {c.d0});
        EXPECT_EQ(U().m_bFinished, 1);
        EXPECT_EQ(U().m_bSuccess, c.success) << int(c.d0);
    }
    // Entering the update again clears the result.
    Answer(148);
    EXPECT_EQ(U().m_bFinished, 0);
    EXPECT_EQ(U().m_bSuccess, 0);
}

TEST_F(UpgradeDataTest, LengthsThatDoNotFitAreRefused) {
    struct Case {
        int length;
        int mode;
        bool fits;
    };
    // Mode 2 needs a positive multiple of 128 and at most 65536 blocks, the range of a two-byte
    // number. Modes 0 and 1 need at least one 64-byte block plus exactly two bytes: 196 leaves 4
    // and is refused. From 2018 blocks on the remainder no longer matters, so 2018 * 64 + 3 passes
    // while 2017 * 64 + 3 does not.
    const Case cases[] = {
        {256, 2, true},
        {128, 2, true},
        {0, 2, false},
        {-128, 2, false},
        {255, 2, false},
        {257, 2, false},
        {65536 * 128, 2, true},
        {65537 * 128, 2, false},
        {66, 1, true},
        {194, 1, true},
        {2, 1, false},
        {64, 1, false},
        {196, 1, false},
        {2018 * 64 + 2, 1, true},
        {2018 * 64 + 3, 1, true},
        {2017 * 64 + 3, 1, false},
        {2017 * 64 + 2, 0, true},
    };
    for (const Case& c : cases) {
        // Zero and negative lengths still get a real one-byte buffer, so the refusal is due to the
        // length and not to a null pointer.
        const Bytes image = Image(c.length > 0 ? static_cast<size_t>(c.length) : 1);
        EXPECT_EQ(U().InitUpgradeData(image.data(), c.length, c.mode) != 0, c.fits)
            << c.length << " mode " << c.mode;
    }
    // A refusal leaves an earlier image in place.
    const Bytes good = Image(256);
    ASSERT_TRUE(U().InitUpgradeData(good.data(), 256, 2));
    EXPECT_FALSE(U().InitUpgradeData(good.data(), 255, 2));
    EXPECT_EQ(U().m_nLength, 256);
    EXPECT_FALSE(U().InitUpgradeData(nullptr, 256, 2));
}

TEST_F(UpgradeDataTest, NothingWithoutAnImageOrFromAnotherSender) {
    Answer(148);
    Answer(149, {0, 0});
    EXPECT_TRUE(NoRequest()) << "no image";

    const Bytes image = Image(256);
    ASSERT_TRUE(U().InitUpgradeData(image.data(), 256, 2));
    // Sender 0 gets no request, yet the block counts as taken: the block number goes to 1 and 256
    // - 128 = 128 bytes remain. The answers from sender 2 then carry the state to the checksum
    // step in the same silent way.
    Answer(148, {}, 0);
    EXPECT_TRUE(NoRequest());
    EXPECT_EQ(U().m_nBlockNo, 1u);
    EXPECT_EQ(U().m_nRemain, 128);
    Answer(149, {0, 0}, 2);
    Answer(149, {0, 1}, 2);
    EXPECT_TRUE(NoRequest());
    EXPECT_EQ(U().m_nRemain, 0);
    EXPECT_EQ(U().m_bChecksumAsked, 1);
}

TEST_F(UpgradeDataTest, ALateBlockAnswerAfterTheEndSendsNothing) {
    const Bytes image = Image(256);
    ASSERT_TRUE(U().InitUpgradeData(image.data(), 256, 2));
    const Transfer t = Run(image);
    ASSERT_EQ(t.blocks.size(), 2u);
    Answer(150, {0});
    // Drops the image, so the late 149 and even a new 148 find nothing to send.
    U().ClearUpgradeData();
    Answer(149, {0, 1});
    Answer(148);
    EXPECT_TRUE(NoRequest());
    EXPECT_EQ(U().m_pImage, nullptr);
}

TEST_F(UpgradeDataTest, TheTickDrivesTheTransfer) {
    const Bytes image = Image(256);
    ASSERT_TRUE(U().InitUpgradeData(image.data(), 256, 2));
    P().TxMcuUPGStartReq();
    Tick();
    EXPECT_EQ(SentCommands(), (std::vector<uint8_t>{20}));
    Receive(148);
    Tick(2);
    EXPECT_EQ(SentCommands(), (std::vector<uint8_t>{21}));
    // An answer for another block is not this block's: nothing moves on.
    Receive(149, {0, 1});
    Tick(2);
    EXPECT_EQ(SentCommands(), (std::vector<uint8_t>{}));
    Receive(149, {0, 0});
    Tick(2);
    EXPECT_EQ(SentCommands(), (std::vector<uint8_t>{21}));
    Receive(149, {0, 1});
    Tick(2);
    const std::vector<Bytes> frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][3], 22);
    // In mode 2 the checksum is a single byte sent as the low half of the two-byte field, hence
    // index 5, behind the four frame bytes and the zero high half.
    EXPECT_EQ(frames[0][5], image[255]);
    Receive(150, {0});
    Tick(2);
    EXPECT_EQ(U().m_bFinished, 1);
    EXPECT_EQ(U().m_bSuccess, 1);
}

}  // namespace
