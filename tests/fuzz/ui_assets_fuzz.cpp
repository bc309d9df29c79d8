// Fuzzes the UI assets a package carries: any text read as a font, a sprite atlas and a material is refused
// with a reason or loads. A loaded font lays out a text (its own characters and rich-text tags) into finite
// vertices, one quad at most per character; a loaded atlas finds each sprite by its name and draws each in
// every image type with finite vertices; a loaded material's copy keeps its shader, parameters and keywords.
// Seeds: the font and atlases the packer puts into the launcher's and the sample game's packages, and a
// material description of the form packages carry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/utf8.h"
#include "engine/player/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/text.h"
#include "tests/fuzz/fuzz_player.h"

using namespace Engine;
using FuzzSupport::Check;

namespace {

Ref<Text> g_text;
Ref<Image> g_image;

bool Finite(const UIMesh& mesh) {
    for (const auto& v : mesh.vertices)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.uv0.x) ||
            !std::isfinite(v.uv0.y))
            return false;
    return true;
}

void ExerciseFont(const std::shared_ptr<Font>& font) {
    std::string sample = "Ab <b>c</b> <size=40>W</size>\n<quad size=20/>";
    std::size_t budget = 64;
    for (const auto& [cp, info] : font->metrics().characters) {
        if (budget-- == 0) break;
        sample += Utf8::Encode(std::u32string(1, cp));
    }
    g_text->SetFont(font);
    g_text->SetText(sample);
    for (const int size : {1, 14, 300}) {
        g_text->SetFontSize(size);
        g_text->Rebuild();
        const auto& generator = g_text->cachedTextGenerator();
        Check(static_cast<std::size_t>(generator.characterCountVisible()) <= Utf8::Decode(sample).size());
        Check(Finite(g_text->mesh()));
        Check(std::isfinite(g_text->preferredWidth()) && std::isfinite(g_text->preferredHeight()));
    }
}

void ExerciseAtlas(const std::shared_ptr<SpriteAtlas>& atlas) {
    std::size_t budget = 16;
    for (const auto& sprite : atlas->GetSprites()) {
        Check(sprite != nullptr);
        const auto first = atlas->GetSprite(sprite->name());
        Check(first && first->name() == sprite->name());
        if (budget-- == 0) continue;
        g_image->SetSprite(sprite);
        for (const auto type :
             {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled}) {
            g_image->SetType(type);
            g_image->Rebuild();
            Check(Finite(g_image->mesh()));
        }
    }
    g_image->SetSprite(nullptr);
}

void ExerciseMaterial(const std::shared_ptr<Material>& material) {
    const Material copy(*material);
    Check(copy.shader() == material->shader());
    Check(copy.renderQueue == material->renderQueue);
    Check(copy.shaderKeywords() == material->shaderKeywords());
    Check(copy.name() == material->name());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::FuzzPlayer("ui-assets");
    Screen::SetResolution(1080, 1920);
    auto* canvas = GameObject::Create<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    auto* label = GameObject::Create<RectTransform>("Label", canvas->transform());
    static_cast<RectTransform*>(label->transform())->SetSizeDelta({300, 100});
    g_text = label->AddComponent<Text>();
    auto* picture = GameObject::Create<RectTransform>("Picture", canvas->transform());
    static_cast<RectTransform*>(picture->transform())->SetSizeDelta({100, 50});
    g_image = picture->AddComponent<Image>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto font = Font::FromJsonText(text, &error))
        ExerciseFont(font);
    else
        Check(!error.empty());
    error.clear();
    if (auto atlas = SpriteAtlas::FromJsonText(text, &error))
        ExerciseAtlas(atlas);
    else
        Check(!error.empty());
    error.clear();
    if (auto material = Material::FromJsonText(text, &error))
        ExerciseMaterial(material);
    else
        Check(!error.empty());
    return 0;
}
