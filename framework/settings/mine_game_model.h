// The current game's mode of play.
#pragma once
#include <string>

namespace GameFramework {

enum class MineGameModel { None = 0, LevelModel = 1, InterminableModel = 2, PVPModel = 3, Customize = 4 };

std::string ToString(MineGameModel model);

}  // namespace GameFramework
