#pragma once
// Checks for code and images that come from outside (the storage card): SHA-256 digests compared in
// constant time, and Ed25519 detached signatures. The public key the unit trusts is a setting.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::process {

using Digest = std::array<uint8_t, 32>;
using PublicKey = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

// Starts libsodium once; false when it cannot run (every check then fails).
bool InitCrypto();

Digest Sha256(std::span<const uint8_t> bytes);
// Hashes what the descriptor holds from offset 0 to its end (positioned reads: the file offset stays).
std::optional<Digest> Sha256OfDescriptor(int fd);

// 64 lower-case hex digits (a digest line); anything else is refused.
std::optional<Digest> ParseDigestHex(std::string_view hex);
// 64 hex digits of either case (a key typed into a setting), surrounding blanks ignored.
std::optional<PublicKey> ParsePublicKeyHex(std::string_view hex);
std::string ToHex(std::span<const uint8_t> bytes);

bool DigestEquals(const Digest& a, const Digest& b);
// An Ed25519 detached signature of message under key.
bool VerifySignature(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                     const PublicKey& key);

}  // namespace platform::process
