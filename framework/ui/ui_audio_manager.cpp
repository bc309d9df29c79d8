// Forwarding of UI sounds to the audio manager by node kind.
#include "framework/ui/ui_audio_manager.h"

#include <memory>

#include "framework/core/plain_singleton.h"
#include "framework/ui/audio_manager.h"

namespace GameFramework {

UIAudioManager& UIAudioManager::Instance() {
    return PlainSingleton<UIAudioManager>::Get([] { return std::make_unique<UIAudioManager>(); });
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
