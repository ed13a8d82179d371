#pragma once
// CTWCtrl: the video processor behind the stream device "TTW1:". Routes one video input to the
// screen, loads the picture levels, switches the register sets the overlay's keypad and programme
// guide need, and reads and sets the reverse-camera method. The device is opened by the constructor
// and stays open; every operation that talks to it does nothing while it is closed and runs under
// the object's lock.
//
// Lock order: SwitchTW8816Channel reads SYSTEM_SETTINGS (CProtocol::m_csLock) inside this lock, so
// nobody calls CTWCtrl while holding CProtocol::m_csLock.
#include <array>
#include <cstdint>

#include "platform/board/board.h"
#include "platform/os/recursive_lock.h"
#include "platform/os/types.h"

class CProtocol;

class CTWCtrl {
public:
    // Levels run 0 to 20; a stored level above that (an unset value) reads as the middle.
    static constexpr uint8_t kLevelCount = 21;
    static constexpr uint8_t kMiddleLevel = 10;
    static constexpr uint8_t kNoInput = 255;
    // The reverse-camera word of the method the boot stage uses.
    static constexpr uint16_t kBacksightWord = 0x5555;

    static const std::array<uint8_t, kLevelCount> kBrightnessTable;
    static const std::array<uint8_t, kLevelCount> kContrastTable;
    static const std::array<uint8_t, kLevelCount> kSaturationTable;

    // A level above 20 reads as the middle.
    static uint8_t ClampLevel(uint8_t level) { return level < kLevelCount ? level : kMiddleLevel; }

    // protocol: whose SYSTEM_SETTINGS the channel switch reads (the root's when null).
    explicit CTWCtrl(CProtocol* protocol = nullptr);
    ~CTWCtrl();
    CTWCtrl(const CTWCtrl&) = delete;
    CTWCtrl& operator=(const CTWCtrl&) = delete;

    void InitTW8816();
    void DeInitTW8816();
    // Routes input type (1 to 4 channel 1, 5, 8 and 9 channel 2, 7 channel 4; others none) with
    // mode (0, 2 or 3 select a mode word; others the normal word 0). Holds the lock through its
    // waits (up to 600 ms).
    void SwitchTW8816Channel(uint8_t type, uint8_t mode);
    void SetVideoBrightness(uint8_t level);
    void SetVideoContrast(uint8_t level);
    void SetVideoSaturation(uint8_t level);
    void SetVideoHue(uint8_t value);
    void SetColorCtlRegister();
    void SetVideoInputMode(bool mode);
    // variant: SYSTEM_SETTINGS::dwVideoOptions bit 0 (wide screen).
    void xWriteRegisters(uint8_t variant);
    void xRestoreRegisters(uint8_t variant);
    void xWriteRegistersDTV();
    void xRestoreRegistersDTV();
    uint8_t ChecKeypadMode();
    uint8_t CheckEPGMode();
    // 1 when the driver reports kBacksightWord, 0 for any other word, 255 when closed or failing.
    uint32_t GetBacksightStu();
    BOOL SetBacksightMth();
    void Lock(bool enter);
    // Maps value from the range {minimum, maximum, middle} to target's, piecewise linearly about the
    // middles; false with *out 0 when a divisor would be 0.
    static bool Mapping(int32_t value, const int32_t* source, int32_t* out, const int32_t* target);

    bool IsOpen() const { return m_hDevice != platform::board::kInvalidDevice; }
    uint8_t CurrentType() const { return m_byCurrType; }
    uint8_t CurrentClass() const { return m_byCurrClass; }
    uint8_t CurrentMode() const { return m_byCurrMode; }
    bool ChannelSetUp() const { return m_byChannelSetUp != 0; }

private:
    bool xIoControl(uint32_t code, const void* in, uint32_t inSize, void* out = nullptr,
                    uint32_t outSize = 0);
    void xWriteRegister(uint8_t reg, uint8_t value);
    void xLoadRegisterSet(const std::array<uint8_t, 8>& set);
    bool xSetUpChannel(uint8_t channel, uint8_t mode);
    CProtocol* xProtocol() const;

    platform::os::RecursiveLock m_csLock;
    platform::board::DeviceHandle m_hDevice = platform::board::kInvalidDevice;
    uint8_t m_byCurrType = kNoInput;
    uint8_t m_byCurrClass = 0;
    uint8_t m_byCurrMode = 0;
    uint8_t m_byChannelSetUp = 0;
    uint8_t m_byBrightness = 0;
    uint8_t m_byContrast = 0;
    uint8_t m_bySaturation = 0;
    uint8_t m_byKeypadMode = 0;
    uint8_t m_byEPGMode = 0;
    CProtocol* m_pProtocol = nullptr;
};
