// UI mesh data: the vertex record, a built mesh, and the helper that graphics and mesh modifiers fill and
// edit.
#pragma once
#include <array>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

struct UIVertex {
    Vector3 position{};
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{};
    Vector4 uv0{}, uv1{}, uv2{}, uv3{};
    friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

// What a graphic's last rebuild produced: vertices and a triangle list of indices into them.
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
    // The triangles as a flat vertex list, three vertices per triangle (six per quad).
    std::vector<UIVertex> TriangleStream() const;
};

// Vertices plus triangles. The stream calls (AddUIVertexStream, AddUIVertexTriangleStream) replace the whole
// content, as mesh effects expect after reading the stream with GetUIVertexStream.
class VertexHelper {
public:
    VertexHelper() = default;
    explicit VertexHelper(const UIMesh& mesh);

    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    // Out-of-range indices are logged and change nothing.
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);

    void AddVert(Vector3 position, Color32 color, Vector4 uv0);
    void AddVert(Vector3 position, Color32 color, Vector4 uv0, Vector4 uv1, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector4 uv0, Vector4 uv1, Vector4 uv2, Vector4 uv3,
                 Vector3 normal, Vector4 tangent);
    void AddVert(const UIVertex& vertex);
    // A triangle whose index is not a vertex yet is logged and dropped.
    void AddTriangle(int idx0, int idx1, int idx2);
    // Four vertices in drawing order; two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const std::array<UIVertex, 4>& verts);
    void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
    // Three vertices per triangle; a trailing incomplete triangle is dropped.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts);
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    void FillMesh(UIMesh& mesh) const;
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Engine
