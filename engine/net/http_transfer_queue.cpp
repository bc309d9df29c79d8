// A bound on how many transfers run at once: requests wait in priority order and start as slots free.
#include "engine/net/http_transfer_queue.h"

#include <algorithm>

#include "engine/net/http_io_loop.h"

namespace Engine {

void HttpQueueAccess::Send(HttpRequest& q, const std::shared_ptr<HttpTransferQueue>& queue, int priority) {
    q.queue_ = queue;
    q.queued_ = true;
    q.queuePriority_ = priority;
    queue->waiting_.emplace(priority, q.shared_from_this());  // behind the waiting ones of equal priority
    StartWaiting(*queue);
}

void HttpQueueAccess::Ended(HttpRequest& q) {
    const auto queue = q.queue_.lock();
    q.queue_.reset();
    if (!queue) return;
    if (std::exchange(q.queued_, false)) {
        TakeWaiting(*queue, q);  // the caller holds a reference: q lives on
        return;
    }
    // Sent into the queue and no longer waiting there: it held one of the running slots.
    --queue->running_;
    StartWaiting(*queue);
}

void HttpQueueAccess::ChangePriority(HttpRequest& q, int priority) {
    const auto queue = q.queue_.lock();
    if (!queue || !q.queued_ || q.queuePriority_ == priority) return;
    if (auto self = TakeWaiting(*queue, q)) {
        q.queuePriority_ = priority;
        queue->waiting_.emplace(priority, std::move(self));
    }
}

RequestPtr HttpQueueAccess::TakeWaiting(HttpTransferQueue& queue, const HttpRequest& q) {
    const auto [first, last] = queue.waiting_.equal_range(q.queuePriority_);
    for (auto it = first; it != last; ++it) {
        if (it->second.get() != &q) continue;
        auto taken = std::move(it->second);
        queue.waiting_.erase(it);
        return taken;
    }
    return nullptr;
}

void HttpQueueAccess::StartWaiting(HttpTransferQueue& queue) {
    // A start that fails ends its request at once, which lands back here: the loop below goes on instead.
    if (queue.starting_) return;
    queue.starting_ = true;
    struct Leave {
        HttpTransferQueue& queue;
        ~Leave() { queue.starting_ = false; }
    } leave{queue};
    while (queue.running_ < queue.capacity_ && !queue.waiting_.empty()) {
        const auto first = queue.waiting_.begin();
        const RequestPtr q = std::move(first->second);
        queue.waiting_.erase(first);
        q->queued_ = false;
        ++queue.running_;
        HttpRequest::Impl::Launch(*q);
    }
}

void HttpQueueAccess::AbortWaiting(HttpTransferQueue& queue) {
    auto waiting = std::move(queue.waiting_);
    queue.waiting_.clear();
    for (auto& [priority, q] : waiting) {
        q->queued_ = false;
        q->queue_.reset();
        q->Abort();
    }
}

std::shared_ptr<HttpTransferQueue> HttpTransferQueue::Create(int capacity) {
    std::shared_ptr<HttpTransferQueue> queue(new HttpTransferQueue(capacity));
    auto& queues = IoLoop().queues;
    std::erase_if(queues, [](const auto& weak) { return weak.expired(); });
    queues.push_back(queue);
    return queue;
}

HttpTransferQueue::HttpTransferQueue(int capacity) : capacity_(std::max(0, capacity)) {}

HttpTransferQueue::~HttpTransferQueue() { HttpQueueAccess::AbortWaiting(*this); }

void HttpTransferQueue::SetCapacity(int capacity) {
    capacity_ = std::max(0, capacity);
    HttpQueueAccess::StartWaiting(*this);
}

}  // namespace Engine
