// A priority queue of tasks worked off by a bounded set of agents, stepped once per frame; idle agents are
// shut down after a while. Agents' callbacks may add or remove tasks at any point of a step.
#pragma once
#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "framework/net/task_agent.h"

namespace GameFramework {

template <class T>
class TaskPool {
public:
    using Agent = ITaskAgent<T>;
    static constexpr float kMaxFreeWaitTimes = 300.f;

    explicit TaskPool(int capacity = 20) : m_Capacity(capacity) {}
    ~TaskPool() { Shutdown(); }
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    bool Paused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }
    int Capacity() const { return m_Capacity; }
    void SetCapacity(int capacity) { m_Capacity = capacity; }

    int TotalAgentCount() const { return FreeAgentCount() + WorkingAgentCount(); }
    int FreeAgentCount() const { return static_cast<int>(m_FreeAgents.size()); }
    int WorkingAgentCount() const { return static_cast<int>(m_WorkingAgents.size()); }
    int WaitingTaskCount() const { return static_cast<int>(m_WaitingTasks.size()); }
    // In the order they start: descending priority, first in first out among equals.
    const std::list<std::shared_ptr<T>>& WaitingTasks() const { return m_WaitingTasks; }

    void AddAgent(std::shared_ptr<Agent> agent) {
        agent->Initialize();
        m_FreeAgents.push_back(std::move(agent));
    }

    // Descending priority, first in first out among equals.
    void AddTask(std::shared_ptr<T> task) {
        auto it = m_WaitingTasks.end();
        while (it != m_WaitingTasks.begin()) {
            auto before = std::prev(it);
            if ((*before)->Priority() >= task->Priority()) break;
            it = before;
        }
        m_WaitingTasks.insert(it, std::move(task));
    }

    // A waiting or running task; a running one's agent is reset (its transfer stopped) and freed.
    std::shared_ptr<T> RemoveTask(int serialId) {
        std::shared_ptr<T> removed;
        for (auto it = m_WaitingTasks.begin(); it != m_WaitingTasks.end(); ++it) {
            if ((*it)->SerialId() != serialId) continue;
            removed = *it;
            m_WaitingTasks.erase(it);
            break;
        }
        // A task being started sits in both lists for the length of its agent's start.
        for (auto& agent : std::vector<std::shared_ptr<Agent>>(m_WorkingAgents)) {
            const auto task = agent->Task();
            if (!task || task->SerialId() != serialId) continue;
            removed = task;
            agent->Reset();
            MoveToFree(agent);
            break;
        }
        return removed;
    }

    std::vector<std::shared_ptr<T>> RemoveAllTasks() {
        std::vector<std::shared_ptr<T>> removed(m_WaitingTasks.begin(), m_WaitingTasks.end());
        m_WaitingTasks.clear();
        for (auto& agent : std::vector<std::shared_ptr<Agent>>(m_WorkingAgents)) {
            if (auto task = agent->Task()) removed.push_back(task);
            agent->Reset();
            MoveToFree(agent);
        }
        return removed;
    }

    // Moves a waiting task to the place its new priority gives it; a running task just takes the value.
    bool ChangePriority(int serialId, int priority) {
        for (auto it = m_WaitingTasks.begin(); it != m_WaitingTasks.end(); ++it) {
            if ((*it)->SerialId() != serialId) continue;
            auto task = *it;
            m_WaitingTasks.erase(it);
            task->SetPriority(priority);
            AddTask(std::move(task));
            return true;
        }
        if (auto task = FindRunningTask(serialId)) {
            task->SetPriority(priority);
            return true;
        }
        return false;
    }

    std::shared_ptr<T> FindTask(int serialId) const {
        if (auto task = FindRunningTask(serialId)) return task;
        for (const auto& task : m_WaitingTasks)
            if (task->SerialId() == serialId) return task;
        return nullptr;
    }

    // Running tasks first (in agent order), then the queue.
    std::vector<std::shared_ptr<T>> GetAllTasks() const {
        std::vector<std::shared_ptr<T>> all;
        for (const auto& agent : m_WorkingAgents)
            if (agent->Task()) all.push_back(agent->Task());
        all.insert(all.end(), m_WaitingTasks.begin(), m_WaitingTasks.end());
        return all;
    }

