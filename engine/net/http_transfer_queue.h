// A bound on how many transfers run at once. Requests sent into a full queue wait in priority order and
// start the moment a running one ends, also in the wait between frames, so a long list of small downloads
// needs no frame to start each next one.
#pragma once
#include <functional>
#include <map>
#include <memory>

namespace Engine {

class HttpRequest;

// Ownership: the owner keeps the shared_ptr; requests only look at it. Dropping the queue aborts the
// requests still waiting in it (their callbacks do not run); running ones go on.
class HttpTransferQueue {
public:
    static std::shared_ptr<HttpTransferQueue> Create(int capacity);
    ~HttpTransferQueue();
    HttpTransferQueue(const HttpTransferQueue&) = delete;
    HttpTransferQueue& operator=(const HttpTransferQueue&) = delete;

    int Capacity() const { return capacity_; }
    // A larger capacity starts waiting requests at once; a smaller one lets running ones finish.
    void SetCapacity(int capacity);
    int RunningCount() const { return running_; }
    int WaitingCount() const { return static_cast<int>(waiting_.size()); }

private:
    friend struct HttpQueueAccess;
    explicit HttpTransferQueue(int capacity);

    int capacity_;
    int running_ = 0;
    bool starting_ = false;  // inside the loop that starts waiting requests
    // Highest priority first; among equals, first sent first.
    std::multimap<int, std::shared_ptr<HttpRequest>, std::greater<int>> waiting_;
};

}  // namespace Engine
