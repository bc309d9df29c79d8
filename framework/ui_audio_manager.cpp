// Forwarding of UI sounds to the audio manager by node kind.
#include "framework/ui_audio_manager.h"

#include <memory>

#include "engine/statics.h"
#include "framework/audio_manager.h"

namespace GameFramework {

namespace {
std::unique_ptr<UIAudioManager>& Single() {
    static std::unique_ptr<UIAudioManager> instance;
    return instance;
}
const bool kReset = Engine::Statics::OnReset([] { Single().reset(); });
}  // namespace

UIAudioManager& UIAudioManager::Instance() {
    if (!Single()) Single() = std::make_unique<UIAudioManager>();
    return *Single();
}

std::optional<std::vector<int>> UIAudioManager::Play(AudioCompositeType type, const std::vector<int>& ids) {
    auto& audio = AudioManager::Instance();
    switch (type) {
        case AudioCompositeType::Parallel: return audio.PlayParallel(ids);
        case AudioCompositeType::Sequence: return audio.PlaySequence(ids);
        case AudioCompositeType::Single: return audio.PlaySingle(ids);
    }
    return std::nullopt;
}

}  // namespace GameFramework
