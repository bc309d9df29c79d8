// Sprites.
#include "engine/ui/sprite.h"

#include <nlohmann/json.hpp>

namespace Engine {
namespace {
// Builds sprites from values or JSON and derives their texture coordinates. Descriptions pass
// through successive stages: text is parsed, an entry has its texture split off and its defaults
// filled in, and FromJson validates the remaining fields before calling Create. A failing stage
// records its reason through Fail, if the caller gave a string, and returns null.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// An absent key succeeds and leaves out untouched, so callers preload it with defaults. On
// failure, elements before the bad one may already be overwritten.
bool ReadNumbers(const nlohmann::json& j, const char* key, size_t n, float* out, std::string* error) {
    if (!j.contains(key)) return true;
    const auto& v = j[key];
    if (!v.is_array() || v.size() != n)
        return Fail(error, std::string("sprite field \"") + key + "\" has the wrong shape");
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number())
            return Fail(error, std::string("sprite field \"") + key + "\" must hold numbers");
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // Zero, negative and NaN densities all fail this comparison and become 100.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->border_ = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromJson(const nlohmann::json& j, std::shared_ptr<Texture2D> texture,
                                         std::string* error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("rect")) {
        Fail(error, "a sprite needs a \"name\" string and a \"rect\"");
        return nullptr;
    }
    float rect[4] = {}, pivot[2] = {0.5f, 0.5f}, border[4] = {};
    // Short-circuiting stops at the first bad field, so error describes that one. The presence of
    // "rect" was checked above, because ReadNumbers would accept its absence.
    if (!ReadNumbers(j, "rect", 4, rect, error) || !ReadNumbers(j, "pivot", 2, pivot, error) ||
        !ReadNumbers(j, "border", 4, border, error))
        return nullptr;
    float ppu = 100;
    if (j.contains("pixelsPerUnit")) {
        if (!j["pixelsPerUnit"].is_number()) {
            Fail(error, "sprite field \"pixelsPerUnit\" must be a number");
            return nullptr;
        }
        ppu = j["pixelsPerUnit"].get<float>();
    }
    auto s = Create(std::move(texture), {rect[0], rect[1], rect[2], rect[3]}, {pivot[0], pivot[1]}, ppu,
                    {border[0], border[1], border[2], border[3]});
    s->SetName(j["name"].get<std::string>());
    return s;
}

std::shared_ptr<Sprite> Sprite::FromEntryJson(const nlohmann::json& j, std::string* error) {
    if (!j.is_object()) {
        Fail(error, "a sprite entry must be a JSON object");
        return nullptr;
    }
    const auto texture = j.find("texture");
    // The order matters: value() throws on anything but an object, and the range tests index
    // fields whose type is already confirmed. Checking as long long keeps the later conversion to
    // int within range.
    if (texture == j.end() || !texture->is_object() ||
        !texture->value("name", nlohmann::json()).is_string() ||
        !texture->value("width", nlohmann::json()).is_number_integer() ||
        !texture->value("height", nlohmann::json()).is_number_integer() ||
        (*texture)["width"].get<long long>() < 0 || (*texture)["height"].get<long long>() < 0 ||
        (*texture)["width"].get<long long>() > 1 << 16 || (*texture)["height"].get<long long>() > 1 << 16) {
        Fail(error,
             "a sprite entry needs a \"texture\" with a \"name\" and a \"width\" and \"height\" of 0 to "
             "65536");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>((*texture)["name"].get<std::string>(),
                                           (*texture)["width"].get<int>(), (*texture)["height"].get<int>());
    // A copy, since the input is const and the defaults below must be written somewhere. They
    // supply the two fields that FromJson insists on; an omitted name becomes an empty string.
    nlohmann::json description = j;
    description.erase("texture");
    if (!description.contains("name")) description["name"] = "";
    if (!description.contains("rect")) description["rect"] = {0, 0, tex->width(), tex->height()};
    return FromJson(description, std::move(tex), error);
}

std::shared_ptr<Sprite> Sprite::FromEntryJsonText(std::string_view text, std::string* error) {
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, "a sprite entry must be valid JSON");
        return nullptr;
    }
    return FromEntryJson(j, error);
}

Vector4 Sprite::outerUV() const {
    // Avoids dividing by zero; FromEntryJson accepts textures of width or height 0.
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

Vector4 Sprite::innerUV() const {
    const Vector4 o = outerUV();
    if (rect_.width <= 0 || rect_.height <= 0) return o;
    // Texture coordinates per rect pixel. For a texture 100 wide and a rect at x 20 with width 40,
    // the outer range is 0.2 to 0.6 and du is 0.01; borders of 10 left and 5 right give 0.3 to
    // 0.55.
    const float du = (o.z - o.x) / rect_.width, dv = (o.w - o.y) / rect_.height;
    return {o.x + border_.x * du, o.y + border_.y * dv, o.z - border_.z * du, o.w - border_.w * dv};
}

}  // namespace Engine
