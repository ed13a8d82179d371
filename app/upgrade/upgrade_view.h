#pragma once
// UpgradeView: the upgrade screen (screen 74). It starts one item at a time (system software through
// the outside updater, the MCU's firmware over the MCU link, the MPEG decoder's, the Bluetooth
// module's, the boot logo), follows it every 100 ms and tells the layout with messages 7902 to 7905. Every
// item that starts ends by telling the MCU that the update is over (key 163), failed items included, so that
// the MCU link's upgrade gate always opens again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/view_base.h"
#include "platform/os/types.h"

namespace platform::process {
class ChildProcess;
}

inline constexpr uint32_t kUpgradeMsgProgress = 7902;  // {percent}
inline constexpr uint32_t kUpgradeMsgFailed = 7903;    // {0, or 100 for a failed MCU check}
inline constexpr uint32_t kUpgradeMsgDone = 7904;      // {100, or a Bluetooth step code}
inline constexpr uint32_t kUpgradeMsgBTStep = 7905;    // {a, b}

// g_byUpgradeStep values: the item in progress plus one.
inline constexpr uint8_t kUpgradeStepNone = 0;
inline constexpr uint8_t kUpgradeStepSystem = 1;
inline constexpr uint8_t kUpgradeStepMcu = 2;
inline constexpr uint8_t kUpgradeStepMpeg = 3;
inline constexpr uint8_t kUpgradeStepBT = 4;
inline constexpr uint8_t kUpgradeStepLogo = 6;

inline constexpr uint8_t kKeyUpgradeStart = 162;
inline constexpr uint8_t kKeyUpgradeEnd = 163;
inline constexpr uint8_t kUpgradeFinishTicks = 20;
inline constexpr uint8_t kLogoDelayTicks = 20;
inline constexpr uint16_t kMpegUpgradeTicks = 270;
inline constexpr uint32_t kMcuProgressBlocks = 21;
inline constexpr int kMcuImageTries = 20;
inline constexpr uint32_t kMcuImageRetryMs = 200;

extern uint8_t g_byUpgradeStep;
extern uint8_t g_byLogoDelay;
extern uint8_t g_byFinishDelay;

// What the view asks of the program; tests put one of their own in its place.
class UpgradeViewHost {
public:
    virtual ~UpgradeViewHost() = default;
    virtual void ViewSendMessage(uint32_t id, uint32_t a, uint32_t b);
    // The program's font file, given up while the updater replaces the program.
    virtual bool RemoveProgramFont();
    virtual void AddProgramFont();
    // The media library's control of its files.
    virtual void EndMediaControl();
    virtual void TakeMediaControl();
    virtual void PostQuit();
};

class UpgradeView : public ViewBase {
public:
    explicit UpgradeView(UpgradeViewHost* host = nullptr);
    ~UpgradeView() override;

    void OpenView() override;
    void UpdateView() override;

    // "UpgradeSoft": 1 when the item started (0 system software, 1 MCU, 2 MPEG decoder, 3 Bluetooth
    // module, 5 boot logo); 0 when it could not, while another runs, or for an item that starts nothing.
    BOOL UpgradeSoft(uint32_t item);
    // "GetUpgradeText": the text for an index (empty for other indexes), valid until the next call.
    const char16_t* GetUpgradeText(uint32_t index);
    // "GetUpgradeItem": 1 when the item's file was found.
    static BOOL GetUpgradeItem(uint32_t index);
    // Progress of the Bluetooth module's update (kind 1 to 3).
    void OnBTProgress(uint32_t kind, uint32_t value);

    // The MCU image: up to 20 tries 200 ms apart, then the checksum of the transfer mode.
    static bool LoadMcuImage(std::vector<uint8_t>& image, int mode);

private:
    void Send(uint32_t id, uint32_t a = 0, uint32_t b = 0) { m_pHost->ViewSendMessage(id, a, b); }
    // An item that started and failed: its failure key where it has one, then the end of the update.
    BOOL Fail(bool failureKey);
    BOOL StartSystem();
    BOOL StartMcu();
    BOOL StartMpeg();
    BOOL StartBT();
    void UpdateMcu();
    void UpdateMpeg();
    void UpdateBT();
    void UpdateLogo();
    void Finish();

    struct HandOver {
        bool fontRemoved = false;
        bool mediaEnded = false;
        bool recordWritten = false;
    };
    HandOver PrepareHandOver();
    void UndoHandOver(const HandOver& done);

    UpgradeViewHost m_programHost;
    UpgradeViewHost* m_pHost;
    int m_nMode = 2;
    uint32_t m_dwLastBlock = 0;
    uint16_t m_wCountdown = 0;
    uint16_t m_wMpegTicks = 0;
    uint32_t m_dwMpegRestarts = 0;
    std::unique_ptr<platform::process::ChildProcess> m_updater;
    char16_t m_szText[256] = {};
};

extern UpgradeView* g_pUpgradeView;
