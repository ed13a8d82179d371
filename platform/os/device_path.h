#pragma once
// Device paths: every absolute path of the system ("\FlashDisk\TK58\system.ini") lives below the
// device root. Backslashes become slashes and each component is matched case-insensitively against
// what exists, as on the original file system. A path that would leave the root is refused.
#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// Sets the device root (a host folder). An empty root refuses every device path.
void SetDeviceRoot(const std::string& hostFolder);
std::string DeviceRoot();

// The host path of a device path, or nothing when no root is set, the path holds "..", or an existing
// part of it (a link) resolves outside the root. Components that do not exist yet are kept as given.
std::optional<std::string> ResolveDevicePath(std::u16string_view devicePath);
std::optional<std::string> ResolveDevicePath(std::string_view devicePathUtf8);

bool DevicePathExists(std::u16string_view devicePath);
bool DeviceFolderExists(std::u16string_view devicePath);
// Creates the missing folders of a device path's parent; false when refused or failed.
bool CreateParentFolders(std::u16string_view devicePath);

// Serial port names ("COM7:") and the host device each is mapped to (TK58 --port COM7:=/dev/pts/3).
void SetPortPath(const std::string& portName, const std::string& hostPath);
std::optional<std::string> PortPath(std::string_view portName);
void ClearPortPaths();

}  // namespace platform::os
