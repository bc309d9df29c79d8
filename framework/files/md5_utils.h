// MD5 digests (RFC 1321, through libcrypto) as manifests carry them: 32 lower-case hexadecimal digits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GameFramework {

// A digest fed piece by piece.
class MD5Hasher {
public:
    MD5Hasher();
    ~MD5Hasher();
    MD5Hasher(MD5Hasher&&) noexcept;
    MD5Hasher& operator=(MD5Hasher&&) noexcept;

    void Update(std::string_view data);
    void Update(const void* data, size_t size);
    // The digest of everything fed so far; the hasher starts over afterwards.
    std::string Final();

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

// A file's digest that can be spread across frames: each Step reads at most a budget of bytes, so a large
// file never stalls a frame. The file stays open until the digest is complete or the hasher is dropped.
class MD5FileHasher {
public:
    // Throws std::filesystem::filesystem_error when there is no file at path or it cannot be opened.
    explicit MD5FileHasher(const std::string& path);
    ~MD5FileHasher();
    MD5FileHasher(const MD5FileHasher&) = delete;
    MD5FileHasher& operator=(const MD5FileHasher&) = delete;

    // Hashes up to maxBytes more; returns true once the whole file is hashed. Throws on a read error.
    bool Step(std::uint64_t maxBytes);
    bool IsDone() const { return done_; }
    std::int64_t Size() const { return size_; }
    std::uint64_t BytesHashed() const { return hashed_; }
    // The digest; empty until IsDone.
    const std::string& Hex() const { return hex_; }

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::uint64_t hashed_ = 0;
    bool done_ = false;
    std::string hex_;
    MD5Hasher hasher_;
    std::vector<char> buffer_;
};

class MD5Utils {
public:
    // The digest of the whole file, read once from start to end; size becomes its length in bytes.
    // Throws std::filesystem::filesystem_error when there is no file at path.
    static std::string MD5File(const std::string& path, std::int64_t& size);
    static std::string MD5String(std::string_view data);
};

}  // namespace GameFramework
