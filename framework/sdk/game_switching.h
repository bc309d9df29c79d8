// The game switches as the SDK bridge carries them out for the module registry: the fade, "ReadyExitGame",
// the banner, the hand-over values and the hub scene "GameFrameworkLoad" as the only scene, in that order.
#pragma once
#include <string>

#include "framework/core/i_game_switching.h"

namespace VaroSDK {

// Installed by the bridge's manager while it lives (VaroSDKManager); holds no state of its own.
class GameSwitching final : public GameFramework::IGameSwitching {
public:
    // StartOtherEngineGame's refusal of this engine's type.
    static constexpr int kThisEngineType = 1;
    static constexpr const char* kThisEngineError = "引擎类型为1的游戏属于本引擎，请使用StartGame启动";

    void StartGame(const std::string& appName, const std::string& menuSceneName) override;
    void BackToGameGameMenu() override;
    void StartOtherEngineGame(int engineType, const std::string& gameName) override;
};

}  // namespace VaroSDK
