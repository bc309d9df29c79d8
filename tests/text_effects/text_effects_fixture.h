// Fixture of the text effects' tests: the UI test scene with the text effects registered, a font of fixed
// metrics and helpers that build texts and read their meshes.
#pragma once
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"
#include "text_effects/text_effect_types.h"

namespace TextEffectsTest {

// Size 10, every advance 10, line height 12: at font size 10 a glyph is a 10 x 10 quad, lines 12 apart.
inline std::shared_ptr<Engine::Font> TestFont() {
    return Engine::Font::FromJson(
        nlohmann::json{{"name", "Test"}, {"fontSize", 10}, {"lineHeight", 12}, {"defaultAdvance", 10}});
}

class Scene : public UITest::UIScene {
protected:
    void SetUp() override {
        UIScene::SetUp();
        UIComponment::RegisterTextEffectTypes();
        canvas = MakeCanvas("Canvas");
    }

    // A text of type T (Text or a subclass) in a rect of the given size at the canvas's centre (screen point
    // (540, 960)), upper-left aligned, overflowing so that nothing is cut off.
    template <class T = Engine::Text>
    T* MakeText(Engine::Vector2 size, const char* name = "Label", Engine::Transform* parent = nullptr) {
        auto* go = Engine::GameObject::Create<Engine::RectTransform>(name, parent ? parent : canvas);
        Rect(go)->SetSizeDelta(size);
        auto* text = go->AddComponent<T>();
        text->SetFont(TestFont());
        text->SetFontSize(10);
        text->SetVerticalOverflow(Engine::VerticalWrapMode::Overflow);
        return text;
    }

    static std::vector<Engine::UIVertex> Stream(const Engine::Graphic* g) {
        return g->mesh().TriangleStream();
    }

    Engine::RectTransform* canvas = nullptr;
};

}  // namespace TextEffectsTest
