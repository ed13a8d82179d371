/*
 * Checks digests, key and signature parsing, signed manifests and file copies against files in a
 * temporary device root. Keys are made for each test, and a manifest counts only if its signature
 * fits the public key given. A parsed manifest then compares contents, from memory or from an open
 * descriptor, with the digest listed for a path. Paths are written here with either slash and in
 * mixed case, since lookups must treat these as equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/os/sha256.h"
#include "platform/process/device_file.h"
#include "platform/process/signed_manifest.h"
#include "platform/process/verifier.h"
#include "tests/support/signing_key.h"
#include "tests/support/temp_device_root.h"

namespace {

using platform::process::DeviceFile;
using platform::process::SignedManifest;

// A view and not a copy, so the string has to outlive the call. A temporary such as
// Bytes(key.Sign(text)) lasts to the end of the full expression, which is enough when the callee
// keeps no view.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ProcessVerifierTest, DescriptorDigestAgreesWithAnIndependentSha256) {
    test_support::TempDeviceRoot root("verifier");
    // Across the reader's 64 KiB chunks, and empty.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{200000}}) {
        std::string bytes(size, '\0');
        // Neighbouring bytes differ (7, 38, 69 and so on, cut to 8 bits), so a lost or shifted
        // byte changes the digest.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
        root.WriteFile("Storage Card/f.bin", bytes);
        // Opened in another case than it was written, so the lookup has to ignore case.
        std::optional<DeviceFile> file = DeviceFile::Open(u"\\STORAGE CARD\\F.BIN");
        ASSERT_TRUE(file) << size;
        const auto digest = file->Sha256();
        ASSERT_TRUE(digest);
        EXPECT_EQ(platform::process::ToHex(*digest), platform::os::Sha256Hex(bytes)) << size;
        // Sha256 has already read the file, yet ReadAll must return it from the first byte. A
        // limit equal to the size is still enough.
        EXPECT_EQ(file->ReadAll(size), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // For the empty file, size - 1 would wrap to the largest size_t and be no limit at all.
        if (size > 0) {
            EXPECT_FALSE(file->ReadAll(size - 1)) << "longer than the limit";
        }
    }
}

TEST(ProcessVerifierTest, HexParsing) {
    const std::string lower(64, 'a');
    const std::string upper(64, 'A');
    EXPECT_TRUE(platform::process::ParseDigestHex(lower));
    EXPECT_FALSE(platform::process::ParseDigestHex(upper)) << "digest lines are lower case";
    EXPECT_FALSE(platform::process::ParseDigestHex(lower.substr(1)));
    // Again 64 characters long, so the "g" alone causes the refusal.
    EXPECT_FALSE(platform::process::ParseDigestHex(lower.substr(1) + "g"));
    // Keys are read less strictly than digests: upper case and surrounding white space are
    // accepted.
    EXPECT_TRUE(platform::process::ParsePublicKeyHex(" " + upper + "\r\n"));
    EXPECT_FALSE(platform::process::ParsePublicKeyHex(upper + "0"));
    // 4 + 60 = 64 digits, which is 32 bytes; two digits make one byte, in the order written.
    const auto key = platform::process::ParsePublicKeyHex("00ff" + std::string(60, '1'));
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0x00);
    EXPECT_EQ((*key)[1], 0xFF);
    EXPECT_EQ((*key)[2], 0x11);
}

TEST(ProcessVerifierTest, SignatureChecks) {
    test_support::SigningKey key;
    test_support::SigningKey other;
    const std::string message = "firmware";
    std::string sig = key.Sign(message);
    EXPECT_TRUE(platform::process::VerifySignature(Bytes(message), Bytes(sig), key.Public()));
    EXPECT_FALSE(platform::process::VerifySignature(Bytes(message), Bytes(sig), other.Public()));
    // One changed letter at the end of the message is enough to fail.
    EXPECT_FALSE(
        platform::process::VerifySignature(Bytes(std::string("firmwarf")), Bytes(sig), key.Public()));
    EXPECT_FALSE(platform::process::VerifySignature(Bytes(message), Bytes(sig.substr(1)), key.Public()));
    // Flips a single bit of a signature that was good until now. This comes last because it spoils
    // sig for further checks.
    sig[10] ^= 1;
    EXPECT_FALSE(platform::process::VerifySignature(Bytes(message), Bytes(sig), key.Public()));
}

TEST(ProcessSignedManifestTest, ParsesListedFilesAndMatchesLikeDevicePaths) {
    test_support::SigningKey key;
    const std::string mcu = "mcu image";
    const std::string mpu = "system";
    const std::string text = test_support::SigningKey::Manifest({{"MCU.bin", mcu}, {"TK58/MPU.bin", mpu}});
    const auto manifest = SignedManifest::Parse(Bytes(text), Bytes(key.Sign(text)), key.Public());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->Size(), 2u);
    EXPECT_TRUE(manifest->Matches(u"mcu.bin", Bytes(mcu)));
    // The manifest lists "TK58/MPU.bin"; slash direction and case both differ here.
    EXPECT_TRUE(manifest->Matches(u"tk58\\mpu.BIN", Bytes(mpu)));
    // The contents belong to the other listed file, so a digest counts only for its own path.
    EXPECT_FALSE(manifest->Matches(u"mcu.bin", Bytes(mpu))) << "wrong contents";
    EXPECT_FALSE(manifest->Matches(u"BT.bin", Bytes(mcu))) << "unlisted";
}

TEST(ProcessSignedManifestTest, RefusedManifests) {
    test_support::SigningKey key;
    test_support::SigningKey other;
    const std::string digest(64, 'b');
    struct Case {
        const char* what;
        std::string text;
        bool signWithOther;
    };
    // Apart from the first case, the texts carry a good signature, so the refusal must come from
    // their form. "a.bin" and "A.BIN" count as the same path listed twice.
    const Case cases[] = {
        {"signed by another key", digest + "  a.bin\n", true},
        {"one space", digest + " a.bin\n", false},
        {"upper-case digest", std::string(64, 'B') + "  a.bin\n", false},
        {"short digest", digest.substr(2) + "  a.bin\n", false},
        {"no path", digest + "  \n", false},
        {"listed twice", digest + "  a.bin\n" + digest + "  A.BIN\n", false},
    };
    for (const Case& c : cases) {
        const std::string sig = (c.signWithOther ? other : key).Sign(c.text);
        EXPECT_FALSE(SignedManifest::Parse(Bytes(c.text), Bytes(sig), key.Public())) << c.what;
    }
    // Blank lines and CR LF endings are fine.
    const std::string ok = "\r\n" + digest + "  a.bin\r\n\n";
    const auto parsed = SignedManifest::Parse(Bytes(ok), Bytes(key.Sign(ok)), key.Public());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->Find(u"A.bin"));
}

TEST(ProcessSignedManifestTest, LoadsFromTheDeviceRootAndChecksDescriptors) {
    test_support::TempDeviceRoot root("manifest");
    test_support::SigningKey key;
    const std::string exe = "#!/bin/sh\n";
    const std::string text = test_support::SigningKey::Manifest({{"TK58\\Upgrade.exe", exe}});
    root.WriteFile("Storage Card/TK58/Upgrade.manifest", text);
    root.WriteFile("Storage Card/TK58/Upgrade.manifest.sig", key.Sign(text));
    root.WriteFile("Storage Card/TK58/Upgrade.exe", exe);
    const auto manifest = SignedManifest::Load(u"\\Storage Card\\TK58\\Upgrade.manifest",
                                               u"\\Storage Card\\TK58\\Upgrade.manifest.sig", key.Public());
    ASSERT_TRUE(manifest);
    auto file = DeviceFile::Open(u"\\Storage Card\\TK58\\Upgrade.exe");
    ASSERT_TRUE(file);
    EXPECT_TRUE(manifest->MatchesDescriptor(u"TK58\\Upgrade.exe", file->Descriptor()));
    // Rewritten after it was opened, and asked through the same descriptor: the digest must be of
    // the contents now. This relies on WriteFile rewriting the file in place, since a new file
    // under the same name would leave the descriptor on the old contents.
    root.WriteFile("Storage Card/TK58/Upgrade.exe", exe + "rm -rf /\n");
    EXPECT_FALSE(manifest->MatchesDescriptor(u"TK58\\Upgrade.exe", file->Descriptor()));

    // The manifest itself is unchanged; a signature cut to 63 bytes is enough to refuse it.
    root.WriteFile("Storage Card/TK58/Upgrade.manifest.sig", key.Sign(text).substr(0, 63));
    EXPECT_FALSE(SignedManifest::Load(u"\\Storage Card\\TK58\\Upgrade.manifest",
                                      u"\\Storage Card\\TK58\\Upgrade.manifest.sig", key.Public()));
}

TEST(ProcessDeviceFileTest, CopyReplacesWholeAndRefusesPathsOutsideTheRoot) {
    test_support::TempDeviceRoot root("copy");
    root.WriteFile("Storage Card/a.exe", "new program");
    // The old contents are longer on purpose. Writing over them without cutting the file would
    // leave "new program, longer".
    root.WriteFile("Data/TK58/a.exe", "old program, longer");
    EXPECT_TRUE(platform::process::CopyDeviceFile(u"\\Storage Card\\a.exe", u"\\Data\\TK58\\a.exe", 0700));
    EXPECT_EQ(root.ReadFile("Data/TK58/a.exe"), "new program");
    EXPECT_FALSE(
        platform::process::CopyDeviceFile(u"\\Storage Card\\none.exe", u"\\Data\\TK58\\b.exe", 0700));
    // The source is good, so the refusal comes from the ".." that leads out of the device root.
    EXPECT_FALSE(platform::process::CopyDeviceFile(u"\\Storage Card\\a.exe", u"\\..\\escape.exe", 0700));
    EXPECT_FALSE(DeviceFile::Open(u"\\Storage Card")) << "a folder is not a file";
}

}  // namespace
