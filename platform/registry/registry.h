#pragma once
// The registry of the local machine: keys with named values, kept in one file below the device root
// ("\Registry\HKLM.reg", RegistryDocument's text). Each call reads the file; a change rewrites it
// through a temporary file and a rename, so that a reader never sees half a file. The calls follow
// the system's registry calls: results are error codes, string data are UTF-16 with byte counts, and
// data are handed back as stored (a string need not end in a zero). All calls are thread-safe.
#include <cstdint>

namespace platform::registry {

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_WRITE_FAULT = 29;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_BADDB = 1009;
inline constexpr int32_t ERROR_MORE_DATA = 234;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// The file of the local-machine root, a device path.
inline constexpr char16_t kLocalMachineFile[] = u"\\Registry\\HKLM.reg";

// Opens an existing key below root (HKEY_LOCAL_MACHINE or a key opened before). ERROR_FILE_NOT_FOUND
// when the key (or the file) does not exist, ERROR_BADDB when the file cannot be read as a registry.
int32_t RegOpenKeyEx(HKEY root, const char16_t* subKey, uint32_t options, uint32_t access, HKEY* result);
// Opens a key below root, creating it (and writing the file) when it is missing.
int32_t RegCreateKeyEx(HKEY root, const char16_t* subKey, HKEY* result);
// Reads a value. type and data are optional; dataSize (in: the buffer's bytes, out: the value's) is
// needed whenever data is given. A buffer too short for the value gets nothing and ERROR_MORE_DATA,
// with the value's size in *dataSize.
int32_t RegQueryValueEx(HKEY key, const char16_t* valueName, uint32_t* reserved, uint32_t* type,
                        uint8_t* data, uint32_t* dataSize);
// Stores a value of dataSize bytes (as given: a string's terminator is counted by the caller).
int32_t RegSetValueEx(HKEY key, const char16_t* valueName, uint32_t reserved, uint32_t type,
                      const uint8_t* data, uint32_t dataSize);
int32_t RegCloseKey(HKEY key);

// Keys open now (tests check that callers close what they open).
uint32_t OpenKeyCount();

}  // namespace platform::registry
