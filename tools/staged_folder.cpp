// Staging an output folder beside itself and exchanging it into place.
#include "tools/staged_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace ContentPacker {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::error_code& ec) {
    throw std::runtime_error(what + ": " + ec.message());
}

// A sibling of target that does not exist yet: ".<name>.<tag>-<pid>-<n>".
fs::path FreeSibling(const fs::path& target, const std::string& tag) {
    // The check uses symlink_status, so a dangling link also counts as a taken name. The result is
    // only a suggestion: another process can take the name before the caller creates it.
    for (int n = 0;; ++n) {
        fs::path candidate = target.parent_path() / ("." + target.filename().string() + "." + tag + "-" +
                                                     std::to_string(::getpid()) + "-" + std::to_string(n));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

// The process id in the name of a sibling that a pack made beside target (".<name>.pack-<pid>-<n>" or
// ".<name>.old-<pid>-<n>"); 0 for any other name.
pid_t PackerPid(const std::string& sibling, const std::string& targetName) {
    for (const std::string tag : {".pack-", ".old-"}) {
        const std::string prefix = "." + targetName + tag;
        // For target "out", ".out.pack-12-0" gives 12, while ".out.pack-12-0.tmp" gives 0 because
        // the last number must end the name. The strict match matters, since RemoveLeftovers
        // deletes whatever gets a non-zero result here.
        if (!sibling.starts_with(prefix)) continue;
        const char* from = sibling.data() + prefix.size();
        const char* end = sibling.data() + sibling.size();
        pid_t pid = 0;
        const auto [at, error] = std::from_chars(from, end, pid);
        if (error != std::errc() || pid <= 0 || at == end || *at != '-') return 0;
        unsigned n = 0;
        const auto [last, nError] = std::from_chars(at + 1, end, n);
        return nError == std::errc() && last == end ? pid : 0;
    }
    return 0;
}

// Signal 0 only tests whether the process exists. An errno such as EPERM means that it does, under
// another user, so only ESRCH counts as dead. Our own id counts as dead too: a folder bearing it
// comes from an earlier process with the same id, provided this process stages a target only once
// at a time.
bool Alive(pid_t pid) { return pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace

void StagedFolder::RemoveLeftovers() {
    std::error_code ec;
    const std::string name = target_.filename().string();
    for (fs::directory_iterator it(target_.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = PackerPid(it->path().filename().string(), name);
        // A live pack's folders are its own (another pack of the same output is running now).
        if (pid == 0 || Alive(pid)) continue;
        std::error_code op;
        fs::remove_all(it->path(), op);
        if (op) Fail("cannot remove " + it->path().string() + ", left by an interrupted pack", op);
        removedLeftovers_.push_back(it->path());
    }
}

fs::path StagedFolder::Normalise(const fs::path& folder) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a target
    // not yet created works too.
    fs::path path = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec) path = fs::absolute(folder).lexically_normal();
    // "/a/out/" has an empty filename and becomes "/a/out"; without this the sibling names would
    // lack "out" and land inside the folder.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path;
}

StagedFolder::StagedFolder(fs::path target) : target_(Normalise(target)) {
    if (target_ == target_.root_path()) throw std::runtime_error("cannot stage the file system's root");
    std::error_code ec;
    fs::create_directories(target_.parent_path(), ec);
    if (ec) Fail("cannot create " + target_.parent_path().string(), ec);
    // Must run before the staging folder is made, because folders with our own process id are
    // removed as well.
    RemoveLeftovers();
    // A crashed pack may have left a staging folder of the same process id; never reuse one.
    for (;;) {
        staging_ = FreeSibling(target_, "pack");
        // False without an error means the name was taken since FreeSibling looked, so the loop
        // picks another.
        if (fs::create_directory(staging_, ec)) break;
        if (ec) Fail("cannot create " + staging_.string(), ec);
    }
    // A constructor that throws gets no destructor call, so the half-filled staging folder is
    // removed here.
    try {
        Mirror();
    } catch (...) {
        fs::remove_all(staging_, ec);
        throw;
    }
}

StagedFolder::~StagedFolder() {
    if (committed_) return;
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

void StagedFolder::Mirror() {
    std::error_code ec;
    const auto status = fs::status(target_, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status)) throw std::runtime_error(target_.string() + " is not a folder");
    fs::permissions(staging_, status.permissions(), ec);
    // The iterator yields a folder before its contents and does not descend into linked folders,
    // so the parent of each copy already exists.
    for (auto it = fs::recursive_directory_iterator(target_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path from = it->path();
        const fs::path to = staging_ / from.lexically_relative(target_);
        std::error_code op;
        // Links are tested first because is_directory and is_regular_file follow them. Staging
        // lies at the same depth as target, so relative links keep their meaning.
        if (it->is_symlink(op)) {
            fs::copy_symlink(from, to, op);
        } else if (it->is_directory(op)) {
            fs::create_directory(to, from, op);
        } else if (it->is_regular_file(op)) {
            fs::create_hard_link(from, to, op);
            if (op) {
                op.clear();
                fs::copy_file(from, to, op);
            }
        } else {
            throw std::runtime_error("cannot carry " + from.string() +
                                     " over to the new output: not a file, folder or link");
        }
        if (op) Fail("cannot carry " + from.string() + " over to the new output", op);
    }
    // A read error also ends the loop; without this check a partial tree would pass for a whole
    // one.
    if (ec) Fail("cannot read " + target_.string(), ec);
}

void StagedFolder::Commit() {
    if (committed_) return;
    std::error_code ec;
    // An exchange needs both names to exist, so a first output is simply renamed.
    if (!fs::exists(fs::symlink_status(target_, ec))) {
        fs::rename(staging_, target_, ec);
        if (ec) Fail("cannot move " + staging_.string() + " to " + target_.string(), ec);
        committed_ = true;
        return;
    }
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        committed_ = true;
        // After the exchange staging_ names the old tree. A failed removal is ignored, since the
        // new output is already in place.
        fs::remove_all(staging_, ec);  // now the old tree
        return;
    }
    const int error = errno;
    // These codes mean that the kernel or file system lacks the exchange; any other is a real
    // failure, reported with target untouched.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        throw std::runtime_error("cannot exchange " + staging_.string() + " with " + target_.string() + ": " +
                                 std::strerror(error));
    // No atomic exchange here: for a moment the old tree is only at its parking name.
    const fs::path old = FreeSibling(target_, "old");
    fs::rename(target_, old, ec);
    if (ec) Fail("cannot move " + target_.string() + " aside", ec);
    fs::rename(staging_, target_, ec);
    if (ec) {
        std::error_code back;
        // Puts the old tree back before reporting the error of the second rename, not that of this
        // one.
        fs::rename(old, target_, back);
        Fail("cannot move " + staging_.string() + " to " + target_.string(), ec);
    }
    committed_ = true;
    fs::remove_all(old, ec);
}

}  // namespace ContentPacker
