// Where file services reach the framework's built-in text table; until the language module wires the hook,
// a key answers itself, as the table does for a key it lacks.
#pragma once
#include <functional>
#include <string>

#include "engine/statics.h"

namespace GameFramework::Seams {

struct GameFrameWorkLang {
    // GameFrameWorkLang.Get(key).
    static inline std::function<std::string(const std::string& key)> GetHook;

    static std::string Get(const std::string& key) { return GetHook ? GetHook(key) : key; }
};

inline const bool kGameFrameWorkLangSeamReset =
    Engine::Statics::OnReset([] { GameFrameWorkLang::GetHook = nullptr; });

}  // namespace GameFramework::Seams
