// Sending a web request and turning the finished transfer into the helper's complete or error event.
#include "framework/net/http_web_request_agent_helper.h"

#include "engine/core/ref.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "framework/log/c_log.h"

namespace GameFramework {

void HttpWebRequestAgentHelper::Request(const std::string& webRequestUri, const Headers& headers) {
    if (WebRequestAgentHelperComplete.Empty() || WebRequestAgentHelperError.Empty()) {
        CLog::Error("Web request agent helper handler is invalid.");
        return;
    }
    Send(Engine::HttpRequest::Get(webRequestUri), headers);
}

void HttpWebRequestAgentHelper::Request(const std::string& webRequestUri, const std::string& postData,
                                        const Headers& headers) {
    if (WebRequestAgentHelperComplete.Empty() || WebRequestAgentHelperError.Empty()) {
        CLog::Error("Web request agent helper handler is invalid.");
        return;
    }
    Send(Engine::HttpRequest::Post(webRequestUri, postData), headers);
}

void HttpWebRequestAgentHelper::Send(std::shared_ptr<Engine::HttpRequest> request, const Headers& headers) {
    Reset();
    try {
        request->SetHeader("Content-Type", "application/json;charset=UTF-8");
        request->SetMaxBodyBytes(MaxResponseBytes);
        for (const auto& [name, value] : headers) request->SetHeader(name, value);
        // The outcome is told from the network pump, before the frame's updates: the caller acts on the
        // answer in the frame it arrives, and the pool frees the agent for the next request in that frame.
        const Engine::Ref<HttpWebRequestAgentHelper> self(this);
        request->OnCompleted([self](Engine::HttpRequest& r) {
            auto* helper = self.Get();
            if (helper && helper->m_Request.get() == &r) helper->Report();
        });
        request->Send();
        m_Request = std::move(request);
    } catch (const std::exception& e) {
        m_SendError = e.what();
    }
}

void HttpWebRequestAgentHelper::Reset() {
    m_SendError.reset();
    if (auto request = std::move(m_Request)) request->Abort();
}

void HttpWebRequestAgentHelper::Update() {
    if (m_SendError) {
        WebRequestAgentHelperErrorEventArgs e(*m_SendError);
        WebRequestAgentHelperError.Raise(this, e);
        return;
    }
    Report();
}

void HttpWebRequestAgentHelper::Report() {
    if (!m_Request || !m_Request->isDone()) return;
    // The agent resets this helper from inside the event, so work on our own reference.
    const auto request = m_Request;
    if (request->succeeded()) {
        // The body moves out of the request: a large one is never copied on its way to the callback.
        WebRequestAgentHelperCompleteEventArgs e(request->TakeBody());
        WebRequestAgentHelperComplete.Raise(this, e);
        Engine::Http::ReleaseBetweenFrames(e.TakeWebResponseBytes());
    } else {
        WebRequestAgentHelperErrorEventArgs e(request->error());
        WebRequestAgentHelperError.Raise(this, e);
    }
}

void HttpWebRequestAgentHelper::OnDestroy() { Reset(); }

}  // namespace GameFramework
