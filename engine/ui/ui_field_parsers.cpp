// Field values of the UI's own types: sprites named by atlas and sprite name, gradients and curves.
#include "engine/ui/ui_field_parsers.h"

#include <cmath>

#include "engine/core/field_parser.h"
#include "engine/ui/animation_curve.h"
#include "engine/ui/gradient.h"
#include "engine/ui/sprite.h"
#include "engine/ui/sprite_atlas.h"

namespace Engine {

// Reads sprites, gradients and curves from JSON; a failed read returns false with a message in
// error. The sprite parser looks its names up through the context, while the gradient and curve
// parsers build the whole result in locals and assign out as their last step, so a bad key never
// leaves a half-read value behind. Both gradient key lists share ReadKeys, which takes the part
// that differs as a callback and has ReadTime check the time.
bool FieldParser<std::shared_ptr<Sprite>>::Parse(const nlohmann::json& v, std::shared_ptr<Sprite>& out,
                                                 const FieldContext& context, std::string& error) {
    // Anything but an object with "atlas" is left to the general reference parser. The contains
    // test also protects the next line, since operator[] on a const JSON object requires the key
    // to exist.
    if (!v.is_object() || !v.contains("atlas")) return detail::ParseAssetReference(v, out, context, error);
    const auto& atlas = v["atlas"];
    auto sprite = v.find("sprite");
    if (!atlas.is_string() || sprite == v.end() || !sprite->is_string())
        return detail::Fail(error, "expected {\"atlas\": atlasName, \"sprite\": spriteName}");
    const auto& atlasName = atlas.get_ref<const std::string&>();
    const auto& spriteName = sprite->get_ref<const std::string&>();
    // The cast gives null for a missing asset and also for one that is not a Sprite.
    if (auto found = std::dynamic_pointer_cast<Sprite>(context.FindAsset(atlasName, spriteName))) {
        out = std::move(found);
        return true;
    }
    // Reached only on failure: this second lookup decides whether the message blames the atlas or
    // the sprite name.
    if (!std::dynamic_pointer_cast<SpriteAtlas>(context.FindAsset(atlasName, {})))
        return detail::Fail(error, "no sprite atlas \"" + atlasName + "\"");
    return detail::Fail(error, "the atlas \"" + atlasName + "\" has no sprite \"" + spriteName + "\"");
}

namespace {
// Both ends are allowed: 0 and 1 pass, 1.5 is refused.
bool ReadTime(const nlohmann::json& key, float& time, std::string& error) {
    auto it = key.find("time");
    if (it == key.end()) return detail::Fail(error, "a key needs a \"time\"");
    if (!detail::ToFloat(*it, time) || time < 0 || time > 1)
        return detail::Fail(error, "a key's \"time\" must be a number from 0 to 1");
    return true;
}

// A missing list succeeds with present false, while an empty list succeeds with present true and
// no keys, so the caller can tell "keep the default" from "set no keys".
template <class Key, class Read>
bool ReadKeys(const nlohmann::json& v, const char* name, std::vector<Key>& keys, bool& present,
              std::string& error, Read read) {
    auto it = v.find(name);
    present = it != v.end();
    if (!present) return true;
    if (!it->is_array()) return detail::Fail(error, std::string("\"") + name + "\" must be a list of keys");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& k = (*it)[i];
        const std::string at = std::string(name) + " " + std::to_string(i) + ": ";
        if (!k.is_object()) return detail::Fail(error, at + "not a key object");
        Key key{};
        // The callback runs first, so a key lacking both its colour and its time is reported for
        // the colour. The position is put in front of the inner message, as in: alphaKeys 1: a key
        // needs a "time".
        if (!read(k, key) || !ReadTime(k, key.time, error)) return detail::Fail(error, at + error);
        keys.push_back(key);
    }
    return true;
}
}  // namespace

bool FieldParser<Gradient>::Parse(const nlohmann::json& v, Gradient& out, const FieldContext& context,
                                  std::string& error) {
    if (!v.is_object()) return detail::Fail(error, "expected a gradient object");
    Gradient g;
    if (auto mode = v.find("mode"); mode != v.end()) {
        // Comparing JSON values of different types yields false rather than throwing, so true or a
        // list falls through to the error.
        if (*mode == "Blend" || *mode == 0)
            g.mode = GradientMode::Blend;
        else if (*mode == "Fixed" || *mode == 1)
            g.mode = GradientMode::Fixed;
        else
            return detail::Fail(error, "\"mode\" must be \"Blend\" or \"Fixed\"");
    }
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    bool hasColors = false, hasAlphas = false;
    // The || stops at the first failure, so a bad colour list is reported without reading the
    // alpha list.
    if (!ReadKeys(v, "colorKeys", colors, hasColors, error,
                  [&](const nlohmann::json& k, GradientColorKey& key) {
                      auto c = k.find("color");
                      if (c == k.end()) return detail::Fail(error, "a colour key needs a \"color\"");
                      return FieldParser<Color>::Parse(*c, key.color, context, error);
                  }) ||
        !ReadKeys(v, "alphaKeys", alphas, hasAlphas, error,
                  [&](const nlohmann::json& k, GradientAlphaKey& key) {
                      auto a = k.find("alpha");
                      if (a == k.end() || !detail::ToFloat(*a, key.alpha))
                          return detail::Fail(error, "an alpha key needs a number \"alpha\"");
                      return true;
                  }))
        return false;
    if (hasColors) g.SetColorKeys(std::move(colors));
    if (hasAlphas) g.SetAlphaKeys(std::move(alphas));
    out = std::move(g);
    return true;
}

bool FieldParser<AnimationCurve>::Parse(const nlohmann::json& v, AnimationCurve& out, const FieldContext&,
                                        std::string& error) {
    // A pointer lets the bare list and the {"keys": [...]} form share the loop without copying the
    // JSON.
    const nlohmann::json* list = &v;
    if (v.is_object()) {
        auto keys = v.find("keys");
        if (keys == v.end()) return detail::Fail(error, "expected {\"keys\": [...]}");
        list = &*keys;
    }
    if (!list->is_array()) return detail::Fail(error, "expected a list of keys");
    std::vector<Keyframe> keys;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& k = (*list)[i];
        Keyframe key;
        const std::string at = "key " + std::to_string(i) + ": ";
        if (k.is_array()) {
            // Zeroed so that a short key gets flat tangents: [0.5, 2] becomes time 0.5, value 2,
            // tangents 0 and 0.
            float f[4] = {};
            static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
            // Three numbers would give an inTangent without its outTangent, so that length is
            // refused although it lies between 2 and 4.
            if (k.size() == 3 || !detail::ParseFloats(k, f, 2, 4, names, error))
                return detail::Fail(error,
                                    at + "expected [time, value] or [time, value, inTangent, outTangent]");
            key = {f[0], f[1], f[2], f[3]};
        } else if (k.is_object()) {
            static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
            // Must stay in the same order as names, as one index walks both.
            float* fields[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            for (int n = 0; n < 4; ++n) {
                auto it = k.find(names[n]);
                if (it == k.end()) {
                    // The first two entries, time and value, are required; a missing tangent keeps
                    // the key's default.
                    if (n < 2) return detail::Fail(error, at + "needs a \"" + names[n] + "\"");
                    continue;
                }
                if (!detail::ToFloat(*it, *fields[n]))
                    return detail::Fail(error,
                                        at + "\"" + names[n] + "\" must be a number within float range");
            }
        } else {
            return detail::Fail(error, at + "expected a key object or list");
        }
        keys.push_back(key);
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace Engine
