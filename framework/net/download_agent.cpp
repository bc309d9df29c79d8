// The download agent's file handling, time-out and outcome handling.
#include "framework/net/download_agent.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/game_object.h"
#include "framework/core/game_framework_exception.h"
#include "framework/log/c_log.h"

namespace GameFramework {
namespace fs = std::filesystem;

namespace {
std::string LastErrorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
}  // namespace

DownloadAgent::DownloadAgent(IDownloadAgentHelper* downloadAgentHelper) : m_Helper(downloadAgentHelper) {}

DownloadAgent::~DownloadAgent() {
    Unsubscribe();
    CloseFile();
}

void DownloadAgent::Initialize() {
    auto* helper = m_Helper.Get();
    if (!helper) return;
    m_Tokens[0] = helper->DownloadAgentHelperUpdateBytes.Add(
        [this](Engine::Object*, const DownloadAgentHelperUpdateBytesEventArgs& e) {
            OnUpdateBytes(e.GetBytes());
        });
    m_Tokens[1] = helper->DownloadAgentHelperUpdateLength.Add(
        [this](Engine::Object*, const DownloadAgentHelperUpdateLengthEventArgs& e) {
            OnUpdateLength(e.DeltaLength);
        });
    m_Tokens[2] = helper->DownloadAgentHelperComplete.Add(
        [this](Engine::Object*, const DownloadAgentHelperCompleteEventArgs& e) { OnComplete(e.Length); });
    m_Tokens[3] = helper->DownloadAgentHelperError.Add(
        [this](Engine::Object*, const DownloadAgentHelperErrorEventArgs& e) {
            OnError(e.DeleteDownloading, e.ErrorMessage);
        });
}

void DownloadAgent::Unsubscribe() {
    auto* helper = m_Helper.Get();
    if (!helper) return;
    helper->DownloadAgentHelperUpdateBytes.Remove(m_Tokens[0]);
    helper->DownloadAgentHelperUpdateLength.Remove(m_Tokens[1]);
    helper->DownloadAgentHelperComplete.Remove(m_Tokens[2]);
    helper->DownloadAgentHelperError.Remove(m_Tokens[3]);
}

void DownloadAgent::Update(float, float realElapseSeconds) {
    if (!m_Task || m_Task->Status != DownloadStatus::Doing) return;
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

void DownloadAgent::Shutdown() {
    Reset();
    Unsubscribe();
    if (auto* helper = m_Helper.Get()) Engine::Destroy(helper->gameObject());
    m_Helper.Reset();
}

StartTaskStatus DownloadAgent::Start(std::shared_ptr<DownloadTask> task) {
    if (!task) throw GameFrameworkException("Task is invalid.");
    m_Task = task;
    m_Task->Status = DownloadStatus::Doing;
    m_WriteError.reset();
    m_WaitTime = 0;
    m_WaitFlushSize = 0;
    const std::string temporaryPath = TemporaryPath();
    try {
        // No resume: every download starts from byte 0.
        if (fs::exists(temporaryPath)) fs::remove(temporaryPath);
        const fs::path folder = fs::path(task->DownloadPath).parent_path();
        if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
        m_FileStream = std::fopen(temporaryPath.c_str(), "wb");
        if (!m_FileStream) throw std::runtime_error(LastErrorText("cannot create", temporaryPath));
        m_StartLength = m_DownloadedLength = m_SavedLength = 0;
    } catch (const std::exception& e) {
        CLog::DownloadLog("exception=" + std::string(e.what()));
        OnError(false, e.what());
        return StartTaskStatus::UnknownError;
    }
    if (DownloadAgentStart) DownloadAgentStart(*this);
    // The start event's handlers may have removed the task, which resets this agent.
    if (m_Task != task) return StartTaskStatus::Done;
    if (auto* helper = m_Helper.Get()) {
        if (m_StartLength > 0)
            helper->Download(task->DownloadUri, m_StartLength, task->UserData);
        else
            helper->Download(task->DownloadUri, task->UserData);
    }
    return StartTaskStatus::CanResume;
}

void DownloadAgent::Reset() {
    if (auto* helper = m_Helper.Get()) helper->Reset();
    CloseFile();
    m_Task.reset();
    m_WriteError.reset();
    m_WaitFlushSize = 0;
    m_WaitTime = 0;
    m_StartLength = m_DownloadedLength = m_SavedLength = 0;
    FreeWaitTimes = 0;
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
        if (auto* helper = m_Helper.Get()) helper->Reset();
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
    if (DownloadAgentUpdate) DownloadAgentUpdate(*this, deltaLength);
}

void DownloadAgent::OnComplete(std::int64_t length) {
    const auto task = m_Task;
    if (!task || task->Status != DownloadStatus::Doing || m_WriteError) return;
    const auto self = shared_from_this();
    m_WaitTime = 0;
    m_DownloadedLength = length;
    if (m_SavedLength != m_StartLength + m_DownloadedLength) {
        // The file does not hold what the transfer reported: useless, so it goes.
        OnError(true, "Internal download error.");
        return;
    }
    if (auto* helper = m_Helper.Get()) helper->Reset();
    const std::string temporaryPath = TemporaryPath();
    std::FILE* file = std::exchange(m_FileStream, nullptr);
    if (file && std::fclose(file) != 0) {
        OnError(false, LastErrorText("cannot close", temporaryPath));
        return;
    }
    std::error_code ec;
    // A rename replaces an older file in one step, so the path never holds a partial file.
    fs::rename(temporaryPath, task->DownloadPath, ec);
    if (ec) {
        OnError(false, "cannot move " + temporaryPath + " to " + task->DownloadPath + ": " + ec.message());
        return;
    }
    task->Status = DownloadStatus::Done;
    if (DownloadAgentSuccess) DownloadAgentSuccess(*this, length);
    task->SetDone(true);
}

void DownloadAgent::OnError(bool deleteDownloading, const std::string& errorMessage) {
    const auto task = m_Task;
    if (!task || task->Status != DownloadStatus::Doing) return;
    const auto self = shared_from_this();
    if (auto* helper = m_Helper.Get()) helper->Reset();
    CloseFile();
    if (deleteDownloading) {
        std::error_code ec;
        fs::remove(TemporaryPath(), ec);
    }
    m_WriteError.reset();
    task->Status = DownloadStatus::Error;
    if (DownloadAgentFailure) DownloadAgentFailure(*this, errorMessage);
    task->SetDone(true);
}

}  // namespace GameFramework
