// What the download and web request managers share: a component that owns a task pool of agents, steps it
// every frame with the game-time and real-time deltas, and shuts it down with the component.
#pragma once
#include <memory>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "framework/net/task_pool.h"

namespace GameFramework {

template <class TTask>
class TaskPoolManager : public Engine::Component {
public:
    static constexpr int kDefaultCapacity = 20;

    int TotalAgentCount() const { return m_TaskPool->TotalAgentCount(); }
    int FreeAgentCount() const { return m_TaskPool->FreeAgentCount(); }
    int WorkingAgentCount() const { return m_TaskPool->WorkingAgentCount(); }
    int WaitingTaskCount() const { return m_TaskPool->WaitingTaskCount(); }
    int WorkingTaskCapacity() const { return m_TaskPool->Capacity(); }
    void SetWorkingTaskCapacity(int capacity) { m_TaskPool->SetCapacity(capacity); }

    void Update() override {
        const auto pool = m_TaskPool;  // a handler may destroy this manager
        const auto elapse = static_cast<float>(Engine::Time::deltaTime());
        const auto realElapse = static_cast<float>(Engine::Time::unscaledDeltaTime());
        pool->Update(elapse, realElapse);
        OnPoolUpdated(elapse, realElapse);
    }

    void OnDestroy() override { m_TaskPool->Shutdown(); }

protected:
    TaskPoolManager() : m_TaskPool(std::make_shared<TaskPool<TTask>>(kDefaultCapacity)) {}

    virtual void OnPoolUpdated(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

    // An agent callback bound to a manager method through a weak handle: once the manager is destroyed the
    // agent's late callbacks do nothing.
    template <class TManager, class... Args>
    static auto Bind(TManager* manager, void (TManager::*method)(Args...)) {
        const Engine::Ref<TManager> self(manager);
        return [self, method](Args... args) {
            if (auto* m = self.Get()) (m->*method)(std::forward<Args>(args)...);
        };
    }

    std::shared_ptr<TaskPool<TTask>> m_TaskPool;
};

}  // namespace GameFramework
