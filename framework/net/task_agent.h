// The worker side of the task pool: an agent runs one task at a time and answers how a start went.
#pragma once
#include <memory>

namespace GameFramework {

enum class StartTaskStatus {
    Done = 0,          // finished inside the start; the task is released
    CanResume = 1,     // running; the agent keeps it until it is done
    HasToWait = 2,     // cannot run yet; the task stays queued where it was
    UnknownError = 3,  // failed inside the start; the task is released
};

template <class T>
class ITaskAgent {
public:
    virtual ~ITaskAgent() = default;

    virtual const std::shared_ptr<T>& Task() const = 0;
    virtual void Initialize() = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;
    virtual StartTaskStatus Start(std::shared_ptr<T> task) = 0;
    // Drops the current task; the agent is idle again.
    virtual void Reset() = 0;

    // Game-time seconds spent idle in the free list.
    float FreeWaitTimes = 0;
};

}  // namespace GameFramework
