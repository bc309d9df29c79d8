// The download helper on the engine's HTTP client: the body is handed on in blocks as it arrives, the
// received length once per frame, and the outcome polled each frame.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/net/i_download_agent_helper.h"

namespace Engine {
class HttpRequest;
}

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

    void Update() override;
    void OnDestroy() override;

private:
    void Send(const std::string& downloadUri, const std::optional<std::string>& range);

    std::shared_ptr<Engine::HttpRequest> m_Request;
    std::int64_t m_ReceivedLength = 0;
    std::int64_t m_PendingLength = 0;  // received since the last length update
    std::optional<std::string> m_SendError;
};

}  // namespace GameFramework
