// One queued download: where from, where to, whether it is hashed, and the manager's flush size and time-out
// at creation.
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

// Whether a download's bytes are hashed as they land. Hashing costs the main thread about as much CPU per
// byte as the transfer itself, so only a caller that checks the digest asks for it.
enum class DownloadDigest {
    None,
    // The MD5 of the whole file, in DownloadSuccessEventArgs::Md5 (empty when the helper kept none).
    Md5,
};

class DownloadTask : public TaskBase {
public:
    DownloadTask(int serialId, std::string downloadPath, std::string downloadUri, int priority, int flushSize,
                 float timeout, std::any userData, DownloadWrite write = DownloadWrite::Temporary,
                 DownloadDigest digest = DownloadDigest::None)
        : TaskBase(serialId, priority),
          DownloadPath(std::move(downloadPath)),
          DownloadUri(std::move(downloadUri)),
          FlushSize(flushSize),
          Timeout(timeout),
          UserData(std::move(userData)),
          Write(write),
          Digest(digest) {}

    DownloadStatus Status = DownloadStatus::Todo;
    const std::string DownloadPath;
    const std::string DownloadUri;
    const int FlushSize;
    const float Timeout;
    const std::any UserData;
    const DownloadWrite Write;
    const DownloadDigest Digest;
};

}  // namespace GameFramework
