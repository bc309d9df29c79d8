// One queued web request: what to fetch, how, and how long it may take.
#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "framework/net/task_base.h"

namespace GameFramework {

enum class WebRequestStatus { Todo = 0, Doing = 1, Done = 2, Error = 3 };

class WebRequestTask : public TaskBase {
public:
    WebRequestTask(int serialId, std::string uri, std::optional<std::string> postData, int priority,
                   float timeout, std::any userData, std::map<std::string, std::string> httpHead,
                   ResultCallBackType callback, std::int64_t maxResponseBytes = 0)
        : TaskBase(serialId, priority, std::move(callback)),
          WebRequestUri(std::move(uri)),
          Timeout(timeout),
          MaxResponseBytes(maxResponseBytes),
          UserData(std::move(userData)),
          HttpHead(std::move(httpHead)),
          m_PostData(std::move(postData)) {}

    WebRequestStatus Status = WebRequestStatus::Todo;
    const std::string WebRequestUri;
    const float Timeout;
    // The longest body the answer may have (0: no limit), as the manager's setting was at creation.
    const std::int64_t MaxResponseBytes;
    const std::any UserData;
    // The manager's request headers as they were when the task was created.
    const std::map<std::string, std::string> HttpHead;

    // Absent for a GET.
    const std::optional<std::string>& GetPostData() const { return m_PostData; }

private:
    std::optional<std::string> m_PostData;
};

}  // namespace GameFramework
