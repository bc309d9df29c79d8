// One registry of resets for every process-wide static, so each test starts from a clean process state.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::Statics {

// The layer a reset belongs to, lowest first. Resets run from the highest layer down, so a layer lets go
// of what it holds before the layers it uses are reset, whatever order the statics were initialised in.
enum class Layer {
    Engine,
    Framework,
    Patch,
    Components,
    TextEffects,
    Launcher,
    Tools,
    App,
};

// An ordered list of resets: by layer, highest first; within one layer newest first. The process has one
// (OnReset, ResetAll); a test may make its own.
class ResetList {
public:
    void Add(std::function<void()> reset, Layer layer);
    // Runs every reset once in order; a reset added meanwhile waits for the next run.
    void RunAll();

private:
    struct Entry {
        Layer layer;
        std::uint64_t order;
        std::function<void()> reset;
    };
    std::vector<Entry> entries_;
    std::uint64_t added_ = 0;
};

// Registers a reset of the given layer; returns true so it can initialise a namespace-scope constant.
bool OnReset(std::function<void()> reset, Layer layer);

// Runs every registered reset: higher layers first, within one layer newest first.
void ResetAll();

}  // namespace Engine::Statics
