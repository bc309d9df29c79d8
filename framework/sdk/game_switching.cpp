// The three switches: the hub scene is always loaded last, so it sees every value set before it.
#include "framework/sdk/game_switching.h"

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/log/c_log.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/settings/global_data.h"
#include "framework/ui/transition_anima.h"

namespace VaroSDK {

using GameFramework::GameFrameEntry;
using GameFramework::GlobalData;
using GameFramework::IGameSwitching;

namespace {
// The game's code saves and cleans up here; a handler that throws is logged and the switch still ends in
// the hub, instead of leaving the player in the old game under a black overlay.
void SendReadyExitGame() {
    Engine::World::Guard(nullptr, IGameSwitching::kReadyExitGame,
                         [] { GameFramework::MsgDispatcher::SendMessage(IGameSwitching::kReadyExitGame); });
}

void LoadHubScene() {
    Engine::SceneManager::LoadScene(IGameSwitching::kHubSceneName, Engine::LoadSceneMode::Single);
}
}  // namespace

void GameSwitching::StartGame(const std::string& appName, const std::string& menuSceneName) {
    GameFramework::TransitionAnima::I()->Hide([appName, menuSceneName] {
        if (!menuSceneName.empty()) GameFrameEntry::GameMenuSceneName = menuSceneName;
        SendReadyExitGame();
        AdsManager::HideBanner();
        GameFrameEntry::IsGoGameMenu = false;
        GlobalData::MineAppName = appName;
        LoadHubScene();
    });
}

void GameSwitching::BackToGameGameMenu() {
    GameFramework::TransitionAnima::I()->Hide([] {
        AdsManager::HideBanner();
        SendReadyExitGame();
        GameFrameEntry::IsGoGameMenu = true;
        GlobalData::MineAppName = SDKToolManager::IsGameHomePelmorEngine() ? "0" : "-1";
        LoadHubScene();
    });
}

void GameSwitching::StartOtherEngineGame(int engineType, const std::string& gameName) {
    if (engineType == kThisEngineType) {
        GameFramework::CLog::Error(kThisEngineError);
        return;
    }
    SendReadyExitGame();
    GameFrameEntry::IsGoGameMenu = false;
    GlobalData::MineAppName = "-1";
    GlobalData::EngineType = engineType;
    GlobalData::GameName = gameName;
    LoadHubScene();
}

}  // namespace VaroSDK
