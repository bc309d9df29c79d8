// The publisher's side of code-module signing: Ed25519 key pairs, the private key read from a file the
// publisher keeps (never from the description, never logged), and signatures of module bytes.
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ContentPacker {

class SigningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SigningKey {
public:
    // Reads a PEM private key (PKCS#8, as "openssl genpkey -algorithm ed25519" writes it). Throws
    // SigningError naming the path, never the content, when the file is missing or holds no Ed25519 key.
    static SigningKey Load(const std::filesystem::path& privateKeyFile);

    // Makes a key pair: the private key as PEM, created with owner-only permissions, and the public key's
    // text form (CodeSignature::PublicKeyText) followed by a line end. Refuses to overwrite either file, so
    // a key in use is never lost. Returns the public key text.
    static std::string Generate(const std::filesystem::path& privateKeyFile,
                                const std::filesystem::path& publicKeyFile);

    // The 64-byte Ed25519 signature of bytes.
    std::string Sign(std::string_view bytes) const;
    // The public key as the app's settings hold it: 64 lower-case hexadecimal digits.
    std::string PublicKeyText() const;

    SigningKey(SigningKey&&) noexcept;
    SigningKey& operator=(SigningKey&&) noexcept;
    ~SigningKey();

private:
    struct Key;
    explicit SigningKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> key_;
};

}  // namespace ContentPacker
