// Ed25519 verification through libcrypto's one-shot EVP interface.
#include "framework/files/code_signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

#include "engine/core/strings.h"

namespace GameFramework {

// Decides whether a module's bytes carry a valid Ed25519 signature under a key given as
// hexadecimal text, and names the package entry that holds the signature. Verify checks the
// signature's size, gets the key's bytes from ParsePublicKey and only then calls libcrypto. No
// state is kept between calls.
std::string CodeSignature::SignatureEntryName(std::string_view moduleEntryName) {
    return std::string(moduleEntryName) + kEntrySuffix;
}

std::optional<std::array<std::uint8_t, CodeSignature::kPublicKeySize>> CodeSignature::ParsePublicKey(
    std::string_view text) {
    text = Engine::Trim(text, " \t\r\n");
    // This must come before the loop, which reads up to index 63 without checking bounds.
    if (text.size() != 2 * kPublicKeySize) return std::nullopt;
    std::array<std::uint8_t, kPublicKeySize> key{};
    for (std::size_t i = 0; i < kPublicKeySize; ++i) {
        const int hi = Engine::HexDigitValue(text[2 * i]), lo = Engine::HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::string CodeSignature::PublicKeyText(const std::array<std::uint8_t, kPublicKeySize>& key) {
    return Engine::HexLower(key);
}

bool CodeSignature::Verify(std::string_view bytes, std::string_view signature,
                           std::string_view publicKeyText) {
    if (signature.size() != kSignatureSize) return false;
    const auto key = ParsePublicKey(publicKeyText);
    if (!key) return false;
    // A refusal leaves reasons on the thread's error queue; leave none behind for unrelated callers.
    struct ClearErrors {
        ~ClearErrors() { ERR_clear_error(); }
    } clearErrors;
    // Declared after clearErrors, so pkey and ctx are freed first and the error queue is emptied
    // last.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), &EVP_PKEY_free);
    if (!pkey) return false;  // not a point on the curve
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; naming a digest makes
    // the initialisation fail.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // Only a result of exactly 1 means a match; 0 and negative values are a mismatch or an error.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) == 1;
}

}  // namespace GameFramework
