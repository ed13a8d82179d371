// DVB-T module replies with any code, any count and any bytes, each in a heap buffer that ends right
// after its data, so that a read past what the reply carries is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "protocol/dvbt/dvbt_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDVBTData dvbt;  // no port: frames are built but go nowhere
    while (size >= 2) {
        const uint8_t code = data[0];
        uint8_t n = data[1];
        data += 2;
        size -= 2;
        if (n > size) n = static_cast<uint8_t>(size);
        auto reply = std::make_unique<uint8_t[]>(n + 2u);
        reply[0] = code;
        reply[1] = n;
        std::memcpy(reply.get() + 2, data, n);
        dvbt.RxData(reply.get(), n);
        data += n;
        size -= n;
        dvbt.Main();
        if (dvbt.m_dwAllListTotal > 256 || dvbt.m_dwFavListTotal > 256 || dvbt.m_byScanCount > 256) std::abort();
    }
    // Every text stays terminated within its field, whatever came.
    for (uint16_t i = 0; i < 257; ++i) {
        if (std::u16string(dvbt.GetDvbtNameOfListInfo(0, i)).size() > 16) std::abort();
        if (std::u16string(dvbt.GetDvbtNameOfListInfo(1, i)).size() > 16) std::abort();
    }
    if (std::u16string(dvbt.GetDvbtCurrChannelName(0)).size() > 16 ||
        std::u16string(dvbt.GetDvbtCurrProgramName()).size() > 127)
        std::abort();
    return 0;
}
