/*
 * Runs one upgrade item at a time as a small state machine. UpgradeSoft records the item in
 * g_byUpgradeStep, tells the MCU and starts it; UpdateView, called every 100 ms, then moves the
 * MCU, decoder, Bluetooth or logo item on until it succeeds or fails. The system item differs: it
 * prepares a hand-over, starts the updater as a separate process and asks this program to quit.
 * System, MCU and Bluetooth files must be listed in the signed manifest before they are used.
 * Settings and MCU transfer fields are shared with the protocol and are read under its lock.
 */
#include "app/upgrade/upgrade_view.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "app/bootlogo/boot_logo.h"
#include "app/ui/ui.h"
#include "app/upgrade/update_tmp_record.h"
#include "app/upgrade/upgrade_checks.h"
#include "app/upgrade/upgrade_files.h"
#include "platform/media/media_library.h"
#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "platform/os/program_folder.h"
#include "platform/os/recursive_lock.h"
#include "platform/process/child_process.h"
#include "platform/process/device_file.h"
#include "platform/win/font_resource.h"
#include "platform/win/window.h"
#include "protocol/bt/bt_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"
#include "protocol/uart.h"
#include "protocol/upgrade/upgrade_data.h"

// Holds the item number plus 1 while an item runs. As globals, the step and the two delays outlast
// a view object, so a view built later carries on with the same item.
uint8_t g_byUpgradeStep = 0;
// UpdateView calls left until the logo is installed; 0 means that no installation is pending.
uint8_t g_byLogoDelay = 0;
// UpdateView calls left until the end key is sent; while it is not 0, UpgradeSoft starts nothing.
uint8_t g_byFinishDelay = 0;
UpgradeView* g_pUpgradeView = nullptr;

namespace {

using platform::os::LockGuard;

constexpr char16_t kProgramVersion[] = u"1.07.1.35";
constexpr char kFontFile[] = "arial-uni2.1.ttf";
constexpr char16_t kCardSystemIni[] = u"\\Storage Card\\TK58\\system.ini";
constexpr char16_t kCardUpdater[] = u"\\Storage Card\\TK58\\Upgrade.exe";
constexpr char16_t kUpdaterCopy[] = u"\\Data\\TK58\\Upgrade.exe";
constexpr char16_t kUpdateTmp[] = u"\\Data\\Update.tmp";
constexpr char16_t kMcuImage[] = u"\\Storage Card\\mcu.bin";
constexpr char16_t kMcuPort[] = u"COM7:";
// Card files of each item as the manifest lists them (below "\Storage Card\").
constexpr const char16_t* kSystemFiles[] = {u"TK58\\MPU.bin"};
// BTVer.bin has to be listed as well, although the search for update files finds the Bluetooth
// item without it.
constexpr const char16_t* kBTFiles[] = {u"BT.bin", u"bootloader.bin", u"flasher.bin", u"BTVer.bin"};
constexpr size_t kMaxMcuImage = CUpgradeData::kMaxBlocks * CUpgradeData::kLargeBlock;
// The OSD-language codes whose position is handed over ("nehz2a" read as three little-endian words).
constexpr uint16_t kLanguageCodes[] = {0x656E, 0x7A68, 0x6132};
constexpr uint32_t kLanguageBlock = 3;
constexpr uint32_t kLanguageOffset = 2060;
constexpr int kBTFlagUpgrading = 5;
constexpr int kBTFlagPowered = 6;
constexpr int kBTFlagReport = 26;
// Twice the time the progress display covers. It is compared with a 16-bit tick counter, so
// kMpegUpgradeTicks has to stay below 32768.
constexpr uint16_t kMpegGiveUpTicks = 2 * kMpegUpgradeTicks;

struct ItemBit {
    uint32_t index;
    uint8_t bit;
};
// Screen index and bit number differ: index 0 tests kUpgradeSystem, which is bit 3, and index 2
// tests kUpgradeMpeg, which is bit 0.
constexpr ItemBit kItemBits[] = {{0, kUpgradeSystem}, {1, kUpgradeMcu},   {2, kUpgradeMpeg},
                                 {3, kUpgradeBT},     {4, kUpgradeItem4}, {5, kUpgradeLogo}};

CProtocol* Protocol() {
    return RootProtocol();
}

// Without a protocol object the key is dropped silently, so callers need no test of their own.
void Key(uint8_t code, uint32_t value) {
    if (CProtocol* p = Protocol()) p->TxMcuKeyReq(code, value);
}

CUpgradeData* Transfer() {
    return pSystemData ? pSystemData->m_pUpgradeData : nullptr;
}

CBTData* BT() {
    return pSystemData ? pSystemData->m_pBTData : nullptr;
}

std::string FontPath() {
    // No separator is added here: the folder text has to end with one.
    return platform::os::ProgramFolder() + kFontFile;
}

// A text field of the settings block: at most its size, it may lack a terminator.
size_t CopyField(char16_t* out, size_t capacity, const char* field, size_t size) {
    size_t n = 0;
    while (n < size && n + 1 < capacity && field[n] != 0) {
        // Through unsigned char, byte 0xE9 becomes 0x00E9; a signed char would be extended to
        // 0xFFE9.
        out[n] = static_cast<unsigned char>(field[n]);
        ++n;
    }
    out[n] = 0;
    return n;
}

bool WriteDeviceFile(std::u16string_view path, const uint8_t* bytes, size_t count) {
    if (!platform::os::CreateParentFolders(path)) return false;
    const auto host = platform::os::ResolveDevicePath(path);
    if (!host) return false;
    FILE* f = std::fopen(host->c_str(), "w+b");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, count, f) == count;
    // The file is closed even after a short write, and a failing close counts as a failed write
    // because buffered bytes may be lost only then.
    return std::fclose(f) == 0 && ok;
}

