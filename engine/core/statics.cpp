// Registry of resets for process-wide statics.
#include "engine/core/statics.h"

#include <vector>

namespace Engine::Statics {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

bool OnReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void ResetAll() {
    auto& resets = Resets();
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}

}  // namespace Engine::Statics
