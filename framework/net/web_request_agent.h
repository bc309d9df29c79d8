// One worker of the web request pool: sends its task through its helper and times it out on real time.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "framework/net/i_web_request_agent_helper.h"
#include "framework/net/task_agent.h"
#include "framework/net/web_request_task.h"

namespace GameFramework {

class WebRequestAgent : public ITaskAgent<WebRequestTask>,
                        public std::enable_shared_from_this<WebRequestAgent> {
public:
    explicit WebRequestAgent(IWebRequestAgentHelper* webRequestAgentHelper);
    ~WebRequestAgent() override;

    const std::shared_ptr<WebRequestTask>& Task() const override { return m_Task; }
    // Real-time seconds since the request was sent.
    float WaitTime() const { return m_WaitTime; }

    void Initialize() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    StartTaskStatus Start(std::shared_ptr<WebRequestTask> task) override;
    void Reset() override;

    std::function<void(WebRequestAgent&)> WebRequestAgentStart;
    std::function<void(WebRequestAgent&, const std::string& bytes)> WebRequestAgentSuccess;
    std::function<void(WebRequestAgent&, const std::string& errorMessage)> WebRequestAgentFailure;

private:
    void Succeed(const std::string& bytes);
    void Fail(const std::string& errorMessage);
    void Unsubscribe();

    Engine::Ref<IWebRequestAgentHelper> m_Helper;
    std::shared_ptr<WebRequestTask> m_Task;
    float m_WaitTime = 0;
    GameFrameworkEvent<WebRequestAgentHelperCompleteEventArgs>::Token m_CompleteToken = 0;
    GameFrameworkEvent<WebRequestAgentHelperErrorEventArgs>::Token m_ErrorToken = 0;
};

}  // namespace GameFramework
