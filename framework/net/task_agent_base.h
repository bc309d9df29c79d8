// What the download and web request agents share: the helper component that does the transfer, the current
// task, the clock since the start, the subscriptions to the helper's events, and taking the helper's object
// down with the agent.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/core/game_framework_event.h"
#include "framework/core/game_framework_exception.h"
#include "framework/net/task_agent.h"

namespace GameFramework {

template <class TTask, class THelper>
class TaskAgentBase : public ITaskAgent<TTask> {
public:
    explicit TaskAgentBase(THelper* helper) : m_Helper(helper) {}
    ~TaskAgentBase() override { Unsubscribe(); }
    TaskAgentBase(const TaskAgentBase&) = delete;
    TaskAgentBase& operator=(const TaskAgentBase&) = delete;

    const std::shared_ptr<TTask>& Task() const override { return m_Task; }
    // Real-time seconds since the task started.
    float WaitTime() const { return m_WaitTime; }

    void Shutdown() override {
        Reset();
        Unsubscribe();
        if (auto* helper = m_Helper.Get()) Engine::Destroy(helper->gameObject());
        m_Helper.Reset();
    }

    // Stops the helper's transfer and forgets the task; the agent is idle again.
    void Reset() override {
        if (auto* helper = m_Helper.Get()) helper->Reset();
        m_Task.reset();
        m_WaitTime = 0;
        this->FreeWaitTimes = 0;
        OnReset();
    }

protected:
    // What the derived agent lets go of besides the task (files, claims).
    virtual void OnReset() {}

    // Takes the task for a start; a missing task is the caller's fault.
    void Begin(std::shared_ptr<TTask> task) {
        if (!task) throw GameFrameworkException("Task is invalid.");
        m_Task = std::move(task);
        m_WaitTime = 0;
    }

    // Subscribes to one of the helper's events until Shutdown or the agent's end.
    template <class TArgs>
    void Listen(GameFrameworkEvent<TArgs> THelper::*event,
                typename GameFrameworkEvent<TArgs>::Function handler) {
        auto* helper = m_Helper.Get();
        if (!helper) return;
        const auto token = (helper->*event).Add(std::move(handler));
        m_Subscriptions.push_back([ref = m_Helper, event, token] {
            if (auto* h = ref.Get()) (h->*event).Remove(token);
        });
    }

    void Unsubscribe() {
        for (auto& remove : std::exchange(m_Subscriptions, {})) remove();
    }

    THelper* Helper() const { return m_Helper.Get(); }
    void StopHelper() {
        if (auto* helper = m_Helper.Get()) helper->Reset();
    }

    std::shared_ptr<TTask> m_Task;
    float m_WaitTime = 0;

private:
    Engine::Ref<THelper> m_Helper;
    std::vector<std::function<void()>> m_Subscriptions;
};

}  // namespace GameFramework
