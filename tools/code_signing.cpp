// Ed25519 keys and signatures over libcrypto's EVP interface.
#include "tools/code_signing.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/core/local_file.h"
#include "framework/files/code_signature.h"

namespace ContentPacker {
namespace {

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

// The reason libcrypto gave last, without anything the key file held.
std::string CryptoReason() {
    // ERR_get_error takes the earliest entry of the thread's queue; clearing the rest keeps
    // leftovers out of the next failure's message.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown reason";
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

// Writes data to a new file with owner-only permissions; fails when the file exists.
void WriteNewPrivateFile(const std::filesystem::path& path, std::string_view data) {
    // O_EXCL makes the existence test and the creation one step, and the mode applies from
    // creation, so the key is not readable by other users even briefly.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SigningError("cannot create " + path.string() + ": " + std::strerror(errno) +
                           (errno == EEXIST ? " (an existing key is never overwritten)" : ""));
    // The fsync result counts as part of the write, so success is reported only after the system
    // has accepted the flush.
    const bool ok = Engine::WriteAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    // Removes the partial file; left in place, it would make O_EXCL refuse the next attempt.
    if (!ok) {
        ::unlink(path.c_str());
        throw SigningError("cannot write " + path.string());
    }
}

}  // namespace

// Owns the libcrypto key. Load and Generate fill pkey before they build a SigningKey, and Sign and
// PublicKeyText use it without a null test.
struct SigningKey::Key {
    PKeyPtr pkey{nullptr, &EVP_PKEY_free};
};

SigningKey::SigningKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Key type to
// delete it.
SigningKey::SigningKey(SigningKey&&) noexcept = default;
SigningKey& SigningKey::operator=(SigningKey&&) noexcept = default;
SigningKey::~SigningKey() = default;

SigningKey SigningKey::Load(const std::filesystem::path& privateKeyFile) {
    auto text = Engine::ReadFile(privateKeyFile);
    if (!text) throw SigningError("cannot read the private key file " + privateKeyFile.string());
    // The BIO reads straight from text's buffer without copying, so text has to outlive the
    // parsing and may be wiped only after it.
    BioPtr bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())), &BIO_free);
    auto key = std::make_unique<Key>();
    // No passphrase callback: libcrypto's default one would prompt on the terminal.
    auto noPassphrase = [](char*, int, int, void*) -> int { return 0; };
    if (bio) key->pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    // Runs before the checks below, so the key text is wiped on the failing paths too; a plain
    // memset could be optimised away.
    OPENSSL_cleanse(text->data(), text->size());
    if (!key->pkey) {
        ERR_clear_error();
        throw SigningError("the private key file " + privateKeyFile.string() +
                           " holds no PEM private key (passphrase-protected keys are not read)");
    }
    // The PEM reader accepts other key types as well, such as RSA, so the type is tested
    // separately.
    if (EVP_PKEY_id(key->pkey.get()) != EVP_PKEY_ED25519)
        throw SigningError("the private key in " + privateKeyFile.string() + " is not an Ed25519 key");
    return SigningKey(std::move(key));
}

std::string SigningKey::Generate(const std::filesystem::path& privateKeyFile,
                                 const std::filesystem::path& publicKeyFile) {
    // Tested before a key is made, so this refusal leaves no new private key file behind.
    if (std::filesystem::exists(publicKeyFile))
        throw SigningError(publicKeyFile.string() + " exists (an existing key is never overwritten)");
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw SigningError("cannot make a key pair: " + CryptoReason());
    auto key = std::make_unique<Key>();
    // From here the smart pointer frees the key, including when a later step throws.
    key->pkey.reset(raw);

    // The null cipher writes the PEM unencrypted, the form that Load can read without a
    // passphrase.
    BioPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key->pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw SigningError("cannot encode the private key: " + CryptoReason());
    char* pem = nullptr;
    // pem points into the BIO's own memory, so bio must stay alive until the file is written.
    const long pemSize = BIO_get_mem_data(bio.get(), &pem);
    WriteNewPrivateFile(privateKeyFile, std::string_view(pem, static_cast<size_t>(pemSize)));

    // The private file is already stored at this point, so a public key is not published for a
    // private key that failed to save.
    SigningKey made(std::move(key));
    const std::string publicText = made.PublicKeyText();
    std::string error;
    // Only the file gets the line feed; the returned text has none.
    if (!Engine::WriteFileAtomic(publicKeyFile, publicText + "\n", &error)) throw SigningError(error);
    return publicText;
}

std::string SigningKey::Sign(std::string_view bytes) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(GameFramework::CodeSignature::kSignatureSize, '\0');
    size_t size = signature.size();
    // Ed25519 hashes internally, so the digest argument must be null and the message goes through
    // in one call. size enters as the buffer's capacity and returns as the length written, which
    // must match exactly.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
        size != signature.size())
        throw SigningError("cannot sign: " + CryptoReason());
    return signature;
}

std::string SigningKey::PublicKeyText() const {
    std::array<std::uint8_t, GameFramework::CodeSignature::kPublicKeySize> raw{};
    size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(key_->pkey.get(), raw.data(), &size) != 1 || size != raw.size())
        throw SigningError("cannot read the public key: " + CryptoReason());
    return GameFramework::CodeSignature::PublicKeyText(raw);
}

}  // namespace ContentPacker
