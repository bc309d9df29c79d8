// Textures (name and pixel size) and sprites: a rectangle of a texture with a pivot, a border and a density.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace Engine {

class Texture2D : public Asset {
public:
    Texture2D(std::string name, int width, int height) : width_(width), height_(height) {
        SetName(std::move(name));
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
};

class Sprite : public Asset {
public:
    // pivot is normalised within rect; border is left, bottom, right, top in pixels.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          Vector4 border = {});
    // {"name": "btn", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t], "pixelsPerUnit":
    // 100}; only "name" and "rect" are required. Null and the reason in error for a bad description.
    static std::shared_ptr<Sprite> FromJson(const nlohmann::json& description,
                                            std::shared_ptr<Texture2D> texture, std::string* error = nullptr);
    // A sprite that is a package entry of its own (what Resources::Load<Sprite>("icons/coin") finds): the
    // same description with its texture, {"texture": {"name": "coin", "width": 64, "height": 64}, ...};
    // "name" and "rect" are optional here (the entry's name; the whole texture).
    static std::shared_ptr<Sprite> FromEntryJson(const nlohmann::json& description,
                                                 std::string* error = nullptr);
    static std::shared_ptr<Sprite> FromEntryJsonText(std::string_view text, std::string* error = nullptr);

    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    // In pixels from the rect's lower-left corner.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    std::string textureName() const { return texture_ ? texture_->name() : std::string(); }
    // Texture coordinates of the rect (xMin, yMin, xMax, yMax); the whole texture without one.
    Vector4 outerUV() const;
    // The same inside the border.
    Vector4 innerUV() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100;
    Vector4 border_;
};

}  // namespace Engine

#include "engine/ui/ui_field_parsers.h"  // IWYU pragma: export
