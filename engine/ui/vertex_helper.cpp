// Vertex helper operations.
#include "engine/ui/vertex_helper.h"

#include <numeric>
#include <string>

#include "engine/core/log.h"

namespace Engine {

// Edits UI geometry as a vertex list plus a list of indices, three per triangle. Content is either
// added piece by piece or replaced whole by the stream calls, and FillMesh copies it out while the
// helper keeps its own. The flat streams expand the indices, so a shared vertex is repeated and a
// vertex used by no triangle is left out.
std::vector<UIVertex> UIMesh::TriangleStream() const {
    std::vector<UIVertex> out;
    out.reserve(indices.size());
    for (int i : indices) out.push_back(vertices[static_cast<size_t>(i)]);
    return out;
}

VertexHelper::VertexHelper(const UIMesh& mesh) : vertices_(mesh.vertices), indices_(mesh.indices) {}

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

// On a bad index, vertex keeps what the caller had in it.
void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    if (i < 0 || i >= currentVertCount()) {
        Debug::LogError("VertexHelper: vertex index " + std::to_string(i) + " out of range");
        return;
    }
    vertex = vertices_[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    if (i < 0 || i >= currentVertCount()) {
        Debug::LogError("VertexHelper: vertex index " + std::to_string(i) + " out of range");
        return;
    }
    vertices_[static_cast<size_t>(i)] = vertex;
}

// The normal, tangent and other uv sets keep UIVertex's defaults.
void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    vertices_.push_back(v);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0, Vector4 uv1, Vector3 normal,
                           Vector4 tangent) {
    AddVert(position, color, uv0, uv1, {}, {}, normal, tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0, Vector4 uv1, Vector4 uv2,
                           Vector4 uv3, Vector3 normal, Vector4 tangent) {
    // The values follow UIVertex's declaration order; tangent and the uvs share a type, so a
    // reordering there would compile and mix them up.
    vertices_.push_back({position, normal, tangent, color, uv0, uv1, uv2, uv3});
}

void VertexHelper::AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }

void VertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
    const int n = currentVertCount();
    // All three indices are checked before any is stored, so a triangle is never added in part.
    for (int i : {idx0, idx1, idx2})
        if (i < 0 || i >= n) {
            Debug::LogError("VertexHelper: triangle index " + std::to_string(i) + " is not a vertex");
            return;
        }
    indices_.insert(indices_.end(), {idx0, idx1, idx2});
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& verts) {
    // Taken before the vertices go in: with 4 vertices present, the triangles are (4, 5, 6) and
    // (6, 7, 4).
    const int start = currentVertCount();
    for (auto& v : verts) vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
    Clear();
    vertices_ = verts;
    // Writing i + 2 on the left avoids unsigned wrap-around on an empty list; with 7 indices the
    // last one is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& verts) {
    Clear();
    // 8 vertices give 6, with indices 0 to 5.
    const size_t whole = verts.size() - verts.size() % 3;
    vertices_.assign(verts.begin(), verts.begin() + static_cast<std::ptrdiff_t>(whole));
    indices_.resize(whole);
    std::iota(indices_.begin(), indices_.end(), 0);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(vertices_[static_cast<size_t>(i)]);
}

void VertexHelper::FillMesh(UIMesh& mesh) const {
    mesh.vertices = vertices_;
    mesh.indices = indices_;
}

}  // namespace Engine
