#pragma once
// CSystemData: the library's root object. It reads the two configuration files, creates every serial
// port, queue and data object in a fixed order, holds one pointer to each (null when the object is
// not built or could not be allocated; every user checks), opens the always-used ports on Dll_Init,
// switches the serial line shared by the HD Radio and DVB-T modules, writes the log and resets the
// data objects on request.
#include "platform/os/types.h"

class CMyQueue;
class CUart;
class CTWCtrl;
class CRadioData;
class CMPEG;
class CMpegLink;
class CBTData;
class CSXmData;
class CDABData;
class CHDData;
class CProtocol;
class CProtocolDrv;
class CUpgradeData;
class CDVBTData;
class CLightData;
class CiPodData;
class CPndrData;
class CDataManager;

class CSystemData {
public:
    CSystemData();
    virtual ~CSystemData();
    CSystemData(const CSystemData&) = delete;
    CSystemData& operator=(const CSystemData&) = delete;

    void InitData();
    bool InitSerialPortChannel(int channel);
    bool SerialPortSw(int channel);
    void ClosePublicPort();
    void ChangeBaudRate(int sourceId, long baud);
    void SystemDataReset(uint8_t mode);
    // Appends one formatted text to the log file when logging is enabled. The format is the caller's
    // constant (UTF-8, printf-style); outside text is always passed as an argument.
    static void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

    uint32_t GetSectionKeyString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                 char16_t* buffer, uint32_t size, const char16_t* file);
    int GetSectionKeyValue(const char16_t* section, const char16_t* key, int defaultValue,
                           const char16_t* file);
    BOOL SetSectionKeyString(const char16_t* section, const char16_t* key, const char16_t* value,
                             const char16_t* file);
    BOOL SetSectionKeyValue(const char16_t* section, const char16_t* key, int value, const char16_t* file);
    void LoadData() {}
    void LoadDefault() {}
    void SaveData() {}

    // Log settings of the debug ini file.
    int32_t m_logEnable = 0;
    char16_t m_logPath[260] = {};
    // Kept for the layout; stays null. Each WriteLog call holds its stream in a local of its own, so
    // that threads never share one.
    void* m_logFile = nullptr;

    uint8_t m_byModule = 0;
    uint8_t m_byArea = 0;
    uint8_t m_byNavi = 0;

    CTWCtrl* m_pTWCtrl = nullptr;
    CRadioData* m_pRadioData = nullptr;
    CMPEG* m_pMPEG = nullptr;
    CMpegLink* m_pMpegLink = nullptr;
    CMyQueue* m_pMcuRxQueue = nullptr;
    CMyQueue* m_pMcuTxQueue = nullptr;
    CMyQueue* m_pEventQueue = nullptr;
    CMyQueue* m_pMpegRxQueue = nullptr;
    CMyQueue* m_pBTTxQueue = nullptr;
    CUart* m_pBTUart = nullptr;
    CBTData* m_pBTData = nullptr;
    CMyQueue* m_pXmTxQueue = nullptr;
    CUart* m_pXmUart = nullptr;
    CSXmData* m_pSXmData = nullptr;
    CUart* m_pDABUart = nullptr;
    CDABData* m_pDABData = nullptr;
    CUart* m_pPublicUart = nullptr;
    CHDData* m_pHDData = nullptr;
    CUart* m_pMpegUart = nullptr;
    CUart* m_pMcuUart = nullptr;
    CProtocol* m_pProtocol = nullptr;
    CProtocolDrv* m_pProtocolDrv = nullptr;
    void* m_pReserved = nullptr;  // never set
    CUpgradeData* m_pUpgradeData = nullptr;
    CDVBTData* m_pDVBTData = nullptr;
    CMyQueue* m_pDvbtRxQueue = nullptr;
    CUart* m_pDvbtUart = nullptr;
    CLightData* m_pLightData = nullptr;
    CiPodData* m_piPodData = nullptr;
    CPndrData* m_pPndrData = nullptr;

private:
    // Opens the ports that are always used: MCU, MPEG decoder, Bluetooth, and DAB by sale area.
    void xInitUartPort();
};

// The two objects created when the library is loaded.
extern CSystemData* pSystemData;
extern CDataManager* pDataManager;

// The root's MCU protocol object, or null while there is no root.
inline CProtocol* RootProtocol() {
    return pSystemData ? pSystemData->m_pProtocol : nullptr;
}

int Dll_Init(int screenHeight);
int Dll_Exit();
CSystemData* GetSystemDataPointer();
CDataManager* GetDataManagerPointer();
