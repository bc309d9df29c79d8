// Downloads files over HTTP straight to disk, several at a time in priority order, reported by four events.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/game_framework_event.h"
#include "framework/net/download_agent.h"
#include "framework/net/download_counter.h"
#include "framework/net/download_event_args.h"
#include "framework/net/download_task.h"
#include "framework/net/prepared_download.h"
#include "framework/net/task_pool_manager.h"

namespace GameFramework {

// Two downloads of one path never run at once: a later one waits in the queue until the earlier one ended.
// With the HTTP helper, the transfers of all agents share one transfer queue of the pool's capacity, and
// the next waiting downloads are prepared in it ahead of their agents (kPreparedPerAgent per agent), so a
// transfer starts the moment another ends instead of at the next frame.
class DownloadManager : public TaskPoolManager<DownloadTask> {
public:
    static constexpr const char* kObjectName = "DownloadManager";
    static constexpr int kPreparedPerAgent = 3;
    // Makes the helper of a new agent: a component on its own object below parent.
    using AgentHelperFactory = std::function<IDownloadAgentHelper*(Engine::Transform* parent)>;

    DownloadManager();
    ~DownloadManager() override;

    // The single manager, on a scene object "DownloadManager" kept across scene loads.
    static DownloadManager* Instance();

    // Queues a download of uri into the file path; returns its serial id. Throws on an empty path or uri.
    int AddDownload(const std::string& downloadPath, const std::string& downloadUri);
    int AddDownload(const std::string& downloadPath, const std::string& downloadUri, int priority);
    int AddDownload(const std::string& downloadPath, const std::string& downloadUri, std::any userData);
    // With DownloadDigest::Md5 the success event carries the file's MD5, hashed as the bytes landed.
    int AddDownload(const std::string& downloadPath, const std::string& downloadUri, int priority,
                    std::any userData, DownloadWrite write = DownloadWrite::Temporary,
                    DownloadDigest digest = DownloadDigest::None);

    // A waiting or running download; a running one is stopped and the file it was writing left behind.
    bool RemoveDownload(int serialId);
    int RemoveAllDownloads();
    bool HaveDownTask(int serialId) const;
    // The first queued task of that uri still unfinished.
    bool HaveDownTask(const std::string& downloadUri, int& serialId) const;
    bool ChangeDownTaskPriority(int serialId, int priority);
    std::vector<std::shared_ptr<const DownloadTask>> GetAllDownloadInfos() const;

    bool Paused() const { return m_TaskPool->Paused(); }
    void SetPaused(bool paused) { m_TaskPool->SetPaused(paused); }
    // Bytes written between two flushes to disk; copied into each new task. It applies to blocks the agent
    // writes; the HTTP helper writes the body into the file as it arrives, with nothing held back to flush.
    int FlushSize() const { return m_FlushSize; }
    void SetFlushSize(int bytes) { m_FlushSize = bytes; }
    // Real-time seconds a download may take from its start; copied into each new task.
    float Timeout() const { return m_Timeout; }
    void SetTimeout(float seconds) { m_Timeout = seconds; }
    // Bytes per second over the last seconds.
    float CurrentSpeed() const { return m_DownloadCounter.CurrentSpeed(); }

    // Agents created from now on get their helper from factory (the HTTP helper when empty).
    void SetAgentHelperFactory(AgentHelperFactory factory) { m_AgentHelperFactory = std::move(factory); }

    // Raised with the manager as sender; handlers may add and remove downloads.
    GameFrameworkEvent<DownloadStartEventArgs> DownloadStart;
    GameFrameworkEvent<DownloadUpdateEventArgs> DownloadUpdate;
    GameFrameworkEvent<DownloadSuccessEventArgs> DownloadSuccess;
    GameFrameworkEvent<DownloadFailureEventArgs> DownloadFailure;

    void OnDestroy() override;

    // Downloads prepared ahead of their agents right now.
    int PreparedCount() const { return m_Prepared.Count(); }

private:
    void OnPoolUpdated(float elapseSeconds, float realElapseSeconds) override;
    void AddAgent();
    void DropUri(const DownloadTask& task, bool onlyIfMapped);
    void OnDownloadAgentStart(DownloadAgent& agent);
    void OnDownloadAgentUpdate(DownloadAgent& agent, std::int64_t deltaLength);
    void OnDownloadAgentSuccess(DownloadAgent& agent, std::int64_t length);
    void OnDownloadAgentFailure(DownloadAgent& agent, const std::string& errorMessage);

    DownloadCounter m_DownloadCounter;
    int m_FlushSize = 1024 * 1024;
    float m_Timeout = 300.f;
    // Keyed by the mapped task's own DownloadUri, which lives as long as the entry holds the task: a queue
    // of many downloads keeps one copy of each URI.
    std::unordered_map<std::string_view, std::shared_ptr<DownloadTask>> m_DownloadUriMap;
    AgentHelperFactory m_AgentHelperFactory;
    std::shared_ptr<Engine::HttpTransferQueue> m_TransferQueue;
    PreparedDownloads m_Prepared;
};

}  // namespace GameFramework
