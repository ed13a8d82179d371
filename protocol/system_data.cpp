#include "protocol/system_data.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/board/board.h"
#include "platform/ini/ini_file.h"
#include "platform/os/clock.h"
#include "platform/os/device_path.h"
#include "protocol/bt/bt_data.h"
#include "protocol/dab/dab_data.h"
#include "protocol/hd/hd_data.h"
#include "protocol/sxm/sxm_data.h"
#include "protocol/dvbt/dvbt_data.h"
#include "protocol/ipod/ipod_data.h"
#include "protocol/light/light_data.h"
#include "protocol/mcu/protocol.h"
#include "protocol/mcu/protocol_drv.h"
#include "protocol/mpeg/mpeg.h"
#include "protocol/mpeg/mpeg_link.h"
#include "protocol/pandora/pndr_data.h"
#include "protocol/my_queue.h"
#include "protocol/radio/radio_data.h"
#include "protocol/uart.h"
#include "protocol/upgrade/upgrade_data.h"
#include "protocol/video/tw_ctrl.h"

namespace {

constexpr const char16_t* kDebugIni = u"\\FlashDisk\\TK58\\debug.ini";
using platform::ini::kSystemIni;
constexpr const char16_t* kDefaultLogPath = u"\\SDMMC\\AppLog.txt";
constexpr uint32_t kIniTextMax = 260;

// Slot counts of the root's queues (every slot 521 bytes).
constexpr uint32_t kMcuRxSlots = 30;
constexpr uint32_t kMcuTxSlots = 20;
constexpr uint32_t kEventSlots = 10;
constexpr uint32_t kMpegRxSlots = 30;
constexpr uint32_t kDvbtRxSlots = 80;
constexpr uint32_t kBTTxSlots = 20;
constexpr uint32_t kXmTxSlots = 20;

// The two GPIO outputs that route the line shared by the HD Radio and DVB-T modules.
constexpr uint32_t kLineSwitchFirst = 0x20003;
constexpr uint32_t kLineSwitchSecond = 0x10019;
struct LineRoute {
    int channel;
    uint32_t first;   // level of kLineSwitchFirst
    uint32_t second;  // level of kLineSwitchSecond
};
constexpr LineRoute kLineRoutes[] = {{6, 0, 0}, {7, 1, 0}, {20, 1, 0}, {8, 0, 1}};
constexpr LineRoute kLineOff = {-1, 1, 1};  // any other channel

// The ports behind the shared line, by the source that uses them.
struct PublicChannel {
    int channel;
    CUart* CSystemData::*port;
    uint8_t type;
};
constexpr PublicChannel kPublicChannels[] = {
    {6, &CSystemData::m_pPublicUart, kPortHdRadio},
    {8, &CSystemData::m_pDvbtUart, kPortDvbt},
};

// Ports opened by InitData whatever the area.
struct AlwaysPort {
    CUart* CSystemData::*port;
    uint8_t type;
};
constexpr AlwaysPort kAlwaysPorts[] = {
    {&CSystemData::m_pMcuUart, kPortMcu},
    {&CSystemData::m_pMpegUart, kPortMpeg},
    {&CSystemData::m_pBTUart, kPortBluetooth},
};
// Sale areas without a DAB module.
constexpr uint8_t kAreasWithoutDab[] = {0, 4};

// Ports whose rate ChangeBaudRate may change, by SourceId.
struct RatePort {
    int sourceId;
    CUart* CSystemData::*port;
};
constexpr RatePort kRatePorts[] = {{7, &CSystemData::m_pXmUart}, {15, &CSystemData::m_pBTUart}};

// An allocation that fails leaves the pointer null; construction goes on.
template <typename T, typename... Args>
T* Create(Args&&... args) {
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

template <typename T>
void Destroy(T*& object) {
    delete object;
    object = nullptr;
}

std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

}  // namespace

CSystemData::CSystemData() {
    // 1. Model bytes, then the configuration files (log settings cleared before they are read).
    m_byModule = m_byArea = m_byNavi = 0;
    m_logEnable = 0;
    std::memset(m_logPath, 0, sizeof m_logPath);
    m_logEnable = GetSectionKeyValue(u"Debug", u"LogEnable", 0, kDebugIni);
    GetSectionKeyString(u"Debug", u"LogPath", kDefaultLogPath, m_logPath, kIniTextMax, kDebugIni);
    m_byModule = static_cast<uint8_t>(GetSectionKeyValue(u"CustomerModel", u"Module", 0, kSystemIni) & 0xFF);
    m_byArea = static_cast<uint8_t>(GetSectionKeyValue(u"CustomerModel", u"Area", 0, kSystemIni) & 0xFF);
    m_byNavi = static_cast<uint8_t>(GetSectionKeyValue(u"CustomerModel", u"Navi", 0, kSystemIni) & 0xFF);
    m_logFile = nullptr;

    // 2. Video switch, disc catalogue, MPEG decoder link.
    m_pTWCtrl = Create<CTWCtrl>();
    // Without its tables or its queue there is no catalogue and no link; every user checks.
    m_pMPEG = Create<CMPEG>();
    if (m_pMPEG != nullptr && !m_pMPEG->HasTables()) Destroy(m_pMPEG);
    if (m_pMPEG != nullptr) m_pMpegLink = Create<CMpegLink>(m_pMPEG);
    if (m_pMpegLink != nullptr && !m_pMpegLink->IsComplete()) Destroy(m_pMpegLink);
    if (m_pMpegLink == nullptr) Destroy(m_pMPEG);

    // 3. Queues of the MCU and the MPEG decoder, and the UI event queue.
    m_pMcuRxQueue = Create<CMyQueue>(kMcuRxSlots, kQueueSlotSize);
    m_pMcuTxQueue = Create<CMyQueue>(kMcuTxSlots, kQueueSlotSize);
    m_pEventQueue = Create<CMyQueue>(kEventSlots, kQueueSlotSize);
    m_pMpegRxQueue = Create<CMyQueue>(kMpegRxSlots, kQueueSlotSize);

    // 4. Ports of the MCU and the MPEG decoder, each feeding its receive queue.
    m_pMcuUart = Create<CUart>(m_pMcuRxQueue);
    m_pMpegUart = Create<CUart>(m_pMpegRxQueue);

    // 5. MCU protocol, its scheduler, tuner, illumination.
    m_pProtocol = Create<CProtocol>(this);
    m_pProtocolDrv = Create<CProtocolDrv>(this);
    m_pRadioData = Create<CRadioData>();
    m_pLightData = Create<CLightData>(std::make_unique<LightLink>(this));

    // 6. DVB-T.
    m_pDvbtRxQueue = Create<CMyQueue>(kDvbtRxSlots, kQueueSlotSize);
    m_pDvbtUart = Create<CUart>(m_pDvbtRxQueue);
    m_pDVBTData = Create<CDVBTData>(m_pDvbtUart);

    // 7. Docked player.
    m_piPodData = Create<CiPodData>();
    m_pPndrData = Create<CPndrData>();

    // 8. Bluetooth: its bytes go to the module's parser, so its port has no receive queue.
    m_pBTTxQueue = Create<CMyQueue>(kBTTxSlots, kQueueSlotSize);
    m_pBTUart = Create<CUart>(nullptr);
    m_pBTData = Create<CBTData>(m_pBTUart, m_pProtocol, pDataManager);

    // 9. Satellite radio.
    m_pXmTxQueue = Create<CMyQueue>(kXmTxSlots, kQueueSlotSize);
    m_pXmUart = Create<CUart>(nullptr);
    {
        CSXmData::Links links;
        links.port = m_pXmUart;
        links.protocol = m_pProtocol;
        links.store = pDataManager;
        links.area = m_byArea;
        links.ipod = [this] { return m_piPodData; };
        m_pSXmData = Create<CSXmData>(std::move(links));
    }

    // 10. DAB, then HD Radio on the shared line.
    m_pDABUart = Create<CUart>(nullptr);
    m_pDABData = Create<CDABData>(m_pDABUart, m_pProtocol, pDataManager);
    m_pPublicUart = Create<CUart>(nullptr);
    m_pHDData = Create<CHDData>(m_pPublicUart, pDataManager);

    // 11. MCU firmware transfer.
    m_pUpgradeData = Create<CUpgradeData>(m_pProtocol);
}

// Each object closes what it opened in its own destructor. Every port goes before the queue that its
// read thread fills.
CSystemData::~CSystemData() {
    // A module's port goes before its face: the port's read thread may be inside the library's parser.
    CDABData::DetachPort();
    Destroy(m_pDABUart);
    Destroy(m_pDABData);
    // The public port is closed (its read thread joined) before the HD face goes.
    CHDData::DetachPort();
    Destroy(m_pPublicUart);
    Destroy(m_pHDData);
    // The satellite port is closed (its read thread joined) before its face goes.
    CSXmData::DetachPort();
    Destroy(m_pXmUart);
    Destroy(m_pSXmData);
    Destroy(m_pXmTxQueue);
    // The port's read thread feeds the Bluetooth data and the library sends on the port: the port
    // is let go first, then closed (its read thread joined), then the library goes.
    if (m_pBTData) m_pBTData->DetachPort();
    Destroy(m_pBTUart);
    Destroy(m_pBTData);
    Destroy(m_pBTTxQueue);
    Destroy(m_piPodData);
    Destroy(m_pPndrData);
    Destroy(m_pDvbtUart);
    Destroy(m_pDVBTData);
    Destroy(m_pDvbtRxQueue);
    Destroy(m_pLightData);
    Destroy(m_pRadioData);
    Destroy(m_pUpgradeData);
    // m_pReserved is never set, so there is nothing to destroy in its place.
    Destroy(m_pProtocolDrv);
    Destroy(m_pProtocol);
    Destroy(m_pMpegUart);
    Destroy(m_pMcuUart);
    Destroy(m_pMpegRxQueue);
    Destroy(m_pEventQueue);
    Destroy(m_pMcuTxQueue);
    Destroy(m_pMcuRxQueue);
    Destroy(m_pMpegLink);
    Destroy(m_pMPEG);
    Destroy(m_pTWCtrl);
}

void CSystemData::InitData() {
    xInitUartPort();
    if (m_pProtocol) m_pProtocol->DetectInsertedDevice();
    if (m_pMpegLink) m_pMpegLink->Reset();
}

void CSystemData::xInitUartPort() {
    for (const AlwaysPort& p : kAlwaysPorts)
        if (CUart* port = this->*p.port) port->PortInit(p.type);
    for (uint8_t area : kAreasWithoutDab)
        if (m_byArea == area) return;
    if (m_pDABUart) m_pDABUart->PortInit(kPortDab);
}

bool CSystemData::SerialPortSw(int channel) {
    LineRoute route = kLineOff;
    for (const LineRoute& r : kLineRoutes)
        if (r.channel == channel) route = r;
    if (!platform::board::SetGPIOOutput(kLineSwitchFirst, route.first)) return false;
    platform::os::Sleep(1);
    return platform::board::SetGPIOOutput(kLineSwitchSecond, route.second) != 0;
}

bool CSystemData::InitSerialPortChannel(int channel) {
    if (channel == -1) {
        SerialPortSw(-1);
        ClosePublicPort();
        return false;
    }
    for (const PublicChannel& c : kPublicChannels) {
        if (c.channel != channel) continue;
        CUart* port = this->*c.port;
        if (!port) return false;
        if (port->IsOpen()) return SerialPortSw(channel);
        ClosePublicPort();
        const bool switched = SerialPortSw(channel);
        port->PortInit(c.type);
        return switched;
    }
    return false;
}

void CSystemData::ClosePublicPort() {
    if (m_pDvbtUart && m_pDvbtUart->IsOpen()) m_pDvbtUart->ClosePort();
    if (m_pPublicUart && m_pPublicUart->IsOpen()) m_pPublicUart->ClosePort();
}

void CSystemData::ChangeBaudRate(int sourceId, long baud) {
    for (const RatePort& r : kRatePorts)
        if (r.sourceId == sourceId && this->*r.port) (this->*r.port)->ChangRate(static_cast<uint32_t>(baud));
}

void CSystemData::SystemDataReset(uint8_t mode) {
    if (m_pRadioData) m_pRadioData->ResetData(mode);
    if (m_pBTData) m_pBTData->ResetData(mode);
    if (m_pHDData) m_pHDData->ResetHdData();
    if (m_pLightData && mode == 0) m_pLightData->ResetLightSetting();
    if (m_piPodData) m_piPodData->ResetiPodData();
    if (m_pDABData) m_pDABData->ResetDABData(mode);
    if (m_pSXmData) m_pSXmData->ResetData(mode);
    if (!m_pEventQueue) return;
    uint8_t event[kQueueSlotSize] = {};
    event[0] = kDefaultResetEvent;
    event[1] = mode;
    m_pEventQueue->QueueIn(event);
}

void CSystemData::WriteLog(const char* format, ...) {
    const CSystemData* root = pSystemData;
    if (!root || root->m_logEnable == 0 || !format) return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    if (text.empty()) return;
    const auto host = platform::os::ResolveDevicePath(std::u16string_view(root->m_logPath));
    if (!host) return;
    // A stream of this call only: threads never share one. The text goes out in one write to a
    // descriptor opened for appending, so lines of concurrent callers never mix.
    FILE* file = std::fopen(host->c_str(), "a+");
    if (!file) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fileno(file), text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    std::fclose(file);
}

uint32_t CSystemData::GetSectionKeyString(const char16_t* section, const char16_t* key,
                                          const char16_t* defaultValue, char16_t* buffer, uint32_t size,
                                          const char16_t* file) {
    if (size > kIniTextMax) size = kIniTextMax;
    return platform::ini::ReadPrivateString(section, key, defaultValue, buffer, size, file);
}

int CSystemData::GetSectionKeyValue(const char16_t* section, const char16_t* key, int defaultValue,
                                    const char16_t* file) {
    return platform::ini::ReadPrivateInt(section, key, defaultValue, file);
}

BOOL CSystemData::SetSectionKeyString(const char16_t* section, const char16_t* key, const char16_t* value,
                                      const char16_t* file) {
    return platform::ini::WritePrivateString(section, key, value, file);
}

BOOL CSystemData::SetSectionKeyValue(const char16_t* section, const char16_t* key, int value,
                                     const char16_t* file) {
    return platform::ini::WritePrivateInt(section, key, value, file);
}
