// The launcher scene "HGameStart" as the app's build registers it: the screens part from its data (the
// built-in resources supply its assets) and the object that drives the start chain.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace HotGameStart {

// Registers the scene "HGameStart": screens built from screens (the scene data of HGameStart.scene.json),
// and the start chain's component for the game appName: the one the data describes (with its languages),
// else one on a new object "GameStart".
void RegisterLauncherScene(nlohmann::json screens, std::string appName);

}  // namespace HotGameStart
