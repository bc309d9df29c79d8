// One worker of the download pool: streams its task into "<path>.download", flushing every FlushSize bytes,
// and moves the file over the target only when the whole body arrived.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ref.h"
#include "framework/net/download_task.h"
#include "framework/net/i_download_agent_helper.h"
#include "framework/net/task_agent.h"

namespace GameFramework {

class DownloadAgent : public ITaskAgent<DownloadTask>, public std::enable_shared_from_this<DownloadAgent> {
public:
    static constexpr const char* kTemporaryExtension = ".download";

    explicit DownloadAgent(IDownloadAgentHelper* downloadAgentHelper);
    ~DownloadAgent() override;
    DownloadAgent(const DownloadAgent&) = delete;
    DownloadAgent& operator=(const DownloadAgent&) = delete;

    const std::shared_ptr<DownloadTask>& Task() const override { return m_Task; }
    // Real-time seconds since the download started.
    float WaitTime() const { return m_WaitTime; }
    std::int64_t StartLength() const { return m_StartLength; }
    std::int64_t DownloadedLength() const { return m_DownloadedLength; }
    std::int64_t CurrentLength() const { return m_StartLength + m_DownloadedLength; }
    std::int64_t SavedLength() const { return m_SavedLength; }

    void Initialize() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    StartTaskStatus Start(std::shared_ptr<DownloadTask> task) override;
    void Reset() override;

    std::function<void(DownloadAgent&)> DownloadAgentStart;
    std::function<void(DownloadAgent&, std::int64_t deltaLength)> DownloadAgentUpdate;
    std::function<void(DownloadAgent&, std::int64_t length)> DownloadAgentSuccess;
    std::function<void(DownloadAgent&, const std::string& errorMessage)> DownloadAgentFailure;

private:
    void OnUpdateBytes(std::string_view bytes);
    void OnUpdateLength(std::int64_t deltaLength);
    void OnComplete(std::int64_t length);
    void OnError(bool deleteDownloading, const std::string& errorMessage);
    void CloseFile();
    std::string TemporaryPath() const { return m_Task->DownloadPath + kTemporaryExtension; }
    void Unsubscribe();

    Engine::Ref<IDownloadAgentHelper> m_Helper;
    std::shared_ptr<DownloadTask> m_Task;
    std::FILE* m_FileStream = nullptr;
    int m_WaitFlushSize = 0;
    float m_WaitTime = 0;
    std::int64_t m_StartLength = 0;
    std::int64_t m_DownloadedLength = 0;
    std::int64_t m_SavedLength = 0;
    // A block that could not be stored; the task fails with it on the agent's next step.
    std::optional<std::string> m_WriteError;
    std::uint64_t m_Tokens[4] = {};
};

}  // namespace GameFramework