    void Update(float elapseSeconds, float realElapseSeconds) {
        if (m_Paused) return;
        ProcessRunningTasks(elapseSeconds, realElapseSeconds);
        ProcessWaitingTasks();
        ProcessFreeAgents(elapseSeconds);
    }

    // Gives free agents the tasks waiting, as a step does, for tasks added after this frame's step.
    void StartWaitingTasks() {
        if (!m_Paused) ProcessWaitingTasks();
    }

    void Shutdown() {
        m_WaitingTasks.clear();
        auto agents = std::move(m_WorkingAgents);
        agents.insert(agents.end(), m_FreeAgents.begin(), m_FreeAgents.end());
        m_WorkingAgents.clear();
        m_FreeAgents.clear();
        for (auto& agent : agents) agent->Shutdown();
    }

private:
    std::shared_ptr<T> FindRunningTask(int serialId) const {
        for (const auto& agent : m_WorkingAgents)
            if (agent->Task() && agent->Task()->SerialId() == serialId) return agent->Task();
        return nullptr;
    }

    static bool Contains(const std::vector<std::shared_ptr<Agent>>& list,
                         const std::shared_ptr<Agent>& agent) {
        return std::find(list.begin(), list.end(), agent) != list.end();
    }

    // Idempotent, as a callback may already have freed the agent during the step that frees it.
    void MoveToFree(const std::shared_ptr<Agent>& agent) {
        auto it = std::find(m_WorkingAgents.begin(), m_WorkingAgents.end(), agent);
        if (it == m_WorkingAgents.end()) return;
        m_WorkingAgents.erase(it);
        m_FreeAgents.push_back(agent);
    }

    void ProcessRunningTasks(float elapseSeconds, float realElapseSeconds) {
        for (auto& agent : std::vector<std::shared_ptr<Agent>>(m_WorkingAgents)) {
            if (!Contains(m_WorkingAgents, agent)) continue;
            const auto task = agent->Task();
            if (!task || task->Done()) {
                agent->Reset();
                MoveToFree(agent);
                continue;
            }
            agent->Update(elapseSeconds, realElapseSeconds);
        }
    }

    void ProcessWaitingTasks() {
        std::vector<std::shared_ptr<T>> mustWait;
        while (!m_FreeAgents.empty()) {
            auto it = std::find_if(m_WaitingTasks.begin(), m_WaitingTasks.end(), [&](const auto& task) {
                return std::find(mustWait.begin(), mustWait.end(), task) == mustWait.end();
            });
            if (it == m_WaitingTasks.end()) break;
            const std::shared_ptr<T> task = *it;
            const std::shared_ptr<Agent> agent = m_FreeAgents.front();
            m_FreeAgents.erase(m_FreeAgents.begin());
            m_WorkingAgents.push_back(agent);
            const StartTaskStatus status = agent->Start(task);
            if (status == StartTaskStatus::Done || status == StartTaskStatus::HasToWait ||
                status == StartTaskStatus::UnknownError) {
                agent->Reset();
                MoveToFree(agent);
            }
            if (status == StartTaskStatus::HasToWait) {
                mustWait.push_back(task);
                continue;
            }
            // The start's callbacks may have reshaped the queue, so look the task up again.
            auto queued = std::find(m_WaitingTasks.begin(), m_WaitingTasks.end(), task);
            if (queued != m_WaitingTasks.end()) m_WaitingTasks.erase(queued);
        }
    }

    void ProcessFreeAgents(float elapseSeconds) {
        for (auto& agent : std::vector<std::shared_ptr<Agent>>(m_FreeAgents)) {
            agent->FreeWaitTimes += elapseSeconds;
            if (agent->FreeWaitTimes < kMaxFreeWaitTimes) continue;
            auto it = std::find(m_FreeAgents.begin(), m_FreeAgents.end(), agent);
            if (it == m_FreeAgents.end()) continue;
            m_FreeAgents.erase(it);
            agent->Shutdown();
        }
    }

    std::vector<std::shared_ptr<Agent>> m_FreeAgents;
    std::vector<std::shared_ptr<Agent>> m_WorkingAgents;
    std::list<std::shared_ptr<T>> m_WaitingTasks;
    int m_Capacity;
    bool m_Paused = false;
};

}  // namespace GameFramework
