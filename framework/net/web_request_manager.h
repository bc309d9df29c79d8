// Small HTTP fetches into memory (version files, manifests), queued by priority and reported to a callback:
// code 0 on start, then exactly one of code 1 (success) or code 2 (failure).
#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/net/task_pool_manager.h"
#include "framework/net/web_request_agent.h"
#include "framework/net/web_request_event_args.h"
#include "framework/net/web_request_task.h"

namespace GameFramework {

class WebRequestManager : public TaskPoolManager<WebRequestTask> {
public:
    using WebRequestCallBack = TaskBase::ResultCallBackType;
    static constexpr const char* kObjectName = "WebRequestManager";
    static constexpr int kStart = 0, kSuccess = 1, kFailure = 2;

    WebRequestManager();
    ~WebRequestManager() override;

    // The single manager, on a scene object "WebRequestManager" kept across scene loads.
    static WebRequestManager* Instance();

    // A request added after the pool's step in a frame (by a routine or another component's update) starts
    // at the frame's end, so its transfer runs in the wait that follows rather than a frame later.
    void LateUpdate() override;

    // A string in the second place is post data (a POST); user data of any kind goes in a std::any, so a
    // string meant as user data is passed as std::any(text). Omitted: priority 0, no user data, a GET.
    int AddWebRequest(const std::string& webRequestUri, WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, const std::string& postData,
                      WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, const char* postData, WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, int priority, WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, std::any userData, WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, const std::string& postData, int priority,
                      WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, const std::string& postData, std::any userData,
                      WebRequestCallBack callback);
    int AddWebRequest(const std::string& webRequestUri, int priority, std::any userData,
                      WebRequestCallBack callback);
    // Every overload ends here; no post data means a GET. Throws on an empty uri. Returns the serial id.
    int AddWebRequest(const std::string& webRequestUri, const std::optional<std::string>& postData,
                      int priority, std::any userData, WebRequestCallBack callback);

    // Headers that requests created from now on copy.
    void SetRequestHeader(const std::string& key, const std::string& value);
    void ClearRequestHeader();

    // A waiting or running request; a running one is aborted and reports nothing more.
    bool RemoveWebRequest(int serialId);
    int RemoveAllWebRequests();
    std::vector<std::shared_ptr<const WebRequestTask>> GetAllWebRequestInfos() const;

    // Real-time seconds a request may take; copied into each new task.
    float Timeout() const { return m_Timeout; }
    void SetTimeout(float seconds) { m_Timeout = seconds; }
    // The longest body a request created from now on may answer with (0: no limit): well above any real
    // version record or manifest, so a runaway answer fails with its URL instead of filling memory.
    static constexpr std::int64_t kDefaultMaxResponseBytes = 64ll << 20;
    std::int64_t MaxResponseBytes() const { return m_MaxResponseBytes; }
    void SetMaxResponseBytes(std::int64_t bytes) { m_MaxResponseBytes = bytes; }

private:
    void AddAgent();
    void OnWebRequestAgentStart(WebRequestAgent& agent);
    void OnWebRequestAgentSuccess(WebRequestAgent& agent, const std::string& bytes);
    void OnWebRequestAgentFailure(WebRequestAgent& agent, const std::string& errorMessage);

    float m_Timeout = 30.f;
    std::int64_t m_MaxResponseBytes = kDefaultMaxResponseBytes;
    std::map<std::string, std::string> m_HttpHead;
};

}  // namespace GameFramework
