// A key-frame curve: keys with in and out tangents, evaluated by cubic Hermite segments, held flat outside.
#pragma once
#include <cstddef>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // A straight line between two points (tangents equal to its slope).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // An S-curve between two points (flat tangents).
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Kept sorted by time.
    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }
    // Returns the new key's index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    // Replaces the key at index and re-sorts; returns the key's new index, or -1 for an index out of range.
    int MoveKey(int index, Keyframe key);
    void RemoveKey(int index);

    // 0 without keys; the first (last) key's value before (after) the keys.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine

#include "engine/ui/ui_field_parsers.h"  // IWYU pragma: export
