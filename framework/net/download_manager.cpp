// The download manager: its scene object, the queueing of downloads, the URI map and the events.
#include "framework/net/download_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "engine/net/http_transfer_queue.h"
#include "framework/core/game_framework_exception.h"
#include "framework/core/persistent_component.h"
#include "framework/net/http_download_agent_helper.h"

namespace GameFramework {
namespace {
Engine::Ref<DownloadManager> g_instance;
int g_serial = 0;
const bool kReset = Engine::Statics::OnReset(
    [] {
        g_instance.Reset();
        g_serial = 0;
    },
    Engine::Statics::Layer::Framework);
}  // namespace

DownloadManager::DownloadManager()
    : m_DownloadCounter(1.f, 10.f),
      m_TransferQueue(Engine::HttpTransferQueue::Create(kDefaultCapacity)),
      m_Prepared(m_TransferQueue) {}

DownloadManager::~DownloadManager() = default;

DownloadManager* DownloadManager::Instance() {
    if (auto* live = g_instance.Get()) return live;
    auto* manager = FindOrCreatePersistentComponent<DownloadManager>(kObjectName);
    g_instance = manager;
    return manager;
}

int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri) {
    return AddDownload(downloadPath, downloadUri, 0, std::any());
}
int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri,
                                 int priority) {
    return AddDownload(downloadPath, downloadUri, priority, std::any());
}
int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri,
                                 std::any userData) {
    return AddDownload(downloadPath, downloadUri, 0, std::move(userData));
}

int DownloadManager::AddDownload(const std::string& downloadPath, const std::string& downloadUri,
                                 int priority, std::any userData, DownloadWrite write,
                                 DownloadDigest digest) {
    if (downloadPath.empty()) throw GameFrameworkException("Download path is invalid.");
    if (downloadUri.empty()) throw GameFrameworkException("Download uri is invalid.");
    if (m_TaskPool->TotalAgentCount() < m_TaskPool->Capacity() &&
        m_TaskPool->WaitingTaskCount() >= m_TaskPool->FreeAgentCount())
        AddAgent();
    auto task = std::make_shared<DownloadTask>(++g_serial, downloadPath, downloadUri, priority, m_FlushSize,
                                               m_Timeout, std::move(userData), write, digest);
    m_TaskPool->AddTask(task);
    m_DownloadUriMap.try_emplace(task->DownloadUri, task);
    return task->SerialId();
}

void DownloadManager::AddAgent() {
    IDownloadAgentHelper* helper = nullptr;
    bool prepares = false;
    if (m_AgentHelperFactory) {
        helper = m_AgentHelperFactory(transform());
    } else {
        auto* helperObject = Engine::GameObject::Create(HttpDownloadAgentHelper::kTypeName, transform());
        auto* http = helperObject->AddComponent<HttpDownloadAgentHelper>();
        http->SendThrough(m_TransferQueue);
        helper = http;
        prepares = true;
    }
    auto agent = std::make_shared<DownloadAgent>(helper);
    if (prepares) {
        const Engine::Ref<DownloadManager> self(this);
        agent->TakePrepared = [self](const DownloadTask& task) -> std::unique_ptr<PreparedDownload> {
            auto* manager = self.Get();
            return manager ? manager->m_Prepared.Take(task.SerialId()) : nullptr;
        };
    }
    agent->DownloadAgentStart = Bind(this, &DownloadManager::OnDownloadAgentStart);
    agent->DownloadAgentUpdate = Bind(this, &DownloadManager::OnDownloadAgentUpdate);
    agent->DownloadAgentSuccess = Bind(this, &DownloadManager::OnDownloadAgentSuccess);
    agent->DownloadAgentFailure = Bind(this, &DownloadManager::OnDownloadAgentFailure);
    m_TaskPool->AddAgent(std::move(agent));
}

