#pragma once
// The MCU firmware transfer: carries an image to the MCU in fixed-size blocks, driven by the MCU's
// answers 148 (update mode entered), 149 (block taken) and 150 (checksum answer) that the tick
// dispatches under CProtocol::m_csLock. The transfer keeps its own copy of the image, so that whoever
// handed it over may let its buffer go at any time.
#include <cstdint>
#include <vector>

#include "platform/os/types.h"

class CProtocol;

class CUpgradeData {
public:
    static constexpr int kSmallBlock = 64;
    static constexpr int kLargeBlock = 128;
    static constexpr uint32_t kMaxSmallBlocks = 2018;  // 64-byte mode: data blocks sent at most
    static constexpr uint32_t kMaxBlocks = 65536;      // the block number goes out as 16 bits

    explicit CUpgradeData(CProtocol* protocol);
    virtual ~CUpgradeData();

    // Stores a copy of the image: 128-byte blocks when mode is 2, else 64. Refused (false, nothing
    // changed) when the length does not fit the block layout, so that no block reads past the image.
    BOOL InitUpgradeData(const uint8_t* image, int length, int mode);
    // Drops the image and the state (the transfer is over); later answers do nothing.
    void ClearUpgradeData();
    // frame points at the answer id; sender 1 is the tick, any other value advances without sending.
    void RxDataHandler(const uint8_t* frame, int sender);

    // Whether a length fits the layout of the given block size.
    static bool LengthFits(int length, int blockSize);

    // Read and written under CProtocol::m_csLock.
    uint32_t m_nBlockNo = 0;
    const uint8_t* m_pImage = nullptr;  // points into the owned copy
    int32_t m_nLength = 0;
    int32_t m_nRemain = 0;
    int32_t m_nBlockSize = kSmallBlock;
    uint8_t m_bFinished = 0;
    uint8_t m_bSuccess = 0;
    // The checksum of this image was asked for: only then is an answer 150 the final one.
    uint8_t m_bChecksumAsked = 0;

private:
    void xSendBlock(int sender);
    void xSendChecksum(int sender);

    CProtocol* m_pProtocol;
    std::vector<uint8_t> m_image;
};
