#pragma once
// Shared set-up of the decoder-link fuzz targets: one root without a store or files, and the checks
// that every text field of the catalogue stays terminated.
#include <cstdint>
#include <cstdlib>

#include "protocol/mpeg/mpeg.h"
#include "protocol/store/data_manager.h"
#include "protocol/system_data.h"

inline CSystemData& MpegFuzzRoot() {
    static CSystemData* root = [] {
        Dll_Exit();
        delete pDataManager;
        pDataManager = nullptr;
        pSystemData = new CSystemData();
        return pSystemData;
    }();
    return *root;
}

inline void CheckCatalogue(const CMPEG& m) {
    for (const auto& field : m.m_szID3)
        if (field[kMpegNameChars - 1] != 0) std::abort();
    if (m.m_szAudioLang[9] != 0 || m.m_szSubtitleLang[9] != 0) std::abort();
    for (uint32_t f = 0; f < kMpegFileRecords; f += 97)
        if (m.FileName(f).size() >= kMpegNameChars) std::abort();
    for (uint32_t f = 0; f < kMpegFolderRecords; f += 7)
        if (m.FolderName(f).size() >= kMpegNameChars) std::abort();
}
