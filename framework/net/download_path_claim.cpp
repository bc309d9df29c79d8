// The registry of claimed download paths and how two spellings of one path are told to be the same.
#include "framework/net/download_path_claim.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/statics.h"

namespace GameFramework {
namespace fs = std::filesystem;

namespace {
// A claim keeps the registry it was taken in, so a reset between tests never lets an old claim release a
// new one.
std::shared_ptr<std::set<std::string>> g_registry = std::make_shared<std::set<std::string>>();
const bool kReset = Engine::Statics::OnReset([] { g_registry = std::make_shared<std::set<std::string>>(); },
                                             Engine::Statics::Layer::Framework);

// Resolves the links of the part that exists; what does not exist yet is only made lexically normal.
std::string ResolveByParts(const fs::path& absolute) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute.lexically_normal();
    return resolved.string();
}

// The kernel's own name for an existing folder, from a handle on it: one path walk instead of a stat and a
// readlink per component. Empty when the name cannot be had this way (no /proc, a folder removed).
std::string FolderName(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char name[4096];
    const ssize_t length = ::readlink(link, name, sizeof name);
    ::close(fd);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof name) || name[0] != '/') return {};
    const std::string_view text(name, static_cast<std::size_t>(length));
    if (text.ends_with(" (deleted)")) return {};
    return std::string(text);
}

// Whether an absolute path is already its own lexical normal form: no empty, "." or ".." part and no
// trailing slash.
bool IsPlainAbsolute(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    for (std::size_t slash = 0; slash < path.size();) {
        std::size_t next = path.find('/', slash + 1);
        if (next == std::string_view::npos) next = path.size();
        const std::string_view part = path.substr(slash + 1, next - slash - 1);
        if (part.empty() || part == "." || part == "..") return false;
        slash = next;
    }
    return true;
}

// Whether the part of path that exists holds no link. The walk goes part by part and stops at the first
// link (ELOOP) or at the first missing part (ENOENT), so an open or an ENOENT proves it; any other answer
// (a link, an older kernel, no permission) leaves the question to the slower resolution.
bool WalksWithoutLinks(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == ENOENT;
}

std::string Resolve(const std::string& path) {
    // Every download resolves its path. Most are absolute, plain and link-free: such a path is its own
    // resolution, told by one open that refuses links.
    if (IsPlainAbsolute(path) && WalksWithoutLinks(path)) return path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    // Else a plain leaf in an existing folder takes the folder's name from the kernel and the leaf as it
    // stands, which is what the resolution by parts gives. A leaf that is a link, "." or "..", or a
    // folder that is not there yet goes by parts.
    const fs::path leaf = absolute.filename();
    const std::string leafText = leaf.string();
    if (leafText.empty() || leafText == "." || leafText == "..") return ResolveByParts(absolute);
    struct stat info {};
    if (::lstat(absolute.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) return ResolveByParts(absolute);
    } else if (errno != ENOENT) {
        return ResolveByParts(absolute);
    }
    std::string folder = FolderName(absolute.parent_path().string());
    if (folder.empty()) return ResolveByParts(absolute);
    if (folder.back() != '/') folder.push_back('/');
    return folder + leafText;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::unique_ptr<DownloadPathClaim> DownloadPathClaim::TryTake(const std::string& downloadPath,
                                                              const std::string& temporaryExtension) {
    std::string key = Resolve(downloadPath);
    auto& claimed = *g_registry;
    if (claimed.count(key) || claimed.count(key + temporaryExtension)) return nullptr;
    if (EndsWith(key, temporaryExtension) &&
        claimed.count(key.substr(0, key.size() - temporaryExtension.size())))
        return nullptr;
    claimed.insert(key);
    return std::unique_ptr<DownloadPathClaim>(new DownloadPathClaim(g_registry, std::move(key)));
}

DownloadPathClaim::DownloadPathClaim(std::shared_ptr<Registry> registry, std::string key)
    : m_Registry(std::move(registry)), m_Key(std::move(key)) {}

DownloadPathClaim::~DownloadPathClaim() { m_Registry->erase(m_Key); }

}  // namespace GameFramework
