// The recording audio manager.
#include "framework/ui/audio_manager.h"

#include <memory>
#include <string>

#include "framework/core/plain_singleton.h"
#include "framework/log/c_log.h"

namespace GameFramework {

AudioManager& AudioManager::Instance() {
    return PlainSingleton<AudioManager>::Get([] { return std::make_unique<AudioManager>(); });
}

std::vector<int> AudioManager::Record(AudioCompositeType type, std::vector<int> soundIds) {
    PlayedNode node{type, std::move(soundIds), {}};
    for (int id : node.soundIds) {
        node.playIds.push_back(m_NextPlayId++);
        CLog::AudioLog("play sound " + std::to_string(id));
    }
    m_Played.push_back(node);
    return node.playIds;
}

std::vector<int> AudioManager::PlayParallel(const std::vector<int>& soundIds) {
    return Record(AudioCompositeType::Parallel, soundIds);
}

std::vector<int> AudioManager::PlaySequence(const std::vector<int>& soundIds) {
    return Record(AudioCompositeType::Sequence, soundIds);
}

std::vector<int> AudioManager::PlaySingle(const std::vector<int>& soundIds) {
    if (soundIds.empty()) return {};
    return Record(AudioCompositeType::Single, {soundIds.front()});
}

}  // namespace GameFramework
