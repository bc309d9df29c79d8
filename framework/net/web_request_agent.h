// One worker of the web request pool: sends its task through its helper and times it out on real time.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/net/i_web_request_agent_helper.h"
#include "framework/net/task_agent_base.h"
#include "framework/net/web_request_task.h"

namespace GameFramework {

class WebRequestAgent : public TaskAgentBase<WebRequestTask, IWebRequestAgentHelper>,
                        public std::enable_shared_from_this<WebRequestAgent> {
public:
    explicit WebRequestAgent(IWebRequestAgentHelper* webRequestAgentHelper);

    void Initialize() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    StartTaskStatus Start(std::shared_ptr<WebRequestTask> task) override;

    std::function<void(WebRequestAgent&)> WebRequestAgentStart;
    // The body stays with the helper for the length of the call.
    std::function<void(WebRequestAgent&, const std::string& bytes)> WebRequestAgentSuccess;
    std::function<void(WebRequestAgent&, const std::string& errorMessage)> WebRequestAgentFailure;

private:
    void Succeed(const std::string& bytes);
    void Fail(const std::string& errorMessage);
};

}  // namespace GameFramework
