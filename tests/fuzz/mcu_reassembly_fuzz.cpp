// Fuzz target: reassembly of MCU frames (MCU and MPEG decoder ports).
#include "tests/fuzz/reassembly_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static reassembly_fuzz::Harness harness(kPortMcu);
    return reassembly_fuzz::Run(harness, data, size);
}
