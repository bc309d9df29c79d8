// Field values of the UI's own types: a sprite named by its atlas and its name within it, colour gradients
// and key-frame curves. Included by sprite.h, gradient.h and animation_curve.h, so every field of those types
// reads the same forms.
#pragma once
#include <memory>
#include <string>

#include "engine/core/field_parser_fwd.h"

namespace Engine {

class Sprite;
class Gradient;
class AnimationCurve;

// {"atlas": "logos_mm", "sprite": "logo_a"} (a sprite of an atlas entry), or any form of an asset
// reference: an entry name (also a sprite entry of its own), {"asset": name, "sub": spriteName}, or null.
template <>
struct FieldParser<std::shared_ptr<Sprite>> {
    static bool Parse(const nlohmann::json& v, std::shared_ptr<Sprite>& out, const FieldContext& context,
                      std::string& error);
};

// {"mode": "Blend" | "Fixed", "colorKeys": [{"color": colour, "time": 0}, ...],
//  "alphaKeys": [{"alpha": 1, "time": 0}, ...]}; times within 0..1, alphas finite. Every member is optional
// (a missing list keeps the default's keys: white, opaque).
template <>
struct FieldParser<Gradient> {
    static bool Parse(const nlohmann::json& v, Gradient& out, const FieldContext& context,
                      std::string& error);
};

// [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 200}, ...] or {"keys": [...]}; a key may also be
// [time, value] or [time, value, inTangent, outTangent]. Tangents default to 0.
template <>
struct FieldParser<AnimationCurve> {
    static bool Parse(const nlohmann::json& v, AnimationCurve& out, const FieldContext& context,
                      std::string& error);
};

}  // namespace Engine