void RemoveDeviceFile(std::u16string_view path) {
    if (const auto host = platform::os::ResolveDevicePath(path)) unlink(host->c_str());
}

}  // namespace

// --- the program's host ---

void UpgradeViewHost::ViewSendMessage(uint32_t id, uint32_t a, uint32_t b) {
    UI::ViewSendMessage(id, a, b, 0);
}

bool UpgradeViewHost::RemoveProgramFont() {
    return platform::win::RemoveFontResource(FontPath()) != 0;
}

void UpgradeViewHost::AddProgramFont() {
    platform::win::AddFontResource(FontPath());
}

void UpgradeViewHost::EndMediaControl() {
    ExitMediaControlMode(1);
}

void UpgradeViewHost::TakeMediaControl() {
    // The library has no call of its own for this: media control starts again with the media view's
    // next start (its device check), as after any exit.
}

void UpgradeViewHost::PostQuit() {
    platform::win::PostQuitMessage(0);
}

// --- the view ---

UpgradeView::UpgradeView(UpgradeViewHost* host) : m_pHost(host ? host : &m_programHost) {
    g_pUpgradeView = this;
}

UpgradeView::~UpgradeView() {
    // A view built later may have registered itself in the meantime; its pointer must stay.
    if (g_pUpgradeView == this) g_pUpgradeView = nullptr;
    // The updater replaces the program: it outlives this object.
    if (m_updater) m_updater->Detach();
}

// Of the running steps only the system one is cleared here. UpdateView has no case for it, so
// after a started updater nothing else would end it and UpgradeSoft would go on refusing every
// item.
void UpgradeView::OpenView() {
    // An item still running keeps its step, so that it reaches its end.
    if (g_byFinishDelay == 0 &&
        (g_byUpgradeStep == kUpgradeStepNone || g_byUpgradeStep == kUpgradeStepSystem))
        g_byUpgradeStep = kUpgradeStepNone;
    // With mode 2 LoadMcuImage expects a checksum of one byte; the same mode is passed on to the
    // transfer.
    m_nMode = 2;
}

