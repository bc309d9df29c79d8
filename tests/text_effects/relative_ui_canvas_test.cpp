// The relative canvas: its sorting order follows the nearest canvas above, it copies the layer and channels,
// adds a raycaster on request, and it decides what a tap hits among its parent's elements.
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/sorting_layer.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/relative_ui_canvas.h"

using namespace Engine;
using UIComponment::RelativeUICanvas;

class RelativeCanvasTest : public TextEffectsTest::Scene {
protected:
    RelativeUICanvas* Relative(Transform* parent, int offset, bool raycaster = false) {
        auto* go = GameObject::Create<RectTransform>("Relative", parent);
        auto* relative = go->AddComponent<RelativeUICanvas>();
        relative->offset = offset;
        relative->addGraRay = raycaster;
        return relative;
    }
};

TEST_F(RelativeCanvasTest, TheOwnOrderFollowsTheParentsEveryFrame) {
    auto* root = canvas->GetComponent<Canvas>();
    root->sortingOrder = 10;
    root->sortingLayerID = SortingLayer::Add("Popups");
    root->additionalShaderChannels = AdditionalCanvasShaderChannels::TexCoord1;
    auto* panel = GameObject::Create<RectTransform>("Panel", canvas);
    auto* relative = Relative(panel->transform(), 5);
    Step();
    Canvas* own = relative->GetComponent<Canvas>();
    ASSERT_TRUE(own);
    EXPECT_EQ(relative->parentCanvas(), root);
    EXPECT_TRUE(own->overrideSorting);
    EXPECT_EQ(own->sortingOrder, 15);
    EXPECT_EQ(own->renderSortingOrder(), 15);
    EXPECT_EQ(own->sortingLayerName(), "Popups");
    EXPECT_EQ(own->additionalShaderChannels, AdditionalCanvasShaderChannels::TexCoord1);

    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const struct { int parent, own; } steps[] = {{20, 25}, {15, 20}, {15, 20}, {kMax - 2, kMax}, {-3, 2}};
    for (const auto& s : steps) {
        root->sortingOrder = s.parent;
        Step();
        EXPECT_EQ(own->sortingOrder, s.own) << s.parent;
    }

    // A new offset waits for the parent's next change or a refresh; layer and channels only for a refresh.
    relative->offset = -1;
    root->sortingLayerID = 0;
    root->additionalShaderChannels = AdditionalCanvasShaderChannels::Tangent;
    Step();
    EXPECT_EQ(own->sortingOrder, 2);
    root->sortingOrder = 0;
    Step();
    EXPECT_EQ(own->sortingOrder, -1);  // one step below its parent
    EXPECT_EQ(own->sortingLayerName(), "Popups");
    relative->RefreshCanvas();
    EXPECT_EQ(own->sortingLayerName(), "Default");
    EXPECT_EQ(own->additionalShaderChannels, AdditionalCanvasShaderChannels::Tangent);
    root->sortingOrder = kMin;
    Step();
    EXPECT_EQ(own->sortingOrder, kMin);  // held at the lowest order, not wrapped to the highest

    // The parent canvas goes: nothing left to follow.
    DestroyImmediate(root);
    Step();
    EXPECT_EQ(own->sortingOrder, kMin);
}

TEST_F(RelativeCanvasTest, ARaycasterIsAddedOnlyWhenAskedAndMissing) {
    auto* withOne = Relative(canvas, 1, true);
    withOne->gameObject()->AddComponent<GraphicRaycaster>();
    auto* without = Relative(canvas, 1, true);
    auto* notAsked = Relative(canvas, 1, false);
    Step();
    EXPECT_EQ(withOne->gameObject()->GetComponents<GraphicRaycaster>().size(), 1u);
    EXPECT_EQ(without->gameObject()->GetComponents<GraphicRaycaster>().size(), 1u);
    EXPECT_EQ(notAsked->gameObject()->GetComponents<GraphicRaycaster>().size(), 0u);
    withOne->RefreshCanvas();
    EXPECT_EQ(withOne->gameObject()->GetComponents<GraphicRaycaster>().size(), 1u);
    EXPECT_EQ(without->gameObject()->GetComponents<Canvas>().size(), 1u);  // its canvas is reused
}

TEST_F(RelativeCanvasTest, WithoutACanvasAboveNothingChanges) {
    auto* loose = GameObject::Create<RectTransform>("Loose");
    auto* relative = Relative(loose->transform(), 3, true);
    auto* rootOnly = GameObject::Create<RectTransform>("Root")->AddComponent<RelativeUICanvas>();
    Step();
    relative->RefreshCanvas();
    rootOnly->RefreshCanvas();
    EXPECT_FALSE(relative->GetComponent<Canvas>());
    EXPECT_FALSE(relative->GetComponent<GraphicRaycaster>());
    EXPECT_FALSE(rootOnly->GetComponent<Canvas>());
    EXPECT_FALSE(relative->parentCanvas());
}

// A panel drawn after the element covers it, unless the element's own canvas sorts above the parent's.
TEST_F(RelativeCanvasTest, TheOffsetDecidesWhatATapHitsAgainstTheParentsElements) {
    for (int offset : {1, -1, 0}) {
        auto* relative = Relative(canvas, offset, true);
        MakeImage("Effect", relative->transform(), {200, 200});
        MakeImage("Panel", canvas, {400, 400});  // a later sibling: above the effect in the parent's order
        Step();
        PointerEventData data;
        data.position = {540, 960};
        std::vector<RaycastResult> results;
        eventSystem->RaycastAll(data, results);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0].gameObject->name(), offset > 0 ? "Effect" : "Panel") << offset;
        DestroyImmediate(relative->gameObject());
        DestroyImmediate(GameObject::Find("Canvas/Panel"));
    }
}
