// The transform hierarchy.
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace Engine {

// Maintains a tree of transforms in which parent_ and the parent's children_ list must always
// agree. World position and scale are not stored but worked out by walking up the parents, so a
// change high up shows below at once.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->OnSiblingOrderChanged();
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Refusing a parent from its own subtree keeps the tree free of cycles, which would make the
    // upward walks endless. A null parent makes this a root.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    const bool wasActive = gameObject()->activeInHierarchy();
    // Read before detaching, because the result depends on the old parents.
    const Vector3 world = position();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) SetPosition(world);
    OnParentChanged();
    gameObject()->PropagateActive(wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes the first child that matches each part and never goes back: if two children are named "a"
// and only the second holds "b", "a/b" gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* child : current->children_)
            if (child->gameObject()->name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this transform and gives null.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so in A, B, C moving A to 2 or beyond gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    parent_->OnSiblingOrderChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

// A parent at x 10 with scale 2 puts a local x of 3 at 16.
Vector3 Transform::position() const {
    if (!parent_) return localPosition;
    const Vector3 ps = parent_->lossyScale();
    const Vector3 pp = parent_->position();
    return {pp.x + localPosition.x * ps.x, pp.y + localPosition.y * ps.y, pp.z + localPosition.z * ps.z};
}

void Transform::SetPosition(Vector3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    const Vector3 ps = parent_->lossyScale();
    const Vector3 pp = parent_->position();
    // Undoes position(): (16 - 10) / 2 gives 3. A zero parent scale has no inverse, so that axis
    // becomes 0.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    localPosition = {div(world.x - pp.x, ps.x), div(world.y - pp.y, ps.y), div(world.z - pp.z, ps.z)};
}

}  // namespace Engine
