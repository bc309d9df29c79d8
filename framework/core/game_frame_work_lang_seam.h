// Where file services reach the framework's built-in text table: a test's hook first, else the table the
// language code wires in as Target; with neither, a key answers itself, as the table does for a key it lacks.
#pragma once
#include <functional>
#include <string>

#include "engine/core/statics.h"

namespace GameFramework::Seams {

struct GameFrameWorkLang {
    // GameFrameWorkLang.Get(key).
    static inline std::function<std::string(const std::string& key)> GetHook;
    // GameFrameWorkLang::Get itself, set once when the language code is linked in; not reset.
    static inline std::string (*Target)(const std::string& key) = nullptr;

    static std::string Get(const std::string& key) {
        if (GetHook) return GetHook(key);
        return Target ? Target(key) : key;
    }
};

inline const bool kGameFrameWorkLangSeamReset =
    Engine::Statics::OnReset([] { GameFrameWorkLang::GetHook = nullptr; });

}  // namespace GameFramework::Seams
