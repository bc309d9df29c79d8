// The web request agent's start, time-out and outcome handling.
#include "framework/net/web_request_agent.h"

#include "engine/core/game_object.h"
#include "framework/core/game_framework_exception.h"

namespace GameFramework {

WebRequestAgent::WebRequestAgent(IWebRequestAgentHelper* webRequestAgentHelper)
    : m_Helper(webRequestAgentHelper) {}

WebRequestAgent::~WebRequestAgent() { Unsubscribe(); }

void WebRequestAgent::Initialize() {
    auto* helper = m_Helper.Get();
    if (!helper) return;
    m_CompleteToken = helper->WebRequestAgentHelperComplete.Add(
        [this](Engine::Object*, const WebRequestAgentHelperCompleteEventArgs& e) {
            Succeed(e.GetWebResponseBytes());
        });
    m_ErrorToken = helper->WebRequestAgentHelperError.Add(
        [this](Engine::Object*, const WebRequestAgentHelperErrorEventArgs& e) { Fail(e.ErrorMessage); });
}

void WebRequestAgent::Unsubscribe() {
    if (auto* helper = m_Helper.Get()) {
        helper->WebRequestAgentHelperComplete.Remove(m_CompleteToken);
        helper->WebRequestAgentHelperError.Remove(m_ErrorToken);
    }
}

void WebRequestAgent::Update(float, float realElapseSeconds) {
    if (!m_Task || m_Task->Status != WebRequestStatus::Doing) return;
    m_WaitTime += realElapseSeconds;
    if (m_WaitTime >= m_Task->Timeout) Fail("Timeout");
}

void WebRequestAgent::Shutdown() {
    Reset();
    Unsubscribe();
    if (auto* helper = m_Helper.Get()) Engine::Destroy(helper->gameObject());
    m_Helper.Reset();
}

StartTaskStatus WebRequestAgent::Start(std::shared_ptr<WebRequestTask> task) {
    if (!task) throw GameFrameworkException("Task is invalid.");
    m_Task = task;
    m_Task->Status = WebRequestStatus::Doing;
    if (WebRequestAgentStart) WebRequestAgentStart(*this);
    // The start callback may have removed the task, which resets this agent.
    if (m_Task != task) return StartTaskStatus::Done;
    if (auto* helper = m_Helper.Get()) {
        if (const auto& postData = task->GetPostData())
            helper->Request(task->WebRequestUri, *postData, task->HttpHead);
        else
            helper->Request(task->WebRequestUri, task->HttpHead);
    }
    m_WaitTime = 0;
    return StartTaskStatus::CanResume;
}

void WebRequestAgent::Reset() {
    if (auto* helper = m_Helper.Get()) helper->Reset();
    m_Task.reset();
    m_WaitTime = 0;
    FreeWaitTimes = 0;
}

void WebRequestAgent::Succeed(const std::string& bytes) {
    const auto task = m_Task;
    if (!task || task->Status != WebRequestStatus::Doing) return;
    const auto self = shared_from_this();  // a callback may drop the pool that owns this agent
    if (auto* helper = m_Helper.Get()) helper->Reset();
    task->Status = WebRequestStatus::Done;
    if (WebRequestAgentSuccess) WebRequestAgentSuccess(*this, bytes);
    task->SetDone(true);
}

void WebRequestAgent::Fail(const std::string& errorMessage) {
    const auto task = m_Task;
    if (!task || task->Status != WebRequestStatus::Doing) return;
    const auto self = shared_from_this();  // a callback may drop the pool that owns this agent
    // Resetting the helper aborts the transfer, so a late answer after a time-out reports nothing.
    if (auto* helper = m_Helper.Get()) helper->Reset();
    task->Status = WebRequestStatus::Error;
    if (WebRequestAgentFailure) WebRequestAgentFailure(*this, errorMessage);
    task->SetDone(true);
}

}  // namespace GameFramework
