// The app's built-in scenes: the scene entries of its built-in resources package, loadable by name like the
// launcher scene. The hub scene "GameFrameworkLoad" and the game menu ship this way.
#pragma once
#include <string>
#include <vector>

namespace HotGameStart {

// Registers every scene of the built-in resources package ("<data>/Resources.pkg") under its short name
// ("Scenes/GameMenu.scene" loads as "GameMenu") and returns the names, in entry order. Each load reads the
// scene afresh from the package; a scene that cannot be read or is not valid JSON logs an error and builds
// nothing. Without the package (or without scenes in it) nothing is registered.
std::vector<std::string> RegisterBuiltInScenes();

}  // namespace HotGameStart
