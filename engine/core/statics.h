// One registry of resets for every process-wide static, so each test starts from a clean process state.
#pragma once
#include <functional>

namespace Engine::Statics {

// Registers a reset; returns true so it can initialise a namespace-scope constant.
bool OnReset(std::function<void()> reset);

// Runs every registered reset, newest first (higher layers let go before the layers they use).
void ResetAll();

}  // namespace Engine::Statics
