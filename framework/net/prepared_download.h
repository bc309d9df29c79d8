// Downloads set up ahead of their agents: the path claimed, the temporary file open and the transfer sent
// into the manager's transfer queue, where it starts the moment a running one ends, between frames too. So
// a long list of small files is not held to one file per agent and frame. The agent that starts the task
// takes it over; one never taken over is stopped and its file removed.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "framework/net/download_path_claim.h"
#include "framework/net/download_task.h"

namespace Engine {
class HttpRequest;
class HttpTransferQueue;
}  // namespace Engine

namespace GameFramework {

class HttpDownloadAgentHelper;

struct TemporaryFile {
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

struct PreparedDownload {
    PreparedDownload() = default;
    ~PreparedDownload();
    PreparedDownload(const PreparedDownload&) = delete;
    PreparedDownload& operator=(const PreparedDownload&) = delete;

    std::unique_ptr<DownloadPathClaim> Claim;
    TemporaryFile File;  // File.fd is owned here until taken over
    std::shared_ptr<Engine::HttpRequest> Request;
    // The helper that took the transfer over and hears its end; empty until then.
    std::shared_ptr<Engine::Ref<HttpDownloadAgentHelper>> Owner;
};

class PreparedDownloads {
public:
    explicit PreparedDownloads(std::shared_ptr<Engine::HttpTransferQueue> queue)
        : m_Queue(std::move(queue)) {}

    // Keeps at least count prepared among the first waiting tasks, and more while agents take them over
    // faster (twice as many as were taken since the last refill, up to kMost): many small downloads end
    // within one wait, and the frame that takes them over must leave as many ready for the next. One whose
    // task fell far behind or left the queue goes. Preparing (a file made for each) stops for the frame
    // after a share of the last frame's real time (frameSeconds): files are made at one rate a second
    // whatever the frame rate, and a slow frame rate does not halve the small downloads a second.
    void Refill(const std::list<std::shared_ptr<DownloadTask>>& waiting, int count, double frameSeconds);
    std::unique_ptr<PreparedDownload> Take(int serialId);
    void Drop(int serialId) { m_Prepared.erase(serialId); }
    // A task given a new priority takes its prepared transfer along to its new place in the queue.
    void ChangePriority(int serialId, int priority);
    void DropAll() { m_Prepared.clear(); }
    int Count() const { return static_cast<int>(m_Prepared.size()); }

    // Test seam: the least real time a refill may spend, whatever the frame's length (kPrepareLeast; reset
    // with the statics). Tests that count what one frame prepares raise it, so that a pause of a loaded
    // machine never cuts their refill short.
    static constexpr double kPrepareLeast = 0.003;
    static inline double PrepareLeastSeconds = kPrepareLeast;

private:
    std::unique_ptr<PreparedDownload> Prepare(const DownloadTask& task) const;

    static constexpr int kMost = 512;  // each holds an open file
    // 3 ms of a frame at 60 frames a second, 6 ms at 30; never less than 3 ms nor more than 8 ms a frame.
    static constexpr double kPrepareShare = 0.18;
    static constexpr double kPrepareMost = 0.008;

    std::shared_ptr<Engine::HttpTransferQueue> m_Queue;
    std::map<int, std::unique_ptr<PreparedDownload>> m_Prepared;  // by task serial id
    int m_Target = 0;  // how many to keep prepared, grown by takes, shrinking slowly
    int m_TakenSinceRefill = 0;
};

}  // namespace GameFramework
