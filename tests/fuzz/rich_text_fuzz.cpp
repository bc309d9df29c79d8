// Fuzzes rich text with its markup: any bytes as the text of a rich text with images and links, of a plain
// text and of a typewriter. Every character the generator draws sits on the quad its drawn index names, no
// quad lies beyond the text, image and link records start on whole quads inside the mesh, and every vertex
// is finite. Each input is also read repeated (its rich-text records rebuilt and its tags passed by the
// typewriter at 32 KiB, laid out at 128 KiB), so work that grows faster than the text runs into the
// per-input time limit (rich_text.options).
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
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "tests/fuzz/fuzz_player.h"
#include "text_effects/image_text.h"
#include "text_effects/mesh_type_write_effect.h"
#include "text_effects/text_effect_types.h"

using namespace Engine;
using FuzzSupport::Check;
using GameFramework::ImageText;
using GameFramework::MeshTypeWriteEffect;

namespace {

constexpr std::size_t kRepeatedSize = 32 * 1024, kLaidOutSize = 128 * 1024;

Player* g_player = nullptr;
Ref<ImageText> g_rich;
Ref<Text> g_plain;
Ref<MeshTypeWriteEffect> g_typewriter;

template <class T>
T* MakeText(Transform* canvas, const char* name) {
    auto* go = GameObject::Create<RectTransform>(name, canvas);
    static_cast<RectTransform*>(go->transform())->SetSizeDelta({300, 300});
    auto* text = go->AddComponent<T>();
    FontMetrics metrics;
    metrics.name = "Fuzz";
    metrics.fontSize = 10;
    metrics.lineHeight = 12;
    metrics.defaultAdvance = 10;
    text->SetFont(std::make_shared<Font>(metrics));
    text->SetFontSize(10);
    text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    text->SetVerticalOverflow(VerticalWrapMode::Overflow);
    return text;
}

bool Finite(const std::vector<UIVertex>& stream) {
    for (const auto& v : stream)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z))
            return false;
    return true;
}

// What a text of any markup must keep: at most one quad per code point, finite vertices.
void CheckPlain(const Text& text, std::size_t codePoints) {
    const auto& generator = text.cachedTextGenerator();
    Check(static_cast<std::size_t>(generator.characterCountVisible()) <= codePoints);
    Check(generator.characters().size() == codePoints);
    const auto stream = text.mesh().TriangleStream();
    Check(stream.size() == 6 * static_cast<std::size_t>(generator.characterCountVisible()));
    Check(Finite(stream));
}

// The rich text's records against what the generator drew from its output text.
void CheckRich(const ImageText& rich) {
    const auto& generator = rich.cachedTextGenerator();
    const auto& d = rich.drawnIndex();
    const auto characters = generator.characters();
    Check(static_cast<int>(characters.size()) == d.length());
    for (int i = 0; i < d.length(); ++i) {
        const int quad = characters[static_cast<std::size_t>(i)].quadIndex;
        if (quad < 0) {
            Check(d.At(i + 1) == d.At(i));
        } else {
            Check(quad == d.At(i) && d.At(i + 1) == d.At(i) + 1);
        }
    }
    const auto stream = rich.mesh().TriangleStream();
    const int drawn = d.At(d.length());
    Check(stream.size() == 6 * static_cast<std::size_t>(drawn));
    Check(Finite(stream));
    int previous = -1;
    for (const auto& image : rich.imgList()) {
        Check(image.startIndex % 6 == 0 && image.startIndex >= 0 && image.startIndex / 6 < drawn);
        Check(image.startIndex > previous);  // one image per quad
        previous = image.startIndex;
        Check(std::isfinite(image.pos.x) && std::isfinite(image.pos.y));
    }
    for (const auto& href : rich.hrefList()) {
        Check(href.startIndex % 6 == 0 && href.startIndex >= 0 && href.startIndex <= 6 * drawn);
        for (const auto& box : href.boxes) Check(std::isfinite(box.x) && std::isfinite(box.width));
    }
}

void Run(const std::string& source) {
    const std::size_t codePoints = Utf8::Decode(source).size();
    g_rich->SetText(source);
    g_plain->SetText(source);
    g_typewriter->DoText(source, -1);  // a step every frame
    g_player->Step();                  // rebuilds every graphic
    CheckPlain(*g_plain, codePoints);
    CheckRich(*g_rich);
    Check(g_typewriter->num() <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_player = &FuzzSupport::FuzzPlayer("rich-text");
    Screen::SetResolution(1080, 1920);
    UIComponment::RegisterTextEffectTypes();
    auto* canvas = GameObject::Create<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    g_rich = MakeText<ImageText>(canvas->transform(), "Rich");
    g_plain = MakeText<Text>(canvas->transform(), "Plain");
    auto* typed = MakeText<Text>(canvas->transform(), "Typed");
    g_typewriter = typed->gameObject()->AddComponent<MeshTypeWriteEffect>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    Run(source);
    if (size == 0) return 0;
    // The markup's scans on the input repeated, without building meshes (their cost is linear and the bulk
    // of a frame's): the layout of 128 KiB cut to its first line reads every tag and builds few quads; the
    // rich text's records and the typewriter's tag pass of 32 KiB.
    std::string repeated;
    repeated.reserve(kLaidOutSize + size);
    while (repeated.size() < kRepeatedSize) repeated += source;
    g_rich->SetText(repeated);
    g_typewriter->DoText(repeated, -1);
    while (repeated.size() < kLaidOutSize) repeated += source;
    TextGenerator generator;
    auto settings = g_plain->GetGenerationSettings({300, 12});
    settings.verticalOverflow = VerticalWrapMode::Truncate;
    Check(generator.Populate(repeated, settings));
    Check(generator.characters().size() == Utf8::Decode(repeated).size());
    return 0;
}
