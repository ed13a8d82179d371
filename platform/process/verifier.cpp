/*
 * Wraps libsodium's SHA-256 and Ed25519 calls and converts digests and keys between bytes and hex
 * text. Hashing a descriptor and verifying a signature depend on InitCrypto and report failure
 * when the library did not start. Both hex parsers share ParseHex, which answers nothing on a
 * wrong length or a bad digit.
 */
#include "platform/process/verifier.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>

namespace platform::process {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits make one byte, the high one first: "2a" gives 2 and 10, and 2 << 4 | 10 is 42. The
// length is checked before any indexing.
template <size_t N>
std::optional<std::array<uint8_t, N>> ParseHex(std::string_view hex, bool lowerOnly) {
    if (hex.size() != 2 * N) return std::nullopt;
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) {
        const char hi = hex[2 * i];
        const char lo = hex[2 * i + 1];
        if (lowerOnly && ((hi >= 'A' && hi <= 'F') || (lo >= 'A' && lo <= 'F'))) return std::nullopt;
        const int h = HexValue(hi);
        const int l = HexValue(lo);
        if (h < 0 || l < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(h << 4 | l);
    }
    return out;
}

}  // namespace

bool InitCrypto() {
    // sodium_init answers 1 when it has already run, so only a negative result is a failure. The
    // static keeps the first outcome for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

Digest Sha256(std::span<const uint8_t> bytes) {
    Digest d{};
    InitCrypto();
    crypto_hash_sha256(d.data(), bytes.data(), bytes.size());
    return d;
}

std::optional<Digest> Sha256OfDescriptor(int fd) {
    if (fd < 0 || !InitCrypto()) return std::nullopt;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    uint8_t buffer[64 * 1024];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        // A read broken off by a signal is repeated at the same offset; another error gives up the
        // whole hash, as a digest of part of the file must not be returned.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        crypto_hash_sha256_update(&state, buffer, static_cast<unsigned long long>(n));
        at += n;
    }
    Digest d{};
    crypto_hash_sha256_final(&state, d.data());
    return d;
}

std::optional<Digest> ParseDigestHex(std::string_view hex) {
    return ParseHex<32>(hex, true);
}

std::optional<PublicKey> ParsePublicKeyHex(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
    while (!hex.empty() &&
           (hex.back() == ' ' || hex.back() == '\t' || hex.back() == '\r' || hex.back() == '\n'))
        hex.remove_suffix(1);
    return ParseHex<32>(hex, false);
}

std::string ToHex(std::span<const uint8_t> bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

bool DigestEquals(const Digest& a, const Digest& b) {
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool VerifySignature(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                     const PublicKey& key) {
    // libsodium is given no signature length and reads 64 bytes, so the size must be checked
    // first.
    if (signature.size() != crypto_sign_BYTES || !InitCrypto()) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace platform::process
