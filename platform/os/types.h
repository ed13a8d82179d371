#pragma once
// Fixed-width types and the boolean result type used across the system's interfaces.
#include <cstddef>
#include <cstdint>

using BOOL = int;  // the system reports success as non-zero, failure as 0