// Ends the running item at once, without the finish delay. The failure key carries the step in its
// high byte, so it has to be sent before the step is cleared: item 1 has step 2 and sends 0x0201,
// where its start key was 0x0200. The result is 0 so that the start methods can return it
// directly.
BOOL UpgradeView::Fail(bool failureKey) {
    if (failureKey) Key(kKeyUpgradeStart, static_cast<uint32_t>(g_byUpgradeStep) << 8 | 1);
    Key(kKeyUpgradeEnd, 0);
    g_byUpgradeStep = kUpgradeStepNone;
    return 0;
}

// Only starts the wait; UpdateView counts it down and then sends the end key.
void UpgradeView::Finish() {
    g_byFinishDelay = kUpgradeFinishTicks;
}

BOOL UpgradeView::UpgradeSoft(uint32_t item) {
    // One item at a time: the wait after a finished item blocks a new start as well, so that its
    // end key cannot fall into the next item.
    if (g_byUpgradeStep != kUpgradeStepNone || g_byFinishDelay != 0) return 0;
    switch (item) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 5:
            break;
        default:
            return 0;  // starts nothing: no key either
    }
    // Set before anything is started, because Fail builds its key from the step and UpdateView
    // chooses the item's update by it. Item 3 becomes step 4.
    g_byUpgradeStep = static_cast<uint8_t>(item + 1);
    Key(kKeyUpgradeStart, static_cast<uint32_t>(g_byUpgradeStep) << 8);
    switch (item) {
        case 0:
            return StartSystem();
        case 1:
            return StartMcu();
        case 2:
            return StartMpeg();
        case 3:
            return StartBT();
        default:
            // The conversion starts two seconds later, from the update.
            g_byLogoDelay = kLogoDelayTicks;
            return 1;
    }
}

// --- system software ---

UpgradeView::HandOver UpgradeView::PrepareHandOver() {
    // Each flag is set as soon as its step is done, so that UndoHandOver takes back exactly what
    // happened. If the font cannot be removed, nothing further is prepared.
    HandOver done;
    if (!m_pHost->RemoveProgramFont()) return done;
    done.fontRemoved = true;
    m_pHost->EndMediaControl();
    done.mediaEnded = true;
    char16_t version[6] = {};
    uint16_t language = 0;
    if (CProtocol* p = Protocol()) {
        // Version and language are copied under one lock so that they belong together; the slow
        // file work below runs without it.
        LockGuard guard(p->m_csLock);
        CopyField(version, 6, p->m_SysSettings.szNewSystemVersion,
                  sizeof p->m_SysSettings.szNewSystemVersion);
        language = p->m_SysSettings.wOsdLanguage;
    }
    // The updater gets the position in the table, not the code: 0x7A68 gives 1, stored as the
    // bytes 01 00 00 00. A code that is not in the table gives 0, the same as the first entry.
    uint32_t index = 0;
    for (size_t i = std::size(kLanguageCodes); i-- > 0;) {
        if (kLanguageCodes[i] == language) {
            index = static_cast<uint32_t>(i);
            break;
        }
    }
    if (pDataManager) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8),
                                  static_cast<uint8_t>(index >> 16), static_cast<uint8_t>(index >> 24)};
        // The language has to be saved before MemFileExit closes the store.
        pDataManager->SaveData(kLanguageBlock, kLanguageOffset, sizeof bytes, bytes);
        pDataManager->MemFileExit();
    }
    const UpdateTmpRecord record = EncodeUpdateTmpRecord(version, kMcuPort);
    done.recordWritten = WriteDeviceFile(kUpdateTmp, record.data(), record.size());
    return done;
}

// Takes the steps back in the reverse of the order in which PrepareHandOver did them; for an empty
// HandOver it does nothing.
void UpgradeView::UndoHandOver(const HandOver& done) {
    if (done.recordWritten) RemoveDeviceFile(kUpdateTmp);
    if (done.mediaEnded) m_pHost->TakeMediaControl();
    if (done.fontRemoved) m_pHost->AddProgramFont();
    // The settings store opens again on its next use.
}

