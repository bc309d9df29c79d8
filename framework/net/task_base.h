// What every pooled task shares: a serial id, a priority, the done flag that frees its agent, a result
// callback.
#pragma once
#include <functional>

#include "framework/core/game_framework_event_args.h"

namespace GameFramework {

class TaskBase {
public:
    // Code and arguments of one result; the arguments are cleared once the callback returns.
    using ResultCallBackType = std::function<void(int code, const GameFrameworkEventArgs& e)>;

    virtual ~TaskBase() = default;

    int SerialId() const { return m_SerialId; }
    int Priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }
    // Set when the task has finished, well or not; the pool then releases its agent.
    bool Done() const { return m_Done; }
    void SetDone(bool done) { m_Done = done; }
    const ResultCallBackType& ResultCallBack() const { return m_ResultCallBack; }

protected:
    TaskBase(int serialId, int priority, ResultCallBackType resultCallBack = {})
        : m_SerialId(serialId), m_Priority(priority), m_ResultCallBack(std::move(resultCallBack)) {}

private:
    int m_SerialId;
    int m_Priority;
    bool m_Done = false;
    ResultCallBackType m_ResultCallBack;
};

}  // namespace GameFramework
