// One queued download: where from, where to, and the manager's flush size and time-out at creation.
#pragma once
#include <any>
#include <string>

#include "framework/net/task_base.h"

namespace GameFramework {

enum class DownloadStatus { Todo = 0, Doing = 1, Done = 2, Error = 3 };

// Where a download's bytes go while it runs.
enum class DownloadWrite {
    // Into "<path>.download", moved onto the path once complete: the path never holds a partial file.
    Temporary,
    // Into the path itself, left there as it stands: for a path that is already a staging name, which its
    // caller checks and moves (one rename less per file).
    InPlace,
};

class DownloadTask : public TaskBase {
public:
    DownloadTask(int serialId, std::string downloadPath, std::string downloadUri, int priority, int flushSize,
                 float timeout, std::any userData, DownloadWrite write = DownloadWrite::Temporary)
        : TaskBase(serialId, priority),
          DownloadPath(std::move(downloadPath)),
          DownloadUri(std::move(downloadUri)),
          FlushSize(flushSize),
          Timeout(timeout),
          UserData(std::move(userData)),
          Write(write) {}

    DownloadStatus Status = DownloadStatus::Todo;
    const std::string DownloadPath;
    const std::string DownloadUri;
    const int FlushSize;
    const float Timeout;
    const std::any UserData;
    const DownloadWrite Write;
};

}  // namespace GameFramework
