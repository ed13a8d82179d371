// The colour model built from any 22 bytes of settings block 10, then any run of its key procedures.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "protocol/light/light_data.h"
#include "protocol/light/light_link.h"

namespace {

// The block comes from the fuzzer; saves and key requests go nowhere.
class FuzzLightLink : public LightLink {
public:
    explicit FuzzLightLink(const LightRecordBytes& bytes) : m_bytes(bytes) {}
    BOOL LoadRecord(LightRecordBytes& bytes) override {
        // The stored block never changes, so each load returns the fuzzer's bytes even after a
        // save.
        bytes = m_bytes;
        return 1;
    }
    BOOL SaveRecord(const LightRecordBytes& bytes) override {
        // Whatever block the model was built from, the record it saves must decode to a valid one.
        if (!IsValidLightRecord(DecodeLightRecord(bytes))) std::abort();
        return 1;
    }
    BOOL SendKeyLight(uint32_t) override { return 1; }
    bool KeysLit() override { return true; }

private:
    LightRecordBytes m_bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An input shorter than one record is skipped, as the copy below reads a full record. With 26
    // bytes, 22 make the record and the other four make two calls.
    if (size < kLightRecordSize) return 0;
    LightRecordBytes block{};
    std::memcpy(block.data(), data, kLightRecordSize);
    data += kLightRecordSize;
    size -= kLightRecordSize;
    // The model takes over ownership of the link, which holds its own copy of the block.
    CLightData light(std::make_unique<FuzzLightLink>(block));
    // Each pair of bytes is one call: the procedure, then its argument.
    for (; size >= 2; data += 2, size -= 2) {
        const uint8_t arg = data[1];
        switch (data[0] % 16) {
            case 0:
                light.FunctionKeyClickProc(arg);
                break;
            case 1:
                light.DefaultKeyClickProc(arg);
                break;
            case 2:
                light.CustomKeyClickProc(arg);
                break;
            case 3:
                light.PreviewKeyClickProc(arg);
                break;
            case 4:
                light.EnterKeyClickProc();
                break;
            case 5:
                light.CancelKeyClickProc();
                break;
            case 6:
                light.CustomColorTextKeyProc(arg);
                break;
            case 7:
                // One byte supplies both arguments, the low four bits first: 43 gives 11 and 2,
                // and each stays within 0 to 15.
                light.KeyboardClickProc(arg % 16, arg / 16);
                break;
            case 8:
                light.JudgeLightKeyboardProc(arg & 1);
                break;
            case 9:
                light.ScanLightProc();
                break;
            case 10:
                light.ScanEnterKeyClickProc();
                break;
            case 11:
                light.ResetLightSetting();
                break;
            case 12:
                // Covers -20 to 490 in steps of two, so indexes below zero are tried as well: 0
                // gives -20, 10 gives 0 and 255 gives 490.
                light.SetLightColorRGBAreaIndex(static_cast<long>(arg) * 2 - 20);
                break;
            case 13:
                light.UpdateColorLightAreaRGB();
                break;
            case 14:
                // The byte is passed on unreduced, so values up to 255 reach the setter, while the
                // check below accepts only those under kLightStepCount.
                light.SetLightColorLightAreaIndex(arg);
                break;
            default:
                light.UpdatePreviewLightRGB();
                break;
        }
        // Checked after each call, so a stop points at the procedure that has just run. The
        // palette size is cast to long to keep the comparison signed, like the index. The function
        // area may equal kLightModeDefault, while the other upper limits are exclusive.
        if (light.GetLightColorRGBAreaIndex() < 0 ||
            light.GetLightColorRGBAreaIndex() >= long(kLightPaletteCells) ||
            light.GetLightColorLightAreaIndex() >= kLightStepCount ||
            light.ComputePaletteHPos() >= kLightPaletteRows ||
            light.GetLightFunctionAreaIndex() > kLightModeDefault)
            std::abort();
    }
    return 0;
}
