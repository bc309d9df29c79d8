// The web request helper on the engine's HTTP client: the whole body in memory, the outcome told from the
// network pump.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/net/i_web_request_agent_helper.h"

namespace Engine {
class HttpRequest;
}

namespace GameFramework {

class HttpWebRequestAgentHelper : public IWebRequestAgentHelper {
public:
    static constexpr const char* kTypeName = "HttpWebRequestAgentHelper";

    void Request(const std::string& webRequestUri, const Headers& headers) override;
    void Request(const std::string& webRequestUri, const std::string& postData,
                 const Headers& headers) override;
    void Reset() override;

    void Update() override;
    void OnDestroy() override;

private:
    void Send(std::shared_ptr<Engine::HttpRequest> request, const Headers& headers);
    // Raises the complete or error event once the request is over.
    void Report();

    std::shared_ptr<Engine::HttpRequest> m_Request;
    // A request that could not even be sent; reported on the next frame like any failure.
    std::optional<std::string> m_SendError;
};

}  // namespace GameFramework
