// Manifest text storage: an adopted string, or a file mapped private and read-only and populated at once,
// since filling fresh pages costs far more than the parse of a large manifest.
#include "framework/manifest/manifest_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace GameFramework {
namespace {

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads to the end, for files whose size stat cannot tell (pipes, character devices).
bool ReadAll(int fd, std::string& out, std::string* error) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = Reason("read");
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

ManifestText::ManifestText(std::string&& text) {
    if (text.empty()) return;
    auto owner = std::make_shared<const std::string>(std::move(text));
    size_ = owner->size();
    data_ = std::shared_ptr<const char>(owner, owner->data());
}

std::optional<ManifestText> ManifestText::FromFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = Reason("open");
        return std::nullopt;
    }
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        if (error) *error = Reason("fstat");
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        if (error) *error = "is a directory";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        // An empty regular file may still be a pseudo-file with contents; either way it is read.
        std::string text;
        if (!ReadAll(fd, text, error)) return std::nullopt;
        return ManifestText(std::move(text));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
        if (error) *error = Reason("mmap");
        return std::nullopt;
    }
    ManifestText text;
    text.size_ = size;
    text.data_ = std::shared_ptr<const char>(static_cast<const char*>(mapped),
                                             [size](const char* p) { ::munmap(const_cast<char*>(p), size); });
    return text;
}

}  // namespace GameFramework
