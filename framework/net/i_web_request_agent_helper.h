// The transfer behind a web request agent: a component that sends one request and reports its outcome.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "framework/core/game_framework_event.h"
#include "framework/core/game_framework_event_args.h"

namespace GameFramework {

// Owns the body for the length of the event; handlers read it in place.
class WebRequestAgentHelperCompleteEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "WebRequestAgentHelperComplete";
    explicit WebRequestAgentHelperCompleteEventArgs(std::string bytes)
        : m_WebResponseBytes(std::move(bytes)) {}
    const std::string& GetWebResponseBytes() const { return m_WebResponseBytes; }
    // Moves the body out once the event was raised.
    std::string TakeWebResponseBytes() { return std::exchange(m_WebResponseBytes, std::string()); }
    void Clear() override { m_WebResponseBytes.clear(); }

private:
    std::string m_WebResponseBytes;
};

class WebRequestAgentHelperErrorEventArgs : public GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "WebRequestAgentHelperError";
    explicit WebRequestAgentHelperErrorEventArgs(std::string message) : ErrorMessage(std::move(message)) {}
    std::string ErrorMessage;
    void Clear() override { ErrorMessage.clear(); }
};

class IWebRequestAgentHelper : public Engine::Component {
public:
    using Headers = std::map<std::string, std::string>;

    GameFrameworkEvent<WebRequestAgentHelperCompleteEventArgs> WebRequestAgentHelperComplete;
    GameFrameworkEvent<WebRequestAgentHelperErrorEventArgs> WebRequestAgentHelperError;

    // The longest body the next request may answer with (0: no limit); past it the request fails.
    std::int64_t MaxResponseBytes = 0;

    // A GET.
    virtual void Request(const std::string& webRequestUri, const Headers& headers) = 0;
    // A POST with postData as the raw body.
    virtual void Request(const std::string& webRequestUri, const std::string& postData,
                         const Headers& headers) = 0;
    // Stops and forgets the current request; nothing more is reported for it.
    virtual void Reset() = 0;
};

}  // namespace GameFramework
