// UI sounds: hands sound ids to the framework's audio manager as one playing node.
#pragma once
#include <initializer_list>
#include <optional>
#include <vector>

#include "framework/ui/audio_composite_type.h"

namespace GameFramework {

class UIAudioManager {
public:
    // The single instance, created on first use.
    static UIAudioManager& Instance();

    // The audio manager's play ids; nothing (null) for an unknown type.
    std::optional<std::vector<int>> Play(AudioCompositeType type, const std::vector<int>& ids);
    std::optional<std::vector<int>> Play(AudioCompositeType type, std::initializer_list<int> ids) {
        return Play(type, std::vector<int>(ids));
    }
};

}  // namespace GameFramework
