#pragma once
// A signed list of files and their SHA-256 digests. The manifest is UTF-8 lines
// "<64 lower-case hex digits>  <path>", the path relative to the folder the list describes; its
// signature is a separate 64-byte Ed25519 signature of the manifest's bytes. Paths are matched as
// device paths are: either slash, letters of either case.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process/verifier.h"

namespace platform::process {

class SignedManifest {
public:
    static constexpr size_t kMaxManifestBytes = 64 * 1024;

    // Nothing when the signature does not verify under key or a line is malformed or listed twice.
    static std::optional<SignedManifest> Parse(std::span<const uint8_t> manifest,
                                               std::span<const uint8_t> signature, const PublicKey& key);
    // Reads both files below the device root.
    static std::optional<SignedManifest> Load(std::u16string_view manifestPath,
                                              std::u16string_view signaturePath, const PublicKey& key);

    std::optional<Digest> Find(std::u16string_view path) const;
    bool Matches(std::u16string_view path, std::span<const uint8_t> bytes) const;
    // Hashes through the descriptor (see DeviceFile).
    bool MatchesDescriptor(std::u16string_view path, int fd) const;
    size_t Size() const { return m_entries.size(); }

private:
    static std::string Key(std::string_view path);
    std::vector<std::pair<std::string, Digest>> m_entries;
};

}  // namespace platform::process
