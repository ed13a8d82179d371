/*
 * Turns a signed manifest into a table from path to SHA-256 digest and checks files against it.
 * Load reads the two files and hands their bytes to Parse, which verifies the signature first and
 * then fills m_entries. Matches and MatchesDescriptor look a path up through Find and compare
 * digests; a path that is not listed does not match. Key gives listed and requested paths the same
 * form, so both sides must go through it.
 */
#include "platform/process/signed_manifest.h"

#include "platform/os/utf16.h"
#include "platform/process/device_file.h"

namespace platform::process {

// Works byte by byte and folds only ASCII letters, so other UTF-8 bytes pass unchanged:
// "/Apps/Run.EXE" becomes "apps\run.exe". Doubled separators inside the path stay.
std::string SignedManifest::Key(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key.push_back(c);
    }
    while (!key.empty() && key.front() == '\\') key.erase(key.begin());
    return key;
}

std::optional<SignedManifest> SignedManifest::Parse(std::span<const uint8_t> manifest,
                                                    std::span<const uint8_t> signature,
                                                    const PublicKey& key) {
    // No line is interpreted until the signature over these exact bytes has verified.
    if (manifest.size() > kMaxManifestBytes || !VerifySignature(manifest, signature, key))
        return std::nullopt;
    SignedManifest out;
    const std::string_view text(reinterpret_cast<const char*>(manifest.data()), manifest.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // 64 digits, two spaces and at least one path byte make 67 the shortest line; the path
        // starts at offset 66.
        if (line.size() < 64 + 3 || line.substr(64, 2) != "  ") return std::nullopt;
        const std::optional<Digest> digest = ParseDigestHex(line.substr(0, 64));
        if (!digest) return std::nullopt;
        std::string name = Key(line.substr(66));
        if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
        // Names are compared after Key, so "A/b" and "a\B" count as one file listed twice.
        for (const auto& entry : out.m_entries)
            if (entry.first == name) return std::nullopt;
        out.m_entries.emplace_back(std::move(name), *digest);
    }
    return out;
}

std::optional<SignedManifest> SignedManifest::Load(std::u16string_view manifestPath,
                                                   std::u16string_view signaturePath, const PublicKey& key) {
    const std::optional<DeviceFile> manifestFile = DeviceFile::Open(manifestPath);
    const std::optional<DeviceFile> signatureFile = DeviceFile::Open(signaturePath);
    if (!manifestFile || !signatureFile) return std::nullopt;
    const auto manifest = manifestFile->ReadAll(kMaxManifestBytes);
    // A longer signature file is refused here, a shorter one by the length check in
    // VerifySignature.
    const auto signature = signatureFile->ReadAll(sizeof(Signature));
    if (!manifest || !signature) return std::nullopt;
    return Parse(*manifest, *signature, key);
}

std::optional<Digest> SignedManifest::Find(std::u16string_view path) const {
    const std::string key = Key(os::ToUtf8(path));
    for (const auto& entry : m_entries)
        if (entry.first == key) return entry.second;
    return std::nullopt;
}

bool SignedManifest::Matches(std::u16string_view path, std::span<const uint8_t> bytes) const {
    const std::optional<Digest> expected = Find(path);
    return expected && DigestEquals(*expected, Sha256(bytes));
}

bool SignedManifest::MatchesDescriptor(std::u16string_view path, int fd) const {
    const std::optional<Digest> expected = Find(path);
    if (!expected) return false;
    const std::optional<Digest> actual = Sha256OfDescriptor(fd);
    return actual && DigestEquals(*expected, *actual);
}

}  // namespace platform::process
