// The recording audio manager.
#include "framework/audio_manager.h"

#include <memory>

#include "engine/statics.h"
#include "framework/c_log.h"

namespace GameFramework {

namespace {
// Keeps a record of requested sounds, giving each one a play id and a log line. The three Play
// calls differ only in the type and ids they pass to Record, and the single instance is created on
// first use and dropped on a statics reset.
std::unique_ptr<AudioManager>& Single() {
    static std::unique_ptr<AudioManager> instance;
    return instance;
}
const bool kReset = Engine::Statics::OnReset([] { Single().reset(); });
}  // namespace

AudioManager& AudioManager::Instance() {
    if (!Single()) Single() = std::make_unique<AudioManager>();
    return *Single();
}

std::vector<int> AudioManager::Record(AudioCompositeType type, std::vector<int> soundIds) {
    PlayedNode node{type, std::move(soundIds), {}};
    // Reads node.soundIds because the parameter has been moved from.
    for (int id : node.soundIds) {
        node.playIds.push_back(m_NextPlayId++);
        CLog::AudioLog("play sound ", id);
    }
    // Stores a copy, so node.playIds is still there to return.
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
    // An empty request leaves no record; otherwise {7, 8} records just 7.
    if (soundIds.empty()) return {};
    return Record(AudioCompositeType::Single, {soundIds.front()});
}

}  // namespace GameFramework
