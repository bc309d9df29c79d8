// Verification of downloaded code modules: an Ed25519 signature over the module's bytes, checked against the
// public key the app's settings hold, before the module may run.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GameFramework {

class CodeSignature {
public:
    static constexpr std::size_t kPublicKeySize = 32;
    static constexpr std::size_t kSignatureSize = 64;
    // The signature travels as a sibling entry of the module in the same package: "<entry name>.sig".
    static constexpr const char* kEntrySuffix = ".sig";
    static std::string SignatureEntryName(std::string_view moduleEntryName);

    // True only when signature is a valid Ed25519 signature of bytes under the key. publicKeyText is the
    // key's 32 bytes as 64 hexadecimal digits (either case; surrounding white space ignored). A malformed
    // key, a signature of the wrong size or a bad signature give false; nothing throws.
    static bool Verify(std::string_view bytes, std::string_view signature, std::string_view publicKeyText);

    // The key's bytes from its text form; nullopt when the text is not exactly 64 hexadecimal digits.
    static std::optional<std::array<std::uint8_t, kPublicKeySize>> ParsePublicKey(std::string_view text);
    // The text form of a key: 64 lower-case hexadecimal digits.
    static std::string PublicKeyText(const std::array<std::uint8_t, kPublicKeySize>& key);
};

}  // namespace GameFramework
