#pragma once
// The programme-type names of RDS (code = position) and of RBDS (in the order the list is shown).
#include <cstddef>
#include <cstdint>

struct RadioPtyName {
    uint8_t byCode;
    const char16_t* pszName;  // at most 10 characters
};

extern const RadioPtyName kRdsPtyNames[30];
extern const RadioPtyName kRbdsPtyNames[27];