BOOL UpgradeView::StartSystem() {
    if (pSystemData) {
        pSystemData->SetSectionKeyValue(u"CustomerModel", u"Area", pSystemData->m_byArea, kCardSystemIni);
    }
    // The updater runs from a copy below the device root (it replaces the system it runs from); the
    // copy is what is hashed and what is run, through one descriptor.
    std::optional<platform::process::DeviceFile> updater;
    const auto manifest = LoadUpgradeManifest();
    bool listed = manifest.has_value();
    // Without a manifest the loop ends before the first file, so the manifest is only dereferenced
    // when it exists. One file that does not open or match rejects the whole item.
    for (const char16_t* file : kSystemFiles) {
        if (!listed) break;
        const auto f = platform::process::DeviceFile::Open(u"\\Storage Card\\" + std::u16string(file));
        listed = f && manifest->MatchesDescriptor(file, f->Descriptor());
    }
    // The mode 0700 makes the copy executable for its owner. The copy is hashed under the name of
    // the card's file, as the manifest knows only that one.
    if (listed && platform::process::CopyDeviceFile(kCardUpdater, kUpdaterCopy, 0700)) {
        updater = platform::process::DeviceFile::Open(kUpdaterCopy);
        if (updater && !manifest->MatchesDescriptor(u"TK58\\Upgrade.exe", updater->Descriptor()))
            updater.reset();
    }
    if (!updater) {
        // Also reached when nothing was copied; a copy that did not match must not stay behind.
        RemoveDeviceFile(kUpdaterCopy);
        Send(kUpgradeMsgFailed, 0);
        return Fail(false);
    }
    // Comes after all the checks, since from here on the program gives up its font and media
    // control. Only a failed start leads back.
    const HandOver done = PrepareHandOver();
    m_updater = platform::process::ChildProcess::Start(updater->Descriptor(), "Upgrade.exe");
    if (!m_updater) {
        UndoHandOver(done);
        Send(kUpgradeMsgFailed, 0);
        return Fail(false);
    }
    m_updater->Detach();
    // Quitting is requested only once the updater runs, so a failed start leaves the program in
    // use. The step stays set, which keeps UpgradeSoft from starting another item meanwhile.
    m_pHost->PostQuit();
    return 1;
}

// --- MCU ---

bool UpgradeView::LoadMcuImage(std::vector<uint8_t>& image, int mode) {
    image.clear();
    std::optional<platform::process::DeviceFile> file;
    for (int i = 0; i < kMcuImageTries && !file; ++i) {
        // The wait comes before every try, the first included, so the caller is blocked for at
        // least kMcuImageRetryMs and at most kMcuImageTries times that.
        platform::os::Sleep(kMcuImageRetryMs);
        file = platform::process::DeviceFile::Open(kMcuImage);
    }
    if (!file) return false;
    auto bytes = file->ReadAll(kMaxMcuImage);
    if (!bytes) return false;
    image = std::move(*bytes);
    bool ok;
    // Modes 2 and 5 end the image with an 8-bit sum of all bytes before it: FF 02 01 passes, as
    // 0x101 is cut to 0x01. The condition i + 1 < size, unlike size - 1, cannot wrap around for an
    // empty image.
    if (mode == 2 || mode == 5) {
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < image.size(); ++i) sum = static_cast<uint8_t>(sum + image[i]);
        ok = !image.empty() && sum == image.back();
    } else {
        // Other modes end with a 16-bit sum, low byte first: FF 02 01 01 passes, as FF + 02 =
        // 0x0101. Images shorter than the sum fail.
        uint16_t sum = 0;
        for (size_t i = 0; i + 2 < image.size(); ++i) sum = static_cast<uint16_t>(sum + image[i]);
        ok = image.size() >= 2 && sum == (image[image.size() - 2] | image[image.size() - 1] << 8);
    }
    // A caller never gets bytes whose sum did not match.
    if (!ok) image.clear();
    return ok;
}

