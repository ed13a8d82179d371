/*
 * Decides whether content from the storage card is listed in the signed manifest, either for bytes
 * already in memory or for a file hashed in place. Key and manifest are read again on each call,
 * so no result is carried over to another card.
 */
#include "app/upgrade/upgrade_checks.h"

#include <string>

#include "platform/ini/ini_file.h"
#include "platform/os/utf16.h"
#include "platform/process/device_file.h"

std::optional<platform::process::SignedManifest> LoadUpgradeManifest() {
    char16_t keyText[80] = {};
    platform::ini::ReadPrivateString(u"Upgrade", u"PublicKey", u"", keyText, 80, kUpgradeKeyFile);
    const auto key = platform::process::ParsePublicKeyHex(platform::os::ToUtf8(keyText));
    if (!key) return std::nullopt;
    return platform::process::SignedManifest::Load(kUpgradeManifest, kUpgradeManifestSig, *key);
}

bool UpgradeBytesListed(std::u16string_view path, std::span<const uint8_t> bytes) {
    const auto manifest = LoadUpgradeManifest();
    return manifest && manifest->Matches(path, bytes);
}

bool UpgradeFileListed(std::u16string_view path) {
    const auto manifest = LoadUpgradeManifest();
    if (!manifest) return false;
    // The same path names the manifest entry and, put after the card's folder, the file to open,
    // so it starts without a backslash.
    const auto file = platform::process::DeviceFile::Open(u"\\Storage Card\\" + std::u16string(path));
    return file && manifest->MatchesDescriptor(path, file->Descriptor());
}
