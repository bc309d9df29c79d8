// The registry's switching operations reach the layer that carries them out; without it they are refused.
#include "framework/core/game_frame_entry.h"
#include "framework/core/i_game_switching.h"

namespace GameFramework {

// Each registry call is forwarded to whatever IGameSwitching the Upcall slot yields at that
// moment, so no switching state is held here. The Neutral methods further down are the refusing
// implementation: they log the attempted call and return normally, so a caller gets no result that
// tells it the switch did not happen.
void GameFrameEntry::StartGame(const std::string& appName, const std::string& menuSceneName) {
    Engine::Upcall<IGameSwitching>::Get().StartGame(appName, menuSceneName);
}

void GameFrameEntry::BackToGameGameMenu() { Engine::Upcall<IGameSwitching>::Get().BackToGameGameMenu(); }

void GameFrameEntry::StartOtherEngineGame(int engineType, const std::string& gameName) {
    Engine::Upcall<IGameSwitching>::Get().StartOtherEngineGame(engineType, gameName);
}

namespace {
void Refuse(const std::string& operation) {
    CLog::Error("GameFrameEntry." + operation +
                ": no game switching is installed (the SDK bridge is not running); the game stays");
}
}  // namespace

// The scene name is left out of the error line; a refused start is identified by appName alone.
void IGameSwitching::Neutral::StartGame(const std::string& appName, const std::string&) {
    Refuse("StartGame(" + appName + ")");
}
void IGameSwitching::Neutral::BackToGameGameMenu() { Refuse("BackToGameGameMenu"); }
void IGameSwitching::Neutral::StartOtherEngineGame(int engineType, const std::string& gameName) {
    Refuse("StartOtherEngineGame(" + std::to_string(engineType) + ", " + gameName + ")");
}

}  // namespace GameFramework