BOOL UpgradeView::StartMcu() {
    std::vector<uint8_t> image;
    CUpgradeData* transfer = Transfer();
    CProtocol* p = Protocol();
    // The bytes checked against the manifest are the bytes sent.
    if (!transfer || !p || !LoadMcuImage(image, m_nMode) || !UpgradeBytesListed(u"MCU.bin", image))
        return Fail(true);
    {
        LockGuard guard(p->m_csLock);
        if (!transfer->InitUpgradeData(image.data(), static_cast<int>(image.size()), m_nMode))
            return Fail(true);
    }
    // Progress is measured from block 0 again, or UpdateMcu would stay silent until the block
    // number passed that of an earlier transfer.
    m_dwLastBlock = 0;
    p->TxMcuUPGStartReq();
    return 1;
}

void UpgradeView::UpdateMcu() {
    CUpgradeData* transfer = Transfer();
    CProtocol* p = Protocol();
    if (!transfer || !p) return;
    // The transfer is judged under the lock and only the outcome is carried out of it; messages
    // and requests follow after the lock is released.
    enum { kNone, kProgress, kDone, kFailed } outcome = kNone;
    uint32_t percent = 0;
    {
        LockGuard guard(p->m_csLock);
        if (!transfer->m_bFinished) {
            // Limits the messages to one for every kMcuProgressBlocks blocks. The test of the
            // length also protects the division below.
            if (transfer->m_nLength > 0 && transfer->m_nBlockNo >= m_dwLastBlock + kMcuProgressBlocks) {
                m_dwLastBlock = transfer->m_nBlockNo;
                // Scaled to 99 so that 100 is left for a confirmed success: 65536 of 131072 bytes
                // give 49. The product is formed in 64 bits because a large length times 99 would
                // not fit 32.
                percent =
                    static_cast<uint32_t>(static_cast<int64_t>(transfer->m_nLength - transfer->m_nRemain) *
                                          99 / transfer->m_nLength);
                outcome = kProgress;
            }
        } else if (!transfer->m_bChecksumAsked) {
            // An answer from before this image's checksum was asked for is not this image's result.
            transfer->m_bFinished = 0;
            transfer->m_bSuccess = 0;
        } else if (transfer->m_bSuccess) {
            transfer->ClearUpgradeData();
            outcome = kDone;
        } else {
            // Cleared so that the same failure is not reported again at the next call.
            transfer->m_bFinished = 0;
            outcome = kFailed;
        }
    }
    switch (outcome) {
        case kProgress:
            Send(kUpgradeMsgProgress, percent);
            break;
        case kDone:
            Send(kUpgradeMsgProgress, 100);
            // This item ends at once, without the finish delay that the decoder, Bluetooth and
            // logo items go through.
            Key(kKeyUpgradeEnd, 0);
            g_byUpgradeStep = kUpgradeStepNone;
            break;
        case kFailed:
            Send(kUpgradeMsgFailed, 100);
            // A failed transfer is not given up: the step stays, the block mark goes back to 0 and
            // the start is requested again.
            m_dwLastBlock = 0;
            p->TxMcuUPGStartReq();
            break;
        case kNone:
            break;
    }
}

// --- MPEG decoder ---

BOOL UpgradeView::StartMpeg() {
    CProtocol* p = Protocol();
    if (!p || !p->UpdMpeg()) {
        Send(kUpgradeMsgFailed, 0);
        return Fail(false);
    }
    m_wCountdown = kMpegUpgradeTicks;
    m_wMpegTicks = 0;
    if (pSystemData && pSystemData->m_pMPEG) {
        LockGuard guard(pSystemData->m_pMPEG->m_csLock);
        // The starting count for UpdateMpeg, which takes the decoder as updated only when the
        // count has changed.
        m_dwMpegRestarts = pSystemData->m_pMPEG->m_dwRestarts;
    }
    return 1;
}

