#pragma once
// Test helper: an Ed25519 key pair made for this run, and a signed card (manifest of digests plus its
// detached signature) written below a device root. No key is kept anywhere.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/verifier.h"

namespace test_support {

class SigningKey {
public:
    SigningKey() {
        platform::process::InitCrypto();
        crypto_sign_keypair(m_public.data(), m_secret.data());
    }
    const platform::process::PublicKey& Public() const { return m_public; }
    std::string PublicHex() const { return platform::process::ToHex(m_public); }

    std::string Sign(const std::string& message) const {
        std::string sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             m_secret.data());
        return sig;
    }

    // "<digest>  <path>" lines for the given (path, contents) pairs.
    static std::string Manifest(const std::vector<std::pair<std::string, std::string>>& files) {
        std::string out;
        for (const auto& [path, bytes] : files) {
            const auto digest =
                platform::process::Sha256({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            out += platform::process::ToHex(digest) + "  " + path + "\n";
        }
        return out;
    }

private:
    platform::process::PublicKey m_public{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> m_secret{};
};

}  // namespace test_support
