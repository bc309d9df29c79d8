// One queued download: where from, where to, and the manager's flush size and time-out at creation.
#pragma once
#include <any>
#include <string>

#include "framework/net/task_base.h"

namespace GameFramework {

enum class DownloadStatus { Todo = 0, Doing = 1, Done = 2, Error = 3 };

class DownloadTask : public TaskBase {
public:
    DownloadTask(int serialId, std::string downloadPath, std::string downloadUri, int priority, int flushSize,
                 float timeout, std::any userData)
        : TaskBase(serialId, priority),
          DownloadPath(std::move(downloadPath)),
          DownloadUri(std::move(downloadUri)),
          FlushSize(flushSize),
          Timeout(timeout),
          UserData(std::move(userData)) {}

    DownloadStatus Status = DownloadStatus::Todo;
    const std::string DownloadPath;
    const std::string DownloadUri;
    const int FlushSize;
    const float Timeout;
    const std::any UserData;
};

}  // namespace GameFramework