void UpgradeView::UpdateMpeg() {
    if (m_wCountdown > 0) {
        --m_wCountdown;
        // The link gives no percentage here, so progress is estimated from time and sent at every
        // fifth call. With half the countdown left it is 50; at 0 the formula gives 100, which is
        // held at 99 until the decoder is really back.
        if (m_wCountdown % 5 == 0) {
            uint32_t percent = (kMpegUpgradeTicks - m_wCountdown) * 100u / kMpegUpgradeTicks;
            Send(kUpgradeMsgProgress, percent > 99 ? 99 : percent);
        }
    }
    // Goes on counting after the countdown has stopped at 0, which gives a slow decoder a second
    // period of the same length before the item fails.
    ++m_wMpegTicks;
    // Done when the decoder link reports the decoder ready again after the restart that ends its
    // update (counted by the link: the ready flag alone may be down for less than a tick).
    bool back = false;
    if (pSystemData && pSystemData->m_pMPEG) {
        CMPEG& m = *pSystemData->m_pMPEG;
        LockGuard guard(m.m_csLock);
        back = (m.m_dwStatusFlags & kMpegReady) != 0 && m.m_dwRestarts != m_dwMpegRestarts;
    }
    if (back) {
        Send(kUpgradeMsgProgress, 100);
        Send(kUpgradeMsgDone, 100);
        g_byUpgradeStep = kUpgradeStepNone;
        Finish();
    } else if (m_wMpegTicks >= kMpegGiveUpTicks) {
        Send(kUpgradeMsgFailed, 0);
        Fail(false);
    }
}

// --- Bluetooth module ---

BOOL UpgradeView::StartBT() {
    CBTData* bt = BT();
    if (!bt) {
        Send(kUpgradeMsgFailed, 0);
        return Fail(false);
    }
    if (!bt->GetBluetoothFlag(kBTFlagPowered)) bt->BTPowerControl(true);
    if (pSystemData && pSystemData->m_pBTUart) pSystemData->m_pBTUart->ClosePort();
    // The library reads the files itself: they are checked just before it is told to.
    bool listed = true;
    // After the first file that fails, the remaining ones are no longer hashed.
    for (const char16_t* file : kBTFiles) listed = listed && UpgradeFileListed(file);
    if (!listed || !bt->StartUpgrade()) {
        Send(kUpgradeMsgFailed, 0);
        return Fail(false);
    }
    return 1;
}

void UpgradeView::UpdateBT() {
    CBTData* bt = BT();
    if (!bt) return;
    if (bt->GetBluetoothFlag(kBTFlagReport)) {
        // Both values are read before the flag is cleared, since clearing it marks the report as
        // taken.
        const uint32_t a = bt->UpdateReportA();
        const uint32_t b = bt->UpdateReportB();
        bt->SetBluetoothFlag(kBTFlagReport, false);
        if (g_pUI) g_pUI->OnBTUpgradeProgress(a, b);
        return;
    }
    // The module's update ended without its last step (the module holds flag 5 until that report
    // was taken): the item failed.
    if (g_byUpgradeStep == kUpgradeStepBT && !bt->GetBluetoothFlag(kBTFlagUpgrading)) {
        Send(kUpgradeMsgFailed, 0);
        Fail(false);
    }
}

void UpgradeView::OnBTProgress(uint32_t kind, uint32_t value) {
    switch (kind) {
        case 1:
            // One value carries two numbers, in bits 0 to 7 and 16 to 23: 0x00030002 is sent as 2
            // and 3.
            Send(kUpgradeMsgBTStep, value & 0xFF, (value >> 16) & 0xFF);
            break;
        case 2:
            Send(kUpgradeMsgProgress, value);
            break;
        case 3:
            Send(kUpgradeMsgDone, value);
            // Other values are passed on as messages but leave the item running; only 6 ends it.
            if (value == 6) {
                g_byUpgradeStep = kUpgradeStepNone;
                Finish();
            }
            break;
        default:
            break;
    }
}

// --- boot logo ---

void UpgradeView::UpdateLogo() {
    // Does nothing while no installation is pending, and otherwise runs it once, at the call that
    // brings the delay from 1 to 0.
    if (g_byLogoDelay == 0 || --g_byLogoDelay != 0) return;
    if (InstallCardLogo() == 0) {
        Send(kUpgradeMsgProgress, 100);
        Send(kUpgradeMsgDone, 100);
        // The step stays at the logo until the finish delay is over; with g_byLogoDelay at 0 the
        // installation cannot run again.
        Finish();
    } else {
        Send(kUpgradeMsgFailed, 0);
        Fail(false);
    }
}

