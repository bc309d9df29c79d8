// MD5 over libcrypto's EVP interface, streamed from files in large chunks.
#include "framework/files/md5_utils.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/strings.h"

namespace GameFramework {
namespace {
// Computes MD5 digests of memory and of files as lower-case hex. MD5Hasher owns the libcrypto
// context: Update feeds it, and Final reads the digest out. MD5FileHasher opens a file, and its
// Step calls read it in chunks into such a hasher until the end of file sets the hex text and
// closes the descriptor. MD5Utils wraps both for one-call use.
constexpr size_t kChunk = size_t{256} * 1024;

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}
}  // namespace

struct MD5Hasher::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
    void Init() {
        // A failed allocation in the member initialiser shows up here as a null ctx.
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5: cannot start");
    }
};

MD5Hasher::MD5Hasher() : ctx_(std::make_unique<Context>()) { ctx_->Init(); }
// Defaulted here because unique_ptr can delete Context only where its type is complete.
MD5Hasher::~MD5Hasher() = default;
MD5Hasher::MD5Hasher(MD5Hasher&&) noexcept = default;
MD5Hasher& MD5Hasher::operator=(MD5Hasher&&) noexcept = default;

void MD5Hasher::Update(const void* data, size_t size) {
    if (size && EVP_DigestUpdate(ctx_->ctx, data, size) != 1) throw std::runtime_error("MD5: update failed");
}
void MD5Hasher::Update(std::string_view data) { Update(data.data(), data.size()); }

std::string MD5Hasher::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_->ctx, digest, &length) != 1) throw std::runtime_error("MD5: final failed");
    // A finalised context takes no more data until it is initialised again.
    ctx_->Init();
    return Engine::HexLower(std::span<const std::uint8_t>(digest, length));
}

MD5FileHasher::MD5FileHasher(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError("MD5File: cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd_);
        // The destructor does not run when a constructor throws, so the descriptor is closed by
        // hand here.
        fd_ = -1;
        ThrowFileError("MD5File: not a readable file", path, err);
    }
    size_ = st.st_size;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    buffer_.resize(kChunk);
}

MD5FileHasher::~MD5FileHasher() {
    if (fd_ >= 0) ::close(fd_);
}

bool MD5FileHasher::Step(std::uint64_t maxBytes) {
    if (done_) return true;
    std::uint64_t budget = maxBytes;
    // With a budget of 300 KiB the first read asks for 262144 bytes, the next for at most 45056.
    // The end shows only as a read of 0 bytes, so Step(1000) on a 1000-byte file returns false and
    // the next call with a non-zero budget completes it.
    while (budget > 0) {
        const size_t want = static_cast<size_t>(std::min<std::uint64_t>(budget, buffer_.size()));
        const ssize_t n = ::read(fd_, buffer_.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("MD5File: read failed", path_, errno);
        }
        if (n == 0) {
            // The file is read to its end once; its length is what was actually hashed.
            size_ = static_cast<std::int64_t>(hashed_);
            hex_ = hasher_.Final();
            done_ = true;
            ::close(fd_);
            fd_ = -1;
            return true;
        }
        hasher_.Update(buffer_.data(), static_cast<size_t>(n));
        hashed_ += static_cast<std::uint64_t>(n);
        budget -= static_cast<std::uint64_t>(n);
    }
    return false;
}

std::string MD5Utils::MD5File(const std::string& path, std::int64_t& size) {
    MD5FileHasher hasher(path);
    while (!hasher.Step(UINT64_MAX)) {
    }
    // Taken after the last Step, when Size is the count of bytes hashed.
    size = hasher.Size();
    return hasher.Hex();
}

std::string MD5Utils::MD5String(std::string_view data) {
    MD5Hasher hasher;
    hasher.Update(data);
    return hasher.Final();
}

}  // namespace GameFramework
