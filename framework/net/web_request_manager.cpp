// The web request manager: its scene object, the queueing of requests and the callbacks' codes.
#include "framework/net/web_request_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "framework/core/game_framework_exception.h"
#include "framework/core/persistent_component.h"
#include "framework/log/c_log.h"
#include "framework/net/http_web_request_agent_helper.h"

namespace GameFramework {
namespace {
Engine::Ref<WebRequestManager> g_instance;
int g_serial = 0;
const bool kReset = Engine::Statics::OnReset(
    [] {
        g_instance.Reset();
        g_serial = 0;
    },
    Engine::Statics::Layer::Framework);

// The callback's argument object lives for the call only; receivers copy what they keep.
void Deliver(const WebRequestTask& task, int code, WebRequestBaseEventArgs& e) {
    if (const auto& callback = task.ResultCallBack())
        InvokeGuarded("Web request callback", [&] { callback(code, e); });
    e.Clear();
}
}  // namespace

WebRequestManager::WebRequestManager() = default;

WebRequestManager::~WebRequestManager() = default;

WebRequestManager* WebRequestManager::Instance() {
    if (auto* live = g_instance.Get()) return live;
    auto* manager = FindOrCreatePersistentComponent<WebRequestManager>(kObjectName);
    g_instance = manager;
    return manager;
}

void WebRequestManager::LateUpdate() {
    const auto pool = m_TaskPool;  // a start callback may destroy this manager
    pool->StartWaitingTasks();
}

int WebRequestManager::AddWebRequest(const std::string& webRequestUri, WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, std::nullopt, 0, {}, std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, const std::string& postData,
                                     WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, postData, 0, {}, std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, const char* postData,
                                     WebRequestCallBack callback) {
    // A null text is no post data: a GET.
    const auto body = postData ? std::optional<std::string>(postData) : std::nullopt;
    return AddWebRequest(webRequestUri, body, 0, {}, std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, int priority,
                                     WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, std::nullopt, priority, {}, std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, std::any userData,
                                     WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, std::nullopt, 0, std::move(userData), std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, const std::string& postData,
                                     int priority, WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, postData, priority, {}, std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, const std::string& postData,
                                     std::any userData, WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, postData, 0, std::move(userData), std::move(callback));
}
int WebRequestManager::AddWebRequest(const std::string& webRequestUri, int priority, std::any userData,
                                     WebRequestCallBack callback) {
    return AddWebRequest(webRequestUri, std::nullopt, priority, std::move(userData), std::move(callback));
}

int WebRequestManager::AddWebRequest(const std::string& webRequestUri,
                                     const std::optional<std::string>& postData, int priority,
                                     std::any userData, WebRequestCallBack callback) {
    if (webRequestUri.empty()) throw GameFrameworkException("无效的web地址");
    if (m_TaskPool->FreeAgentCount() <= 0) {
        if (m_TaskPool->TotalAgentCount() < m_TaskPool->Capacity())
            AddAgent();
        else
            CLog::DefaultLog("当前任务池最大任务代理数量为[" + std::to_string(m_TaskPool->Capacity()) +
                             "],已达到最大上线");
    }
    auto task = std::make_shared<WebRequestTask>(++g_serial, webRequestUri, postData, priority, m_Timeout,
                                                 std::move(userData), m_HttpHead, std::move(callback),
                                                 m_MaxResponseBytes);
    const int serialId = task->SerialId();
    m_TaskPool->AddTask(std::move(task));
    return serialId;
}

void WebRequestManager::AddAgent() {
    auto* helperObject = Engine::GameObject::Create(HttpWebRequestAgentHelper::kTypeName, transform());
    auto agent = std::make_shared<WebRequestAgent>(helperObject->AddComponent<HttpWebRequestAgentHelper>());
    agent->WebRequestAgentStart = Bind(this, &WebRequestManager::OnWebRequestAgentStart);
    agent->WebRequestAgentSuccess = Bind(this, &WebRequestManager::OnWebRequestAgentSuccess);
    agent->WebRequestAgentFailure = Bind(this, &WebRequestManager::OnWebRequestAgentFailure);
    m_TaskPool->AddAgent(std::move(agent));
}

void WebRequestManager::SetRequestHeader(const std::string& key, const std::string& value) {
    m_HttpHead[key] = value;
}

void WebRequestManager::ClearRequestHeader() { m_HttpHead.clear(); }

bool WebRequestManager::RemoveWebRequest(int serialId) { return m_TaskPool->RemoveTask(serialId) != nullptr; }

int WebRequestManager::RemoveAllWebRequests() {
    return static_cast<int>(m_TaskPool->RemoveAllTasks().size());
}

std::vector<std::shared_ptr<const WebRequestTask>> WebRequestManager::GetAllWebRequestInfos() const {
    auto tasks = m_TaskPool->GetAllTasks();
    return {tasks.begin(), tasks.end()};
}

void WebRequestManager::OnWebRequestAgentStart(WebRequestAgent& agent) {
    const auto task = agent.Task();  // the callback may remove it
    WebRequestStartEventArgs e(task->SerialId(), task->WebRequestUri, task->UserData);
    Deliver(*task, kStart, e);
}

void WebRequestManager::OnWebRequestAgentSuccess(WebRequestAgent& agent, const std::string& bytes) {
    const auto task = agent.Task();  // the callback may remove it
    WebRequestSuccessEventArgs e(task->SerialId(), task->WebRequestUri, task->UserData, bytes);
    Deliver(*task, kSuccess, e);
}

void WebRequestManager::OnWebRequestAgentFailure(WebRequestAgent& agent, const std::string& errorMessage) {
    const auto task = agent.Task();  // the callback may remove it
    WebRequestFailureEventArgs e(task->SerialId(), task->WebRequestUri, task->UserData, errorMessage);
    Deliver(*task, kFailure, e);
}

}  // namespace GameFramework
