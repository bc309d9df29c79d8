// Names of the game modes, as logs and reports carry them.
#include "framework/settings/mine_game_model.h"

namespace GameFramework {

std::string ToString(MineGameModel model) {
    switch (model) {
        case MineGameModel::None: return "None";
        case MineGameModel::LevelModel: return "LevelModel";
        case MineGameModel::InterminableModel: return "InterminableModel";
        case MineGameModel::PVPModel: return "PVPModel";
        case MineGameModel::Customize: return "Customize";
    }
    return std::to_string(static_cast<int>(model));
}

}  // namespace GameFramework