void DownloadManager::DropUri(const DownloadTask& task, bool onlyIfMapped) {
    auto it = m_DownloadUriMap.find(task.DownloadUri);
    if (it == m_DownloadUriMap.end()) return;
    if (onlyIfMapped && it->second.get() != &task) return;
    m_DownloadUriMap.erase(it);
}

bool DownloadManager::RemoveDownload(int serialId) {
    m_Prepared.Drop(serialId);
    const auto task = m_TaskPool->RemoveTask(serialId);
    if (!task) return false;
    DropUri(*task, true);
    return true;
}

int DownloadManager::RemoveAllDownloads() {
    m_Prepared.DropAll();
    const auto removed = m_TaskPool->RemoveAllTasks();
    m_DownloadUriMap.clear();
    return static_cast<int>(removed.size());
}

bool DownloadManager::HaveDownTask(int serialId) const { return m_TaskPool->FindTask(serialId) != nullptr; }

bool DownloadManager::HaveDownTask(const std::string& downloadUri, int& serialId) const {
    auto it = m_DownloadUriMap.find(downloadUri);
    if (it == m_DownloadUriMap.end()) return false;
    serialId = it->second->SerialId();
    return true;
}

bool DownloadManager::ChangeDownTaskPriority(int serialId, int priority) {
    if (!m_TaskPool->ChangePriority(serialId, priority)) return false;
    m_Prepared.ChangePriority(serialId, priority);
    return true;
}

std::vector<std::shared_ptr<const DownloadTask>> DownloadManager::GetAllDownloadInfos() const {
    auto tasks = m_TaskPool->GetAllTasks();
    return {tasks.begin(), tasks.end()};
}

void DownloadManager::OnPoolUpdated(float elapseSeconds, float realElapseSeconds) {
    m_DownloadCounter.Update(elapseSeconds, realElapseSeconds);
    m_TransferQueue->SetCapacity(m_TaskPool->Capacity());
    // Only agents with the HTTP helper take prepared downloads over; a paused pool starts nothing new.
    const bool prepares = !m_AgentHelperFactory && !m_TaskPool->Paused();
    m_Prepared.Refill(m_TaskPool->WaitingTasks(), prepares ? m_TaskPool->Capacity() * kPreparedPerAgent : 0,
                      realElapseSeconds);
}

void DownloadManager::OnDestroy() {
    m_Prepared.DropAll();
    TaskPoolManager::OnDestroy();
    m_DownloadUriMap.clear();
}

void DownloadManager::OnDownloadAgentStart(DownloadAgent& agent) {
    const auto task = agent.Task();
    DownloadStartEventArgs e(task->SerialId(), task->DownloadPath, task->DownloadUri, agent.CurrentLength(),
                             task->UserData);
    DownloadStart.Raise(this, e);
}

void DownloadManager::OnDownloadAgentUpdate(DownloadAgent& agent, std::int64_t deltaLength) {
    m_DownloadCounter.RecordDeltaLength(deltaLength);
    if (DownloadUpdate.Empty()) return;
    const auto task = agent.Task();
    DownloadUpdateEventArgs e(task->SerialId(), task->DownloadPath, task->DownloadUri, agent.CurrentLength(),
                              task->UserData);
    DownloadUpdate.Raise(this, e);
}

void DownloadManager::OnDownloadAgentSuccess(DownloadAgent& agent, std::int64_t length) {
    const auto task = agent.Task();
    DownloadSuccessEventArgs e(task->SerialId(), task->DownloadPath, task->DownloadUri, length,
                               task->UserData, agent.BodyMd5());
    // Dropped first, so a handler that queues the same uri again gets the map entry.
    DropUri(*task, false);
    DownloadSuccess.Raise(this, e);
}

void DownloadManager::OnDownloadAgentFailure(DownloadAgent& agent, const std::string& errorMessage) {
    const auto task = agent.Task();
    DownloadFailureEventArgs e(task->SerialId(), task->DownloadPath, task->DownloadUri, errorMessage,
                               task->UserData);
    DropUri(*task, false);
    DownloadFailure.Raise(this, e);
}

}  // namespace GameFramework
