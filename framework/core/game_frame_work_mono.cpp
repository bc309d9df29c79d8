// The framework host and the routine host.
#include "framework/core/game_frame_work_mono.h"

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/net/http_request.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/core/persistent_component.h"
#include "framework/log/c_log.h"
#include "framework/log/main_thread.h"

namespace GameFramework {
namespace {
// Keeps two persistent components reachable through cached references: a host that settles pause
// requests from focus, application pause and explicit calls, and a manager for routines. Init
// creates the host and sets the flag without which the application callbacks do nothing. The
// host's Start launches the routine that fills GameFrameEntry::GameInfos, while pause and focus
// changes go out through MsgDispatcher.
Engine::Ref<GameFrameWorkMono> g_host;
Engine::Ref<UpdateManager> g_updateManager;
const bool kReset = Engine::Statics::OnReset(
    [] {
        g_host.Reset();
        g_updateManager.Reset();
    },
    Engine::Statics::Layer::Framework);
}  // namespace

std::string ToString(GameFrameWorkMono::EPauseSource source) {
    switch (source) {
        case GameFrameWorkMono::EPauseSource::AppFocus: return "AppFocus";
        case GameFrameWorkMono::EPauseSource::AppPause: return "AppPause";
        case GameFrameWorkMono::EPauseSource::ActiveTriggerPause: return "ActiveTriggerPause";
    }
    // Reached only by a value outside the enumerators, which is shown as its number.
    return std::to_string(static_cast<int>(source));
}

void GameFrameWorkMono::Init() {
    Engine::Debug::Log("初始化GameFrameWorkMono");
    Instance()->IsInitialized = true;
    MainThread::Record();
}

GameFrameWorkMono* GameFrameWorkMono::Instance() {
    if (auto* live = g_host.Get()) return live;
    auto* object = Engine::GameObject::Find("GameFrameWorkMono");
    if (!object) {
        object = Engine::GameObject::Create("GameFrameWorkMono");
        Engine::DontDestroyOnLoad(object);
    }
    auto* host = object->AddComponent<GameFrameWorkMono>();
    g_host = host;
    return host;
}

// Sources rank by enum value. A pause remembers the highest source that asked for it, and a resume
// works only from that rank or above. For example, after AppFocus (0) and then ActiveTriggerPause
// (2) have paused, regained focus is ignored because 2 > 0; a resume from source 2 lifts the
// pause.
void GameFrameWorkMono::ApplyPause(bool pause, EPauseSource source) {
    // Reads the fields when called, so PauseState and PauseSource must be updated before it runs.
    auto notify = [this] {
        MsgDispatcher::SendMessage("GF_NewGamePause",
                                   MsgArgs::Of(PauseState == EPauseState::Pause, PauseSource));
    };
    if (pause) {
        if (PauseState == EPauseState::Normal) {
            PauseState = EPauseState::Pause;
            PauseSource = source;
            notify();
        } else if (source > PauseSource) {
            // Already paused: only the rank rises, and no second message is sent because the state
            // has not changed.
            PauseSource = source;
        }
        return;
    }
    if (PauseState == EPauseState::Normal || PauseSource > source) return;
    // PauseSource keeps its old value here, so the log and the message name the source that held
    // the pause, not the one that lifted it.
    PauseState = EPauseState::Normal;
    if (PauseSource == source)
        CLog::DefaultLog("GamePause：游戏继续  来源[" + ToString(source) + "]");
    else
        CLog::DefaultLog("GamePause：被更高优先级来源解除暂停  来源[" + ToString(source) +
                         "]  当前状态来源[" + ToString(PauseSource) + "]");
    notify();
}

void GameFrameWorkMono::Start() { StartCoroutine(LoadGameInfos()); }

void GameFrameWorkMono::OnApplicationPause(bool paused) {
    if (IsInitialized) ApplyPause(paused, EPauseSource::AppPause);
}

void GameFrameWorkMono::OnApplicationFocus(bool focused) {
    if (!IsInitialized) return;
    // HasFocus starts as true, so a first callback with focused true sends no message.
    if (focused != HasFocus) {
        HasFocus = focused;
        MsgDispatcher::SendMessage("GF_GameFocus", MsgArgs::Of(focused));
    }
    ApplyPause(!focused, EPauseSource::AppFocus);
}

Engine::Routine GameFrameWorkMono::LoadGameInfos() {
    const std::string url = Engine::Application::streamingAssetsPath() + "/GADConfig";
    auto request = Engine::HttpRequest::Get(url);
    request->Send();
    // The lambda can hold request by reference because the local lives in the coroutine frame
    // while the routine is suspended.
    co_await Engine::WaitUntil([&request] { return request->isDone(); });
    if (!request->succeeded()) co_return;
    const std::string text = request->body();
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) {
        CLog::Error("GADConfig: the game-info table is not a JSON list of games: " + url);
        co_return;
    }
    // Filled aside and published only after the loop, so a bad record leaves GameInfos as it was
    // instead of half loaded.
    std::map<std::string, GameInfo> table;
    for (const auto& record : parsed) {
        if (!record.is_object()) {
            CLog::Error("GADConfig: a game-info record is not an object: " + record.dump());
            co_return;
        }
        GameInfo info;
        try {
            // value() falls back to the default only when the field is absent; a present field of
            // an incompatible type throws, which ends the whole load below.
            info.GameIndex = record.value("GameIndex", 0);
            info.GameName = record.value("GameName", std::string());
            info.GPAssetPackType = static_cast<GPAssetPackType>(record.value("GPAssetPackType", 0));
            info.GPAssetPackName = record.value("GPAssetPackName", std::string());
        } catch (const std::exception& e) {
            CLog::Error(std::string("GADConfig: a game-info record has a field of the wrong type: ") +
                        e.what());
            co_return;
        }
        // The first record with a given name wins; later ones are logged and skipped.
        if (table.count(info.GameName)) {
            CLog::Warning("多玩法信息表中有重复的GameName=[" + info.GameName + "]");
            continue;
        }
        // The key is copied before the record is moved from, since a pair builds its first member
        // first.
        table.emplace(info.GameName, std::move(info));
    }
    GameFrameEntry::GameInfos = std::move(table);
    CLog::DefaultLog("加载多玩法信息配置表成功" + text);
}

UpdateManager* UpdateManager::Instance() {
    if (auto* live = g_updateManager.Get()) return live;
    auto* manager = FindOrCreatePersistentComponent<UpdateManager>("UpdateManager");
    g_updateManager = manager;
    return manager;
}

}  // namespace GameFramework
