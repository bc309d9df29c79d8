// The download agent's file handling, time-out and outcome handling.
#include "framework/net/download_agent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/log/c_log.h"

namespace GameFramework {
namespace fs = std::filesystem;

namespace {
std::string LastErrorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
}  // namespace

DownloadAgent::DownloadAgent(IDownloadAgentHelper* downloadAgentHelper)
    : TaskAgentBase(downloadAgentHelper) {}

// The helper may be writing into the file: it stops before the file closes, so it never writes into a
// descriptor that has come to mean another file.
DownloadAgent::~DownloadAgent() {
    StopHelper();
    CloseFile();
}

void DownloadAgent::Initialize() {
    Listen(&IDownloadAgentHelper::DownloadAgentHelperUpdateBytes,
           [this](Engine::Object*, const DownloadAgentHelperUpdateBytesEventArgs& e) {
               OnUpdateBytes(e.GetBytes());
           });
    Listen(&IDownloadAgentHelper::DownloadAgentHelperUpdateLength,
           [this](Engine::Object*, const DownloadAgentHelperUpdateLengthEventArgs& e) {
               OnUpdateLength(e.DeltaLength);
           });
    Listen(&IDownloadAgentHelper::DownloadAgentHelperComplete,
           [this](Engine::Object*, const DownloadAgentHelperCompleteEventArgs& e) {
               OnComplete(e.Length, e.Md5);
           });
    Listen(&IDownloadAgentHelper::DownloadAgentHelperError,
           [this](Engine::Object*, const DownloadAgentHelperErrorEventArgs& e) {
               OnError(e.DeleteDownloading, e.ErrorMessage);
           });
}

void DownloadAgent::Update(float, float realElapseSeconds) {
    if (!m_Task || m_Task->Status != DownloadStatus::Doing) return;
    // A transfer still waiting for its turn in the transfer queue has not started: its time does not run.
    if (auto* helper = Helper(); helper && helper->Queued()) return;
    if (m_WriteError) {
        const std::string message = *m_WriteError;
        OnError(false, message);
        return;
    }
    // Counted from the start, however much data arrives: a download gets Timeout seconds in all.
    m_WaitTime += realElapseSeconds;
    if (m_WaitTime >= m_Task->Timeout) {
        std::string line = "任务超时了=";
        AppendFloat(line, m_WaitTime);
        CLog::DownloadLog(line);
        OnError(false, "Timeout");
    }
}

std::string DownloadAgent::WritePath(const DownloadTask& task) {
    return task.Write == DownloadWrite::InPlace ? task.DownloadPath : task.DownloadPath + kTemporaryExtension;
}

TemporaryFile DownloadAgent::CreateTemporaryFile(const DownloadTask& task) {
    TemporaryFile file;
    file.path = WritePath(task);
    // No resume: every download starts from byte 0, in a file of its own. An older file there goes first
    // rather than being written through, as it may be a link.
    const auto open = [&] {
        return ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    };
    file.fd = open();
    if (file.fd < 0 && errno == EEXIST) {
        std::error_code ec;
        fs::remove(file.path, ec);
        file.fd = open();
    }
    if (file.fd < 0 && errno == ENOENT) {
        const fs::path folder = fs::path(task.DownloadPath).parent_path();
        if (!folder.empty()) fs::create_directories(folder);
        file.fd = open();
    }
    if (file.fd < 0) throw std::runtime_error(LastErrorText("cannot create", file.path));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        const std::string error = LastErrorText("cannot inspect", file.path);
        ::close(file.fd);
        throw std::runtime_error(error);
    }
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return file;
}

StartTaskStatus DownloadAgent::Start(std::shared_ptr<DownloadTask> task) {
    if (!task) throw GameFrameworkException("Task is invalid.");
    // A prepared download holds the path already; otherwise another transfer may write this path (or its
    // temporary file), and starting now would delete its file.
    auto prepared = TakePrepared ? TakePrepared(*task) : nullptr;
    auto claim = prepared ? std::move(prepared->Claim)
                          : DownloadPathClaim::TryTake(task->DownloadPath, kTemporaryExtension);
    if (!claim) return StartTaskStatus::HasToWait;
    Begin(task);
    m_Claim = std::move(claim);
    m_Task->Status = DownloadStatus::Doing;
    m_WriteError.reset();
    m_WaitFlushSize = 0;
    m_StartLength = m_DownloadedLength = m_SavedLength = 0;
    try {
        TemporaryFile file = prepared ? std::exchange(prepared->File, {}) : CreateTemporaryFile(*task);
        m_FileStream = ::fdopen(file.fd, "wb");
        if (!m_FileStream) {
            const std::string error = LastErrorText("cannot write", file.path);
            ::close(file.fd);
            throw std::runtime_error(error);
        }
        m_FileDevice = file.device;
        m_FileInode = file.inode;
    } catch (const std::exception& e) {
        CLog::DownloadLog("exception=" + std::string(e.what()));
        OnError(false, e.what());
        return StartTaskStatus::UnknownError;
    }
    if (DownloadAgentStart) DownloadAgentStart(*this);
    // The start event's handlers may have removed the task, which resets this agent.
    if (m_Task != task) return StartTaskStatus::Done;
    auto* helper = Helper();
    if (prepared) {
        // The transfer may have ended already: the helper tells its outcome right here.
        m_HelperWrites = true;
        if (!helper || !helper->TakeOver(*prepared)) {
            OnError(true, "the prepared transfer could not be taken over");
            return StartTaskStatus::UnknownError;
        }
        // One that had ended is over now: the agent is free for the next task in this same pool step.
        return task->Done() ? StartTaskStatus::Done : StartTaskStatus::CanResume;
    }
    if (helper) {
        // Nothing is buffered in the stream yet, so the helper may write at the descriptor's position.
        m_HelperWrites = helper->WriteInto(::fileno(m_FileStream), task->Digest == DownloadDigest::Md5);
        if (m_StartLength > 0)
            helper->Download(task->DownloadUri, m_StartLength, task->UserData);
        else
            helper->Download(task->DownloadUri, task->UserData);
    }
    return StartTaskStatus::CanResume;
}

