// Ed25519 verification through libcrypto's one-shot EVP interface.
#include "framework/files/code_signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace GameFramework {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string CodeSignature::SignatureEntryName(std::string_view moduleEntryName) {
    return std::string(moduleEntryName) + kEntrySuffix;
}

std::optional<std::array<std::uint8_t, CodeSignature::kPublicKeySize>> CodeSignature::ParsePublicKey(
    std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (text.size() != 2 * kPublicKeySize) return std::nullopt;
    std::array<std::uint8_t, kPublicKeySize> key{};
    for (std::size_t i = 0; i < kPublicKeySize; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::string CodeSignature::PublicKeyText(const std::array<std::uint8_t, kPublicKeySize>& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * kPublicKeySize);
    for (auto b : key) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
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
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), &EVP_PKEY_free);
    if (!pkey) return false;  // not a point on the curve
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) == 1;
}

}  // namespace GameFramework
