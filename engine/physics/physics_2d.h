// 2D colliders with point tests: a polygon collider of one or more paths.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Collider2D : public Component {
public:
    Vector2 offset{};  // local, added to the shape's points
    // Whether a world point lies inside the shape (the transform's position and scale apply, rotation does
    // not).
    virtual bool OverlapPoint(Vector2 point) const = 0;
};

// Paths of local points; a point inside an odd number of paths is inside (so inner paths cut holes). Paths
// with fewer than three points or all on one line contain nothing. A new collider has no path.
class PolygonCollider2D : public Collider2D {
public:
    int pathCount() const { return static_cast<int>(paths_.size()); }
    std::vector<Vector2> GetPath(int index) const;
    // Setting a path beyond the count adds empty paths up to it.
    void SetPath(int index, std::vector<Vector2> points);
    void SetPathCount(int count);
    // The first path.
    std::vector<Vector2> points() const { return GetPath(0); }
    void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }

    bool OverlapPoint(Vector2 point) const override;

private:
    std::vector<std::vector<Vector2>> paths_;
};

}  // namespace Engine
