// sign-upgrade: makes an upgrade signing key and signs the upgrade files of a storage card.
//
//   sign-upgrade keygen SECRET_FILE          new key pair; the secret key goes to SECRET_FILE (0600),
//                                            the public key (for [Upgrade] PublicKey) to standard output
//   sign-upgrade public SECRET_FILE          prints the public key of a secret key file
//   sign-upgrade sign SECRET_FILE CARD FILE...
//                                            writes CARD/TK58/Upgrade.manifest listing each FILE (a path
//                                            below CARD) with its SHA-256, and its signature next to it
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two lower-case digits per byte, high half first: 0x3F becomes 3f.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

// Replaces what out held. An empty file is a success with an empty out, so a caller that needs
// content must check the size, as LoadSecret does.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return false;
    // A short write counts as a failure, not as something to continue.
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The close comes first in the expression so that the descriptor is released even after a
    // failed write, and an error reported only by close still counts.
    return close(fd) == 0 && ok;
}

// The key file holds the raw key bytes as keygen writes them. The length must match exactly, so a
// hex copy or an added newline is refused. The message is printed here, and callers only need to
// return.
bool LoadSecret(const std::string& path, std::string& secret) {
    if (!ReadFile(path, secret) || secret.size() != crypto_sign_SECRETKEYBYTES) {
        std::fprintf(stderr, "sign-upgrade: %s holds no secret key\n", path.c_str());
        return false;
    }
    return true;
}

// A libsodium Ed25519 secret key contains its public key, so no second file is needed. The call
// reads a fixed number of bytes, which is why secret must have passed LoadSecret first.
std::string PublicHex(const std::string& secret) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(secret.data()));
    return Hex(pk, sizeof pk);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: sign-upgrade keygen SECRET_FILE | public SECRET_FILE | sign SECRET_FILE CARD FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before the other libsodium calls. It answers 1 when the library is already
    // initialised, so only a negative value is an error.
    if (sodium_init() < 0) return 1;
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string secretPath = argv[2];
    if (command == "keygen") {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const bool ok = WriteFile(secretPath, std::string(reinterpret_cast<char*>(sk), sizeof sk), 0600);
        sodium_memzero(sk, sizeof sk);
        if (!ok) {
            std::fprintf(stderr, "sign-upgrade: cannot write %s\n", secretPath.c_str());
            return 1;
        }
        // Printed only after the secret key was written, so a failed keygen gives no public key to
        // configure.
        std::printf("%s\n", Hex(pk, sizeof pk).c_str());
        return 0;
    }
    std::string secret;
    if (command == "public") {
        if (!LoadSecret(secretPath, secret)) return 1;
        std::printf("%s\n", PublicHex(secret).c_str());
        return 0;
    }
    // Unknown commands end here too. A sign call needs at least one FILE, which makes argc 5 with
    // the program name, command, secret file and card.
    if (command != "sign" || argc < 5) return Usage();
    if (!LoadSecret(secretPath, secret)) return 1;
    const std::string card = argv[3];
    std::string manifest;
    for (int i = 4; i < argc; ++i) {
        std::string bytes;
        // One unreadable file ends the run before anything is written, so an existing manifest on
        // the card stays as it was.
        if (!ReadFile(card + "/" + argv[i], bytes)) {
            std::fprintf(stderr, "sign-upgrade: cannot read %s/%s\n", card.c_str(), argv[i]);
            return 1;
        }
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // One line per file: 64 hex digits, two spaces, the path as given on the command line
        // (without CARD) and a newline, in argument order.
        manifest += Hex(digest, sizeof digest) + "  " + argv[i] + "\n";
    }
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers the exact manifest bytes, so changing even a newline afterwards
    // invalidates it. The files themselves are covered through their digests. The length output is
    // null because a detached signature has the fixed size of sig.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(manifest.data()),
                         manifest.size(), reinterpret_cast<const unsigned char*>(secret.data()));
    std::filesystem::create_directories(card + "/TK58");
    // The manifest goes first, and the signature follows only if that succeeded. The signature is
    // stored as raw bytes, not hex.
    if (!WriteFile(card + "/TK58/Upgrade.manifest", manifest, 0644) ||
        !WriteFile(card + "/TK58/Upgrade.manifest.sig", std::string(reinterpret_cast<char*>(sig), sizeof sig),
                   0644)) {
        std::fprintf(stderr, "sign-upgrade: cannot write the manifest below %s\n", card.c_str());
        return 1;
    }
    return 0;
}
