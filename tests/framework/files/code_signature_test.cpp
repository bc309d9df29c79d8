// Verification of code-module signatures: known answers of the Ed25519 definition, and every way a module,
// its signature or the app's key text can be wrong.
#include "framework/files/code_signature.h"

#include <gtest/gtest.h>

#include <string>

using GameFramework::CodeSignature;

namespace {

// Turns hex pairs into raw bytes: "72" becomes the single byte 0x72. The loop needs a full pair,
// so an odd last digit is dropped.
std::string Bytes(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// The first two test vectors of the Ed25519 definition (RFC 8032, section 7.1).
constexpr std::string_view kKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// The adjacent literals join into one run of 128 hex digits, 64 bytes; where the text is split has
// no meaning.
constexpr std::string_view kSig1 =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0"
    "595bbe24"
    "655141438e7a100b";
constexpr std::string_view kKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr std::string_view kSig2 =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eae"
    "b4302aeeb0"
    "0d291612bb0c00";

}  // namespace

// Starts from two triples of module, signature and key that verify, then checks that altering any
// one part of the second makes it fail.
TEST(CodeSignatureTest, KnownSignaturesVerifyAndAnyChangeFails) {
    const std::string message2 = Bytes("72");
    const std::string sig1 = Bytes(kSig1), sig2 = Bytes(kSig2);
    // This vector signs an empty message, so an empty module is valid with its own signature.
    // "Module cut short" below must therefore fail on the signature, not on emptiness.
    EXPECT_TRUE(CodeSignature::Verify("", sig1, kKey1));
    EXPECT_TRUE(CodeSignature::Verify(message2, sig2, kKey2));

    std::string flippedSig = sig2;
    // Flips a single bit and keeps the length at 64 bytes, so a length check alone cannot reject
    // it.
    flippedSig[10] = static_cast<char>(flippedSig[10] ^ 0x01);
    struct Case {
        const char* what;
        std::string bytes, signature;
        std::string_view key;
    };
    // Each row departs from the valid triple in one part only, so a pass would point to the part
    // that goes unchecked. The 63-byte and 65-byte signatures pin the length to exactly 64, even
    // when the added byte is zero.
    const Case cases[] = {
        {"flipped module byte", Bytes("73"), sig2, kKey2},
        {"module cut short", "", sig2, kKey2},
        {"module grown", message2 + "x", sig2, kKey2},
        {"flipped signature byte", message2, flippedSig, kKey2},
        {"another module's signature", message2, sig1, kKey2},
        {"wrong key", message2, sig2, kKey1},
        {"missing signature", message2, "", kKey2},
        {"short signature", message2, sig2.substr(0, 63), kKey2},
        {"long signature", message2, sig2 + std::string(1, '\0'), kKey2},
    };
    for (const auto& c : cases) EXPECT_FALSE(CodeSignature::Verify(c.bytes, c.signature, c.key)) << c.what;
}

TEST(CodeSignatureTest, KeyTextIsSixtyFourHexDigitsInEitherCase) {
    const std::string message2 = Bytes("72"), sig2 = Bytes(kSig2);
    std::string upper(kKey2);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(CodeSignature::Verify(message2, sig2, upper));
    EXPECT_TRUE(CodeSignature::Verify(message2, sig2,
                                      " " + std::string(kKey2) + "\n"));  // as a settings file holds it

    // One digit short, one too many, a letter outside hex, and a space in place of an inner digit.
    // The last two keep 64 characters, so each character must be checked as well as the count;
    // white space is accepted around the key, not within it.
    const std::string malformed[] = {
        "",
        std::string(kKey2.substr(0, 63)),
        std::string(kKey2) + "0",
        "g" + std::string(kKey2.substr(1)),
        std::string(kKey2.substr(0, 32)) + " " + std::string(kKey2.substr(33)),
        "PT1hYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY=",  // base64 is not accepted
    };
    for (const auto& key : malformed) {
        EXPECT_FALSE(CodeSignature::ParsePublicKey(key).has_value()) << key;
        // Module and signature are genuine here, so the key text is the only cause of the refusal,
        // and it comes back as false, not as an exception.
        EXPECT_FALSE(CodeSignature::Verify(message2, sig2, key)) << key;
    }
}

TEST(CodeSignatureTest, KeyTextRoundTripsAndEntryNameIsTheModulesPlusSig) {
    const auto key = CodeSignature::ParsePublicKey(kKey1);
    // Stops the test here on failure, because the next check dereferences the key.
    ASSERT_TRUE(key.has_value());
    // The key constant is in lower case, so this also fixes the case that PublicKeyText writes.
    EXPECT_EQ(CodeSignature::PublicKeyText(*key), kKey1);
    EXPECT_EQ(CodeSignature::SignatureEntryName("acs.bytes"), "acs.bytes.sig");
}
