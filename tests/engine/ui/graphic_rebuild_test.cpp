// Graphic rebuilds: dirty marking, one rebuild per frame, mesh modifiers in component order, the vertex
// helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
std::vector<std::string> g_order;

class Quad : public Graphic {
protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        g_order.push_back("populate");
        Graphic::OnPopulateMesh(vh);
    }
};

// Moves every vertex by a fixed x and records that it ran.
class Shift : public BaseMeshEffect {
public:
    explicit Shift(std::string tag, float dx) : tag_(std::move(tag)), dx_(dx) {}
    void ModifyMesh(VertexHelper& vh) override {
        g_order.push_back(tag_);
        if (!IsActive()) return;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.position.x += dx_;
            vh.SetUIVertex(v, i);
        }
    }

private:
    std::string tag_;
    float dx_;
};

// Replaces the mesh with its first triangle, read and written as a stream.
class FirstTriangle : public BaseMeshEffect {
public:
    void ModifyMesh(VertexHelper& vh) override {
        std::vector<UIVertex> stream;
        vh.GetUIVertexStream(stream);
        stream.resize(std::min<size_t>(stream.size(), 4));  // one whole triangle and a stray vertex
        vh.AddUIVertexTriangleStream(stream);
    }
};

// Marks its graphic dirty again while the graphic rebuilds.
class Redirty : public BaseMeshEffect {
public:
    void ModifyMesh(VertexHelper&) override { graphic()->SetVerticesDirty(); }
};
}  // namespace

class GraphicRebuildTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        g_order.clear();
        auto* canvasObject = GameObject::Create<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        object = GameObject::Create<RectTransform>("Quad", canvasObject->transform());
        rt = static_cast<RectTransform*>(object->transform());
        rt->SetSizeDelta({10, 20});
    }
    GameObject* object = nullptr;
    RectTransform* rt = nullptr;
};

TEST_F(GraphicRebuildTest, DirtyGraphicRebuildsOncePerFrameWithModifiersInComponentOrder) {
    object->AddComponent<Shift>("before", 100.f);  // added before the graphic: still runs after populate
    auto* quad = object->AddComponent<Quad>();
    auto* disabled = object->AddComponent<Shift>("disabled", 1000.f);
    disabled->SetEnabled(false);
    object->AddComponent<Shift>("after", 1.f);
    g_order.clear();

    quad->SetColor({1, 0, 0, 1});
    quad->SetVerticesDirty();
    EXPECT_EQ(quad->rebuildCount(), 0);  // nothing happens until the frame's canvas update
    Step();
    EXPECT_EQ(quad->rebuildCount(), 1);
    EXPECT_EQ(g_order, (std::vector<std::string>{"populate", "before", "disabled", "after"}));
    ASSERT_EQ(quad->mesh().vertices.size(), 4u);
    EXPECT_EQ(quad->mesh().indices, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_FLOAT_EQ(quad->mesh().vertices[0].position.x, -5 + 101);  // disabled effect left it alone
    EXPECT_FLOAT_EQ(quad->mesh().vertices[1].position.y, 10);
    EXPECT_EQ(quad->mesh().vertices[0].color, (Color32{255, 0, 0, 255}));

    Step();  // nothing dirty: no rebuild
    EXPECT_EQ(quad->rebuildCount(), 1);
    rt->SetSizeDelta({30, 20});  // a size change dirties the graphic
    Step();
    EXPECT_EQ(quad->rebuildCount(), 2);
    EXPECT_FLOAT_EQ(quad->mesh().vertices[2].position.x, 15 + 101);
}

TEST_F(GraphicRebuildTest, InactiveGraphicWaitsAndDirtyDuringRebuildWaitsForNextFrame) {
    auto* quad = object->AddComponent<Quad>();
    object->SetActive(false);
    Step();
    EXPECT_EQ(quad->rebuildCount(), 0);
    object->SetActive(true);
    Step();
    EXPECT_EQ(quad->rebuildCount(), 1);

    object->AddComponent<Redirty>();  // enabling an effect dirties the graphic
    Step();
    EXPECT_EQ(quad->rebuildCount(), 2);
    Step();
    EXPECT_EQ(quad->rebuildCount(), 3);  // re-marked during its rebuild: rebuilt on the next frame only
}

TEST_F(GraphicRebuildTest, StreamReplacementDropsIncompleteTriangleAndBadIndicesAreRefused) {
    auto* quad = object->AddComponent<Quad>();
    object->AddComponent<FirstTriangle>();
    Step();
    ASSERT_EQ(quad->mesh().vertices.size(), 3u);
    EXPECT_EQ(quad->mesh().indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(quad->mesh().TriangleStream().size(), 3u);

    VertexHelper vh;
    vh.AddVert({0, 0, 0}, {}, {});
    vh.AddTriangle(0, 0, 1);
    EXPECT_EQ(vh.currentIndexCount(), 0);
    UIVertex v;
    vh.PopulateUIVertex(v, 5);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "out of range"));
}

TEST_F(GraphicRebuildTest, GraphicWithoutRectTransformDrawsNothing) {
    auto* plain = GameObject::Create("Plain");
    auto* quad = plain->AddComponent<Quad>();
    Step();
    EXPECT_TRUE(quad->mesh().vertices.empty());
    EXPECT_EQ(quad->canvas(), nullptr);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Exception"));
}
