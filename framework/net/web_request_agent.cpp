// The web request agent's start, time-out and outcome handling.
#include "framework/net/web_request_agent.h"

namespace GameFramework {

WebRequestAgent::WebRequestAgent(IWebRequestAgentHelper* webRequestAgentHelper)
    : TaskAgentBase(webRequestAgentHelper) {}

void WebRequestAgent::Initialize() {
    Listen(&IWebRequestAgentHelper::WebRequestAgentHelperComplete,
           [this](Engine::Object*, const WebRequestAgentHelperCompleteEventArgs& e) {
               Succeed(e.GetWebResponseBytes());
           });
    Listen(&IWebRequestAgentHelper::WebRequestAgentHelperError,
           [this](Engine::Object*, const WebRequestAgentHelperErrorEventArgs& e) { Fail(e.ErrorMessage); });
}

void WebRequestAgent::Update(float, float realElapseSeconds) {
    if (!m_Task || m_Task->Status != WebRequestStatus::Doing) return;
    m_WaitTime += realElapseSeconds;
    if (m_WaitTime >= m_Task->Timeout) Fail("Timeout");
}

StartTaskStatus WebRequestAgent::Start(std::shared_ptr<WebRequestTask> task) {
    Begin(task);
    m_Task->Status = WebRequestStatus::Doing;
    if (WebRequestAgentStart) WebRequestAgentStart(*this);
    // The start callback may have removed the task, which resets this agent.
    if (m_Task != task) return StartTaskStatus::Done;
    if (auto* helper = Helper()) {
        helper->MaxResponseBytes = task->MaxResponseBytes;
        if (const auto& postData = task->GetPostData())
            helper->Request(task->WebRequestUri, *postData, task->HttpHead);
        else
            helper->Request(task->WebRequestUri, task->HttpHead);
    }
    m_WaitTime = 0;
    return StartTaskStatus::CanResume;
}

void WebRequestAgent::Succeed(const std::string& bytes) {
    const auto task = m_Task;
    if (!task || task->Status != WebRequestStatus::Doing) return;
    const auto self = shared_from_this();  // a callback may drop the pool that owns this agent
    // Stops the helper's request; the body it handed over stays valid until its event returns.
    StopHelper();
    task->Status = WebRequestStatus::Done;
    if (WebRequestAgentSuccess) WebRequestAgentSuccess(*this, bytes);
    task->SetDone(true);
}

void WebRequestAgent::Fail(const std::string& errorMessage) {
    const auto task = m_Task;
    if (!task || task->Status != WebRequestStatus::Doing) return;
    const auto self = shared_from_this();  // a callback may drop the pool that owns this agent
    // Resetting the helper aborts the transfer, so a late answer after a time-out reports nothing.
    StopHelper();
    task->Status = WebRequestStatus::Error;
    if (WebRequestAgentFailure) WebRequestAgentFailure(*this, errorMessage);
    task->SetDone(true);
}

}  // namespace GameFramework
