/*
 * Steps a stored firmware image through the MCU's update mode, one block per answer.
 * InitUpgradeData checks and copies the image; from then on RxDataHandler moves the transfer: 148
 * starts it at block 0, 149 brings the next block or, once the data is through, the checksum, and
 * 150 records the result. Progress lives in m_nBlockNo and m_nRemain, which xSendBlock moves
 * together.
 */
#include "protocol/upgrade/upgrade_data.h"

#include "protocol/mcu/protocol.h"

namespace {

constexpr uint8_t kEnteredUpgrade = 148;
constexpr uint8_t kBlockTaken = 149;
constexpr uint8_t kChecksumAnswer = 150;

}  // namespace

CUpgradeData::CUpgradeData(CProtocol* protocol) : m_pProtocol(protocol) {}

CUpgradeData::~CUpgradeData() = default;

// With 64-byte blocks a length of 130 fits (two blocks and the checksum) and 128 does not; with
// 128-byte blocks 256 fits.
bool CUpgradeData::LengthFits(int length, int blockSize) {
    if (blockSize == kLargeBlock) {
        return length > 0 && length % kLargeBlock == 0 &&
               static_cast<uint32_t>(length / kLargeBlock) <= kMaxBlocks;
    }
    if (blockSize != kSmallBlock || length < kSmallBlock + 2) return false;
    // Data and a 2-byte checksum, or long enough for the 2018 blocks the transfer stops at.
    return length % kSmallBlock == 2 || length >= static_cast<int>(kMaxSmallBlocks) * kSmallBlock + 2;
}

BOOL CUpgradeData::InitUpgradeData(const uint8_t* image, int length, int mode) {
    const int blockSize = mode == 2 ? kLargeBlock : kSmallBlock;
    // Checked before any member changes, so a refused image leaves a loaded one as it was.
    if (image == nullptr || !LengthFits(length, blockSize)) return 0;
    m_image.assign(image, image + length);
    // Taken after assign, which may move the vector's storage.
    m_pImage = m_image.data();
    m_nBlockSize = blockSize;
    m_nBlockNo = 0;
    m_nLength = length;
    m_nRemain = length;
    m_bFinished = 0;
    m_bSuccess = 0;
    m_bChecksumAsked = 0;
    return 1;
}

void CUpgradeData::ClearUpgradeData() {
    m_image.clear();
    m_image.shrink_to_fit();
    m_pImage = nullptr;
    m_nBlockNo = 0;
    m_nLength = 0;
    m_nRemain = 0;
    m_bFinished = 0;
    m_bSuccess = 0;
    m_bChecksumAsked = 0;
}

void CUpgradeData::xSendBlock(int sender) {
    if (sender == 1 && m_pProtocol != nullptr) {
        m_pProtocol->TxMcuUPGDataReq(static_cast<uint16_t>(m_nBlockNo), m_pImage + m_nBlockSize * m_nBlockNo,
                                     static_cast<uint16_t>(m_nBlockSize));
    }
    ++m_nBlockNo;
    m_nRemain -= m_nBlockSize;
}

void CUpgradeData::xSendChecksum(int sender) {
    m_bChecksumAsked = 1;
    if (sender != 1 || m_pProtocol == nullptr) return;
    uint16_t sum;
    if (m_nBlockSize == kSmallBlock) {
        // High byte first: final bytes 0x12, 0x34 go out as 0x1234.
        sum = static_cast<uint16_t>(m_pImage[m_nLength - 2] << 8 | m_pImage[m_nLength - 1]);
    } else {
        // Here the sum is one byte, which also went out as the end of the last block.
        sum = m_pImage[m_nLength - 1];
    }
    m_pProtocol->TxMcuUPGCheckSumReq(sum);
}

void CUpgradeData::RxDataHandler(const uint8_t* frame, int sender) {
    if (frame == nullptr || m_pImage == nullptr) return;
    switch (frame[0]) {
        case kEnteredUpgrade:
            m_nBlockNo = 0;
            m_nRemain = m_nLength;
            m_bFinished = 0;
            m_bSuccess = 0;
            m_bChecksumAsked = 0;
            xSendBlock(sender);
            break;
        case kBlockTaken:
            if (m_nBlockSize == kSmallBlock) {
                // Ends a longer image after 2018 blocks by leaving just the checksum to send.
                if (m_nBlockNo >= kMaxSmallBlocks) m_nRemain = 2;
                // For 130 bytes m_nRemain runs 130, 66, 2. It stays 2 afterwards, so a repeated
                // 149 asks for the checksum again.
                if (m_nRemain == 2) {
                    xSendChecksum(sender);
                    return;
                }
            } else if (m_nRemain == 0) {
                xSendChecksum(sender);
                return;
            }
            xSendBlock(sender);
            break;
        case kChecksumAnswer:
            m_bFinished = 1;
            m_bSuccess = frame[1] == 0 ? 1 : 0;
            break;
        default:
            break;
    }
}
