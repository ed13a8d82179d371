// Manifest bytes from the storage card: signed with a key made at start-up, so that the line reader
// is reached, and once more with a signature that does not match, which must always be refused. An
// accepted manifest finds every digest it lists under the path as written.
#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/utf16.h"
#include "platform/process/signed_manifest.h"

namespace {

using platform::process::PublicKey;
using platform::process::Signature;
using platform::process::SignedManifest;

struct Keys {
    PublicKey pub{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
};

const Keys& TestKeys() {
    static const Keys keys = [] {
        Keys k;
        if (!platform::process::InitCrypto()) std::abort();
        crypto_sign_keypair(k.pub.data(), k.secret.data());
        return k;
    }();
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Keys& keys = TestKeys();
    const std::span<const uint8_t> manifest(data, size);
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, data, size, keys.secret.data());

    const auto parsed = SignedManifest::Parse(manifest, signature, keys.pub);
    signature[size % signature.size()] ^= 0x01;
    if (SignedManifest::Parse(manifest, signature, keys.pub)) std::abort();
    if (!parsed) return 0;

    // Every line's path finds its own digest.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    size_t lines = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        ++lines;
        const auto digest = platform::process::ParseDigestHex(line.substr(0, 64));
        if (!digest) std::abort();
        const std::u16string path = platform::os::FromUtf8(line.substr(66));
        if (platform::os::ToUtf8(path) != line.substr(66)) continue;  // not UTF-8: not findable by name
        const auto found = parsed->Find(path);
        if (!found || *found != *digest) std::abort();
    }
    if (lines != parsed->Size()) std::abort();
    return 0;
}
