// Fuzz target: reassembly of length-16 frames.
#include "tests/fuzz/reassembly_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static reassembly_fuzz::Harness harness(kPortLength16);
    return reassembly_fuzz::Run(harness, data, size);
}