void DownloadAgent::OnReset() {
    CloseFile();
    m_HelperWrites = false;
    m_Claim.reset();
    m_WriteError.reset();
    m_WaitFlushSize = 0;
    m_StartLength = m_DownloadedLength = m_SavedLength = 0;
    m_BodyMd5.clear();
}

void DownloadAgent::CloseFile() {
    if (!m_FileStream) return;
    std::fclose(m_FileStream);
    m_FileStream = nullptr;
}

void DownloadAgent::OnUpdateBytes(std::string_view bytes) {
    if (!m_Task || m_Task->Status != DownloadStatus::Doing || m_WriteError || !m_FileStream) return;
    const auto fail = [this](const char* what) {
        m_WriteError = LastErrorText(what, TemporaryPath());
        // Stop the transfer now; the failure is reported from the agent's step, not from the network pump.
        StopHelper();
    };
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_FileStream) != bytes.size()) return fail("cannot write");
    m_SavedLength += static_cast<std::int64_t>(bytes.size());
    m_WaitFlushSize += static_cast<int>(bytes.size());
    if (m_WaitFlushSize >= m_Task->FlushSize) {
        if (std::fflush(m_FileStream) != 0) return fail("cannot flush");
        m_WaitFlushSize = 0;
    }
}

void DownloadAgent::OnUpdateLength(std::int64_t deltaLength) {
    if (!m_Task || m_Task->Status != DownloadStatus::Doing || m_WriteError) return;
    const auto self = shared_from_this();  // a handler may drop the pool that owns this agent
    m_DownloadedLength += deltaLength;
    // A helper that writes the file itself reports what it wrote; the size check at the end holds it to it.
    if (m_HelperWrites) m_SavedLength += deltaLength;
    if (DownloadAgentUpdate) DownloadAgentUpdate(*this, deltaLength);
}

std::optional<std::string> DownloadAgent::CheckTemporaryFile() const {
    const std::string temporaryPath = TemporaryPath();
    struct stat info {};
    if (::stat(temporaryPath.c_str(), &info) != 0) return LastErrorText("cannot find", temporaryPath);
    if (info.st_dev != m_FileDevice || info.st_ino != m_FileInode ||
        info.st_size != static_cast<off_t>(m_SavedLength))
        return temporaryPath + " does not hold the downloaded bytes";
    return std::nullopt;
}

void DownloadAgent::OnComplete(std::int64_t length, std::string md5) {
    const auto task = m_Task;
    if (!task || task->Status != DownloadStatus::Doing || m_WriteError) return;
    const auto self = shared_from_this();
    m_WaitTime = 0;
    m_DownloadedLength = length;
    // Only a digest of every byte of the file speaks for it: one of a ranged transfer covers a part.
    m_BodyMd5 = m_StartLength == 0 && m_HelperWrites ? std::move(md5) : std::string();
    if (m_SavedLength != m_StartLength + m_DownloadedLength) {
        // The file does not hold what the transfer reported: useless, so it goes.
        OnError(true, "Internal download error.");
        return;
    }
    StopHelper();
    const std::string temporaryPath = TemporaryPath();
    std::FILE* file = std::exchange(m_FileStream, nullptr);
    if (file && std::fclose(file) != 0) {
        OnError(false, LastErrorText("cannot close", temporaryPath));
        return;
    }
    // Only the bytes this transfer wrote may become the file.
    if (auto changed = CheckTemporaryFile()) {
        OnError(false, *changed);
        return;
    }
    std::error_code ec;
    // A rename replaces an older file in one step, so the path never holds a partial file. A download in
    // place is where it belongs already.
    if (task->Write == DownloadWrite::Temporary) fs::rename(temporaryPath, task->DownloadPath, ec);
    if (ec) {
        OnError(false, "cannot move " + temporaryPath + " to " + task->DownloadPath + ": " + ec.message());
        return;
    }
    m_Claim.reset();  // the file is in place: a queued download of the same path may start
    task->Status = DownloadStatus::Done;
    if (DownloadAgentSuccess) DownloadAgentSuccess(*this, length);
    task->SetDone(true);
}

void DownloadAgent::OnError(bool deleteDownloading, const std::string& errorMessage) {
    const auto task = m_Task;
    if (!task || task->Status != DownloadStatus::Doing) return;
    const auto self = shared_from_this();
    StopHelper();
    CloseFile();
    if (deleteDownloading) {
        std::error_code ec;
        fs::remove(TemporaryPath(), ec);
    }
    m_WriteError.reset();
    m_Claim.reset();
    task->Status = DownloadStatus::Error;
    if (DownloadAgentFailure) DownloadAgentFailure(*this, errorMessage);
    task->SetDone(true);
}

}  // namespace GameFramework
