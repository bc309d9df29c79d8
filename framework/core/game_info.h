// One game of a game-collection host, as the game-info file "GADConfig" lists it.
#pragma once
#include <string>

namespace GameFramework {

enum class GPAssetPackType { Disable = 0, InstallTime = 1, FastFollow = 2, Ondemand = 3 };

struct GameInfo {
    int GameIndex = 0;
    std::string GameName;
    GameFramework::GPAssetPackType GPAssetPackType = GameFramework::GPAssetPackType::Disable;
    std::string GPAssetPackName;
};

}  // namespace GameFramework
