// Fuzz target: reassembly of DVB-T frames.
#include "tests/fuzz/reassembly_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static reassembly_fuzz::Harness harness(kPortDvbt);
    return reassembly_fuzz::Run(harness, data, size);
}
