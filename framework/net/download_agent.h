// One worker of the download pool: streams its task into "<path>.download" (blocks from the helper are
// flushed every FlushSize bytes; a helper that writes the file itself leaves nothing to flush) and moves the
// file over the target only when the whole body arrived and the file holds exactly that (a download in
// place writes the path itself). While it writes, it holds the claim on the path, so a second download of
// the same path waits instead of writing over this one.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/net/download_path_claim.h"
#include "framework/net/download_task.h"
#include "framework/net/i_download_agent_helper.h"
#include "framework/net/prepared_download.h"
#include "framework/net/task_agent_base.h"

namespace GameFramework {

class DownloadAgent : public TaskAgentBase<DownloadTask, IDownloadAgentHelper>,
                      public std::enable_shared_from_this<DownloadAgent> {
public:
    static constexpr const char* kTemporaryExtension = ".download";

    explicit DownloadAgent(IDownloadAgentHelper* downloadAgentHelper);
    ~DownloadAgent() override;

    // The file a download writes while it runs: "<path>.download", or the path itself for one in place.
    static std::string WritePath(const DownloadTask& task);
    // That file, created empty and new: an older one goes first, and the folder is made when missing.
    // Throws with the reason.
    static TemporaryFile CreateTemporaryFile(const DownloadTask& task);

    std::int64_t StartLength() const { return m_StartLength; }
    std::int64_t DownloadedLength() const { return m_DownloadedLength; }
    std::int64_t CurrentLength() const { return m_StartLength + m_DownloadedLength; }
    std::int64_t SavedLength() const { return m_SavedLength; }
    // The MD5 of the finished download's bytes as the helper wrote them; empty when it kept none.
    const std::string& BodyMd5() const { return m_BodyMd5; }

    void Initialize() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    // HasToWait while another download writes the same path: the task stays queued and is tried again.
    StartTaskStatus Start(std::shared_ptr<DownloadTask> task) override;

    std::function<void(DownloadAgent&)> DownloadAgentStart;
    std::function<void(DownloadAgent&, std::int64_t deltaLength)> DownloadAgentUpdate;
    std::function<void(DownloadAgent&, std::int64_t length)> DownloadAgentSuccess;
    std::function<void(DownloadAgent&, const std::string& errorMessage)> DownloadAgentFailure;
    // Hands over the download prepared for a task, if there is one: the agent then takes over its claim,
    // file and transfer instead of starting its own.
    std::function<std::unique_ptr<PreparedDownload>(const DownloadTask&)> TakePrepared;

private:
    void OnReset() override;
    void OnUpdateBytes(std::string_view bytes);
    void OnUpdateLength(std::int64_t deltaLength);
    void OnComplete(std::int64_t length, std::string md5);
    void OnError(bool deleteDownloading, const std::string& errorMessage);
    void CloseFile();
    // Null when the temporary file is still the one this agent created and holds every byte saved to it:
    // something else that deleted, replaced or wrote it makes the download fail instead of succeed.
    std::optional<std::string> CheckTemporaryFile() const;
    std::string TemporaryPath() const { return WritePath(*m_Task); }

    std::unique_ptr<DownloadPathClaim> m_Claim;
    std::FILE* m_FileStream = nullptr;
    dev_t m_FileDevice = 0;
    ino_t m_FileInode = 0;
    bool m_HelperWrites = false;  // the helper writes the body into the file itself
    int m_WaitFlushSize = 0;
    std::int64_t m_StartLength = 0;
    std::int64_t m_DownloadedLength = 0;
    std::int64_t m_SavedLength = 0;
    std::string m_BodyMd5;
    // A block that could not be stored; the task fails with it on the agent's next step.
    std::optional<std::string> m_WriteError;
};

}  // namespace GameFramework
