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

namespace {
// Whether the path has no extent across the line from its first point to its farthest one. Its signed area
// would not do: the lobes of a self-crossing path (a bowtie) cancel to zero while each encloses ground.
bool OnOneLine(const std::vector<Vector2>& path) {
    const Vector2 origin = path.front();
    double dx = 0, dy = 0, longest = 0;
    for (const auto& q : path) {
        const double x = static_cast<double>(q.x) - origin.x, y = static_cast<double>(q.y) - origin.y;
        if (x * x + y * y > longest) longest = x * x + y * y, dx = x, dy = y;
    }
    if (longest == 0) return true;
    for (const auto& q : path) {
        const double cross =
            dx * (static_cast<double>(q.y) - origin.y) - dy * (static_cast<double>(q.x) - origin.x);
        if (std::abs(cross) > 1e-6 * longest) return false;  // |cross| / |d|: the distance from the line
    }
    return true;
}
}  // namespace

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
        if (OnOneLine(path)) continue;  // no inside, whatever rounding the crossings below would give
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
