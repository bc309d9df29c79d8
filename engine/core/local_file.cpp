// Sandbox file reads and crash-safe writes.
#include "engine/core/local_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/file_fault.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {
// Reads and changes files through small wrappers that ask InjectedFileFault first and call the
// system only when it reports no error. A failure, injected or real, travels as errno until
// SetError turns it into text, so errno must be read before a later call can replace it.
// WriteFileAtomic chains open, write, sync, close and rename, and removes its temporary file when
// a step after the open fails. The hook held here is a separate switch that only WriteFileAtomic
// and PieceWriter::Open consult.
std::function<bool(const std::filesystem::path&)>& Fault() {
    static std::function<bool(const std::filesystem::path&)> fault;
    return fault;
}
// Registered during static initialisation, so a statics reset also drops a hook that a test left
// set.
const bool kReset = Statics::OnReset([] { Fault() = nullptr; }, Statics::Layer::Engine);

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// An injected failure sets errno as the system's own would.
bool Failed(FileOp op, const std::filesystem::path& path) {
    // Zero means no fault; any other value is used as the errno. Callers test this before the real
    // call, so an injected fault leaves the disk untouched.
    const int error = InjectedFileFault(op, path);
    if (error != 0) errno = error;
    return error != 0;
}
// Open, write and sync as the seam allows; it is asked about target, the path whose content changes (the
// final path of a temporary file).
int Open(const std::filesystem::path& target, const std::filesystem::path& file, int flags) {
    // Returns -1 as ::open does, so one fd < 0 test in the callers covers both kinds of failure.
    if (Failed(FileOp::Open, target)) return -1;
    return ::open(file.c_str(), flags, 0644);
}
bool Write(const std::filesystem::path& target, int fd, std::string_view data) {
    return !Failed(FileOp::Write, target) && WriteAll(fd, data);
}
bool Sync(const std::filesystem::path& target, int fd) {
    return !Failed(FileOp::Sync, target) && ::fsync(fd) == 0;
}
}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string, so
    // callers can tell them apart.
    if (!in) return std::nullopt;
    try {
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return data;
    } catch (const std::ios_base::failure&) {
        // A folder opens as a stream, and its first read fails (EISDIR) by throwing.
        return std::nullopt;
    }
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
    // Asked before the folder is created, so a write failed by the hook leaves no trace on disk.
    if (Fault() && Fault()(path)) {
        SetError(error, "injected write failure: " + path.string());
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent and is written in the current folder. The error code of the
    // folder creation is not checked: if the folder is still missing, the open below fails and
    // reports it.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder, ec);
    static std::mt19937_64 rng{std::random_device{}()};
    // The temporary file sits beside the target because a rename cannot cross file systems. The
    // number runs from 0 to 999999, so "a.json" may become "a.json.tmp4821".
    const auto temp = folder / (path.filename().string() + ".tmp" + std::to_string(rng() % 1000000));
    const int fd = Open(path, temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    if (!Write(path, fd, data)) {
        // The text is built before close and unlink, either of which could overwrite errno.
        SetError(error, "cannot write " + temp.string() + ": " + std::strerror(errno));
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    const bool synced = Sync(path, fd);
    // Keeps the errno of the sync, since the close that follows may change it.
    const int cause = errno;
    // The close stands first in the condition so that it runs even after a failed sync. The
    // message then uses the saved cause for a failed sync and the current errno for a failed
    // close.
    if (::close(fd) != 0 || !synced) {
        SetError(error, "cannot flush " + temp.string() + ": " + std::strerror(synced ? errno : cause));
        ::unlink(temp.c_str());
        return false;
    }
    // Renaming only after the sync keeps a crash from leaving path pointing at contents that never
    // reached the disk.
    if (!RenameFile(temp, path, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
    if (!Failed(FileOp::Rename, to) && std::rename(from.c_str(), to.c_str()) == 0) return true;
    SetError(error, "cannot rename " + from.string() + " onto " + to.string() + ": " + std::strerror(errno));
    return false;
}

bool RemoveFile(const std::filesystem::path& path, std::string* error) {
    // ENOENT from the real unlink counts as success. An injected ENOENT still fails, because the
    // fault is tested before the unlink is tried.
    if (!Failed(FileOp::Unlink, path) && (::unlink(path.c_str()) == 0 || errno == ENOENT)) return true;
    SetError(error, "cannot delete " + path.string() + ": " + std::strerror(errno));
    return false;
}

bool SyncPath(const std::filesystem::path& path, std::string* error) {
    // Read-only is enough for fsync, and a folder can't be opened for writing.
    const int fd = Open(path, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string() + " to sync it: " + std::strerror(errno));
        return false;
    }
    const bool synced = Sync(path, fd);
    const int cause = errno;
    ::close(fd);
    if (!synced) SetError(error, "cannot sync " + path.string() + ": " + std::strerror(cause));
    return synced;
}

bool AppendFile(const std::filesystem::path& path, std::string_view data, std::string* error) {
    // O_APPEND places each write at the current end of the file. When a write fails partway, the
    // bytes already appended stay there.
    const int fd = Open(path, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool written = Write(path, fd, data);
    const int cause = errno;
    ::close(fd);
    if (!written) SetError(error, "cannot write " + path.string() + ": " + std::strerror(cause));
    return written;
}

// A close error is lost here; call Close first to learn of one.
PieceWriter::~PieceWriter() {
    if (m_Fd >= 0) ::close(m_Fd);
}

bool PieceWriter::Open(const std::filesystem::path& target, const std::filesystem::path& file,
                       std::string* error) {
    // Releases a file still open from an earlier use, whose close result is dropped. If this Open
    // then fails, m_Fd stays -1 and Write reports EBADF.
    Close();
    m_Target = target;
    m_File = file;
    if (Fault() && Fault()(target)) {
        SetError(error, "injected write failure: " + target.string());
        return false;
    }
    // Non-blocking, so a pipe left at a temporary name of fixed spelling fails the open (no reader) rather
    // than holding the main thread in it; a regular file's writes are the same either way.
    m_Fd = Engine::Open(target, file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (m_Fd >= 0) return true;
    SetError(error, "cannot create " + file.string() + ": " + std::strerror(errno));
    return false;
}

bool PieceWriter::Write(std::string_view data, std::string* error) {
    if (m_Fd >= 0 && Engine::Write(m_Target, m_Fd, data)) return true;
    SetError(error, "cannot write " + m_File.string() + ": " + std::strerror(m_Fd >= 0 ? errno : EBADF));
    return false;
}

bool PieceWriter::Close(std::string* error) {
    if (m_Fd < 0) return true;
    // The member is cleared before the close, so neither a second Close nor the destructor closes
    // the same number again, even when this close fails.
    const int fd = std::exchange(m_Fd, -1);
    if (::close(fd) == 0) return true;
    SetError(error, "cannot close " + m_File.string() + ": " + std::strerror(errno));
    return false;
}

bool WriteAll(int fd, std::string_view data) {
    size_t written = 0;
    // After a short write the loop goes on from the first unwritten byte: with 10 bytes and a
    // write that takes 4, the next call starts at offset 4 with 6 left. Empty data succeeds
    // without a call.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A result of zero counts as failure, as retrying it could loop forever.
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::filesystem::path> LocalPathOfUrl(std::string_view url) {
    constexpr std::string_view jar = "jar:file://";
    constexpr std::string_view file = "file://";
    if (url.substr(0, jar.size()) == jar) {
        url.remove_prefix(jar.size());
        const size_t bang = url.find('!');
        if (bang == std::string_view::npos) return std::filesystem::path(url);
        std::string inner(url.substr(bang + 1));
        while (!inner.empty() && inner.front() == '/') inner.erase(inner.begin());
        // The entry's leading slashes had to go first, because joining an absolute path with /
        // would discard the archive part.
        return std::filesystem::path(std::string(url.substr(0, bang))) / inner;
    }
    if (url.substr(0, file.size()) == file) {
        url.remove_prefix(file.size());
        return std::filesystem::path(url);
    }
    if (url.find("://") != std::string_view::npos) return std::nullopt;
    return std::filesystem::path(url);
}

std::optional<std::string> ReadLocalUrl(std::string_view url) {
    auto path = LocalPathOfUrl(url);
    if (!path) return std::nullopt;
    return ReadFile(*path);
}

// An empty function switches the hook off, since both users test that it is set before calling it.
void SetWriteFaultForTests(std::function<bool(const std::filesystem::path&)> fault) {
    Fault() = std::move(fault);
}

}  // namespace Engine
