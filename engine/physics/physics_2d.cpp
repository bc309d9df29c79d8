// Polygon point tests.
#include "engine/physics/physics_2d.h"

#include <cmath>

#include "engine/core/transform.h"

namespace Engine {

std::vector<Vector2> PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return {};
    return paths_[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
    if (index < 0) return;
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    paths_[static_cast<size_t>(index)] = std::move(points);
}

void PolygonCollider2D::SetPathCount(int count) { paths_.resize(static_cast<size_t>(count < 0 ? 0 : count)); }

bool PolygonCollider2D::OverlapPoint(Vector2 point) const {
    const Vector3 origin = transform()->position();
    const Vector3 scale = transform()->lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    const Vector2 p{(point.x - origin.x) / scale.x - offset.x, (point.y - origin.y) / scale.y - offset.y};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    bool inside = false;
    for (const auto& path : paths_) {
        const size_t n = path.size();
        if (n < 3) continue;
        double area = 0;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            area += static_cast<double>(path[j].x) * path[i].y - static_cast<double>(path[i].x) * path[j].y;
        if (std::abs(area) < 1e-12) continue;  // every point on one line: no inside
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vector2 a = path[i], b = path[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        if (in) inside = !inside;
    }
    return inside;
}

}  // namespace Engine
