/*
 * Checks the shell's file against the listed digest and starts it, giving null at the first step
 * that fails.
 */
#include "app/setup/system_shell.h"

#include <iterator>

#include "platform/ini/ini_file.h"
#include "platform/os/utf16.h"
#include "platform/process/device_file.h"
#include "platform/process/verifier.h"

std::unique_ptr<platform::process::ChildProcess> StartSystemShell() {
    // Room for the 64 hex digits of a SHA-256 and the closing zero.
    char16_t digestText[80] = {};
    platform::ini::ReadPrivateString(u"Service", u"ShellSha256", u"", digestText, std::size(digestText),
                                     platform::ini::kSystemIni);
    const auto listed = platform::process::ParseDigestHex(platform::os::ToUtf8(digestText));
    if (!listed) return nullptr;
    const auto file = platform::process::DeviceFile::Open(kShellPath);
    if (!file) return nullptr;
    const auto digest = file->Sha256();
    if (!digest || !platform::process::DigestEquals(*digest, *listed)) return nullptr;
    // file stays in scope until Start returns, so its descriptor is still held during the launch.
    return platform::process::ChildProcess::Start(file->Descriptor(), "explorer.exe");
}
