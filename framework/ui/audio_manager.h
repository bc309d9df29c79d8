// The framework's audio manager. There is no sound device here: it records each playing node (its kind and
// sound ids) and answers a play id per sound started, so callers and tests see what would play.
#pragma once
#include <vector>

#include "framework/ui/audio_composite_type.h"

namespace GameFramework {

class AudioManager {
public:
    struct PlayedNode {
        AudioCompositeType type;
        std::vector<int> soundIds;
        std::vector<int> playIds;
    };

    static AudioManager& Instance();

    // All sounds together.
    std::vector<int> PlayParallel(const std::vector<int>& soundIds);
    // One sound after another.
    std::vector<int> PlaySequence(const std::vector<int>& soundIds);
    // The first sound only; nothing plays for an empty list.
    std::vector<int> PlaySingle(const std::vector<int>& soundIds);

    const std::vector<PlayedNode>& Played() const { return m_Played; }

private:
    std::vector<int> Record(AudioCompositeType type, std::vector<int> soundIds);
    std::vector<PlayedNode> m_Played;
    int m_NextPlayId = 1;
};

}  // namespace GameFramework
