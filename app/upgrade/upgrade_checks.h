#pragma once
// What the upgrade items take from the storage card is checked first: each file must be listed with
// its SHA-256 in the signed "\Storage Card\TK58\Upgrade.manifest" (signature in ".sig" next to it),
// under the public key set as [Upgrade] PublicKey in "\FlashDisk\TK58\system.ini". Without a key, a
// manifest or a valid signature nothing passes.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/process/signed_manifest.h"

inline constexpr char16_t kUpgradeManifest[] = u"\\Storage Card\\TK58\\Upgrade.manifest";
inline constexpr char16_t kUpgradeManifestSig[] = u"\\Storage Card\\TK58\\Upgrade.manifest.sig";
inline constexpr char16_t kUpgradeKeyFile[] = u"\\FlashDisk\\TK58\\system.ini";

// The manifest when it verifies under the configured key.
std::optional<platform::process::SignedManifest> LoadUpgradeManifest();
// path: below "\Storage Card\" ("MCU.bin", "TK58\Upgrade.exe").
bool UpgradeBytesListed(std::u16string_view path, std::span<const uint8_t> bytes);
// Hashes the card's file as it is now (for files a library reads itself).
bool UpgradeFileListed(std::u16string_view path);
