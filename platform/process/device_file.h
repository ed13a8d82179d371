#pragma once
// A file below the device root, opened once: whatever is checked (hashed, read) and whatever is run is
// this one descriptor, so the file cannot be swapped between the check and its use.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/process/verifier.h"

namespace platform::process {

class DeviceFile {
public:
    // Opens a device path for reading; nothing when the path is refused or the file cannot be opened.
    static std::optional<DeviceFile> Open(std::u16string_view devicePath);
    // As Open, but the file itself must not be a link (a program to run).
    static std::optional<DeviceFile> OpenNoLink(std::u16string_view devicePath);

    DeviceFile(DeviceFile&& other) noexcept;
    DeviceFile& operator=(DeviceFile&& other) noexcept;
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    ~DeviceFile();

    int Descriptor() const { return m_fd; }
    std::optional<Digest> Sha256() const;
    // The whole file, or nothing when it is longer than maxBytes or a read fails.
    std::optional<std::vector<uint8_t>> ReadAll(size_t maxBytes) const;

private:
    explicit DeviceFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Copies one device file to another (created or replaced whole: temporary file, then rename), with the
// given permission bits. False when either path is refused or a step fails; no partial copy is left.
bool CopyDeviceFile(std::u16string_view from, std::u16string_view to, unsigned mode);

}  // namespace platform::process
