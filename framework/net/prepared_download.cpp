// Preparing downloads ahead of their agents, and letting go of the ones never taken over.
#include "framework/net/prepared_download.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/statics.h"
#include "engine/net/http_request.h"
#include "engine/net/http_transfer_queue.h"
#include "framework/net/download_agent.h"
#include "framework/net/http_download_agent_helper.h"

namespace GameFramework {

namespace {
const bool kReset = Engine::Statics::OnReset(
    [] { PreparedDownloads::PrepareLeastSeconds = PreparedDownloads::kPrepareLeast; },
    Engine::Statics::Layer::Framework);
}  // namespace

PreparedDownload::~PreparedDownload() {
    if (Request) Request->Abort();
    if (File.fd >= 0) {
        ::close(File.fd);
        // Never taken over: what it wrote is of no use. The claim, released after this, still covers it.
        std::error_code ec;
        std::filesystem::remove(File.path, ec);
    }
}

void PreparedDownloads::Refill(const std::list<std::shared_ptr<DownloadTask>>& waiting, int count,
                               double frameSeconds) {
    const int taken = std::exchange(m_TakenSinceRefill, 0);
    if (count > 0) {
        const int most = std::max(count, kMost);
        m_Target = std::clamp(std::max(m_Target - m_Target / 8, 2 * taken), count, most);
        count = m_Target;
    } else {
        m_Target = 0;
    }
    // A prepared download keeps its place while its task is among the first 2 * count waiting; a task
    // pushed back further (by ones of higher priority) or gone lets its transfer go.
    std::set<int> kept;
    int seen = 0;
    const auto stop =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::clamp(frameSeconds * kPrepareShare, PrepareLeastSeconds,
                                                     std::max(PrepareLeastSeconds, kPrepareMost))));
    bool timeLeft = true;
    for (auto it = waiting.begin(); it != waiting.end() && seen < 2 * count; ++it, ++seen) {
        const int serialId = (*it)->SerialId();
        kept.insert(serialId);
        if (!timeLeft || seen >= count || Count() >= count || m_Prepared.count(serialId)) continue;
        if (auto prepared = Prepare(**it)) m_Prepared.emplace(serialId, std::move(prepared));
        timeLeft = std::chrono::steady_clock::now() < stop;
    }
    std::erase_if(m_Prepared, [&](const auto& entry) { return !kept.count(entry.first); });
}

void PreparedDownloads::ChangePriority(int serialId, int priority) {
    const auto it = m_Prepared.find(serialId);
    if (it != m_Prepared.end() && it->second->Request) it->second->Request->SetQueuePriority(priority);
}

std::unique_ptr<PreparedDownload> PreparedDownloads::Take(int serialId) {
    const auto it = m_Prepared.find(serialId);
    if (it == m_Prepared.end()) return nullptr;
    auto prepared = std::move(it->second);
    m_Prepared.erase(it);
    ++m_TakenSinceRefill;
    return prepared;
}

std::unique_ptr<PreparedDownload> PreparedDownloads::Prepare(const DownloadTask& task) const {
    // A path another transfer writes is not prepared: its agent will find it claimed and wait.
    auto claim = DownloadPathClaim::TryTake(task.DownloadPath, DownloadAgent::kTemporaryExtension);
    if (!claim) return nullptr;
    auto prepared = std::make_unique<PreparedDownload>();
    prepared->Claim = std::move(claim);
    try {
        prepared->File = DownloadAgent::CreateTemporaryFile(task);
        prepared->Owner = std::make_shared<Engine::Ref<HttpDownloadAgentHelper>>();
        prepared->Request =
            HttpDownloadAgentHelper::MakeRequest(task.DownloadUri, std::nullopt, prepared->File.fd,
                                                 task.Digest == DownloadDigest::Md5, prepared->Owner);
        // Started in a slot before any agent owns it, the transfer has a time of its own, counted from when
        // it leaves the queue as the agent's is: a stalled one never holds its slot past the task's Timeout.
        if (task.Timeout > 0) prepared->Request->SetTimeout(task.Timeout);
        prepared->Request->SendIn(m_Queue, task.Priority());
    } catch (const std::exception&) {
        // Left to the agent, which reports the failure when it starts the task.
        return nullptr;
    }
    return prepared;
}

}  // namespace GameFramework