// --- every 100 ms ---

void UpgradeView::UpdateView() {
    // During the wait no item is updated. The call that brings the delay to 0 sends the end key
    // and clears the step, and only then can UpgradeSoft start another item.
    if (g_byFinishDelay != 0) {
        if (--g_byFinishDelay == 0) {
            Key(kKeyUpgradeEnd, 0);
            g_byUpgradeStep = kUpgradeStepNone;
        }
        return;
    }
    switch (g_byUpgradeStep) {
        case kUpgradeStepMcu:
            UpdateMcu();
            break;
        case kUpgradeStepMpeg:
            UpdateMpeg();
            break;
        case kUpgradeStepBT:
            UpdateBT();
            break;
        case kUpgradeStepLogo:
            UpdateLogo();
            break;
        default:
            break;
    }
}

// --- texts ---

const char16_t* UpgradeView::GetUpgradeText(uint32_t index) {
    // All texts share this one buffer: the next call overwrites the text returned before. Clearing
    // it first makes every index without a text return an empty one.
    std::memset(m_szText, 0, sizeof m_szText);
    constexpr size_t kCap = std::size(decltype(m_szText){});
    CProtocol* p = Protocol();
    if (index == 0) {
        // The count includes the terminator, so the buffer needs room for at least 10 units.
        std::char_traits<char16_t>::copy(m_szText, kProgramVersion, std::size(kProgramVersion));
        return m_szText;
    }
    if (index == 6) {
        if (CBTData* bt = BT()) {
            const char16_t* v = bt->GetSoftwareVer();
            // A null version gives an empty text, and a long one is cut so that the last unit
            // stays zero from the clearing above.
            for (size_t i = 0; v && v[i] != 0 && i + 1 < kCap; ++i) m_szText[i] = v[i];
        }
        return m_szText;
    }
    if (!p) return m_szText;
    LockGuard guard(p->m_csLock);
    SYSTEM_SETTINGS& s = p->m_SysSettings;
    switch (index) {
        case 1:
            // The dot is written into the settings block itself, under the lock, and stays there:
            // "10535" becomes "10.35". If the field is empty, CopyField still stops at its first
            // zero and the text is empty.
            s.szNewSystemVersion[2] = '.';
            CopyField(m_szText, kCap, s.szNewSystemVersion, 5);
            break;
        case 2:
            CopyField(m_szText, kCap, s.szMcuText1, sizeof s.szMcuText1);
            break;
        case 3:
            CopyField(m_szText, kCap, s.szNewMcuVersion, sizeof s.szNewMcuVersion);
            break;
        case 4:
            CopyField(m_szText, kCap, s.szMpegText1, sizeof s.szMpegText1);
            break;
        case 5:
            CopyField(m_szText, kCap, s.szNewMpegVersion, sizeof s.szNewMpegVersion);
            break;
        case 7:
            CopyField(m_szText, kCap, s.szNewBTVersion, sizeof s.szNewBTVersion);
            break;
        case 9:
            CopyField(m_szText, kCap, s.szNewItem4Version, sizeof s.szNewItem4Version);
            break;
        default:
            // 8: the unit keeps no current version of item 4.
            break;
    }
    return m_szText;
}

BOOL UpgradeView::GetUpgradeItem(uint32_t index) {
    CProtocol* p = Protocol();
    if (!p) return 0;
    uint8_t files;
    {
        LockGuard guard(p->m_csLock);
        files = p->m_SysSettings.byUpgradeFiles;
    }
    // With byUpgradeFiles 0x0A, the bits of system and MCU, indexes 0 and 1 give 1 and the others
    // 0; an index outside the table gives 0 as well.
    for (const ItemBit& item : kItemBits)
        if (item.index == index) return (files & item.bit) != 0 ? 1 : 0;
    return 0;
}
