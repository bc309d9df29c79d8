// An operation that finishes on a later frame: done flag, progress and completion callbacks.
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Called once when the operation completes; at once when it already has.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // For the operation's producer.
    void SetProgress(float progress) { progress_ = progress; }
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace Engine
