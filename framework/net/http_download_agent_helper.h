// The download helper on the engine's HTTP client: the body goes straight into the agent's temporary file as
// it arrives (or, without a file, is handed on in blocks each frame); lengths and the outcome each frame.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/net/i_download_agent_helper.h"

namespace Engine {
class HttpRequest;
class HttpTransferQueue;
template <class T>
class Ref;
}  // namespace Engine

namespace GameFramework {

class HttpDownloadAgentHelper : public IDownloadAgentHelper {
public:
    static constexpr const char* kTypeName = "HttpDownloadAgentHelper";

    void Download(const std::string& downloadUri, const std::any& userData) override;
    void Download(const std::string& downloadUri, std::int64_t fromPosition,
                  const std::any& userData) override;
    void Download(const std::string& downloadUri, std::int64_t fromPosition, std::int64_t toPosition,
                  const std::any& userData) override;
    void Reset() override;
    bool WriteInto(int fileDescriptor, bool hash) override;
    bool TakeOver(PreparedDownload& prepared) override;
    bool Queued() const override;
    // Transfers go through queue from now on, ahead of the prepared ones waiting there.
    void SendThrough(std::shared_ptr<Engine::HttpTransferQueue> queue) { m_Queue = std::move(queue); }

    // A transfer of the whole of downloadUri into the open file fd, hashed as it lands when hash is set;
    // owner, once set, hears its end.
    static std::shared_ptr<Engine::HttpRequest> MakeRequest(
        const std::string& downloadUri, const std::optional<std::string>& range, int fd, bool hash,
        std::shared_ptr<Engine::Ref<HttpDownloadAgentHelper>> owner);

    void Update() override;
    void OnDestroy() override;

private:
    void Send(const std::string& downloadUri, const std::optional<std::string>& range);
    // Tells the bytes received since the last report and, once the request is over, its outcome.
    void Report();

    std::shared_ptr<Engine::HttpRequest> m_Request;
    std::shared_ptr<Engine::HttpTransferQueue> m_Queue;
    int m_FileDescriptor = -1;          // offered for the next Download
    bool m_Hash = false;                // the offered file's bytes are hashed
    std::int64_t m_ReportedLength = 0;  // received bytes already told in update-length
    std::optional<std::string> m_SendError;
};

}  // namespace GameFramework
