// Completion of asynchronous operations.
#include "engine/core/async_operation.h"

namespace Engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    // Keep the operation alive while its callbacks run: one of them may drop the last owner.
    auto keep = weak_from_this().lock();
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& cb : callbacks) cb(*this);
}

}  // namespace Engine
