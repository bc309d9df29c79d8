// Position in the hierarchy: parent, ordered children and a local translation and scale.
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    // Reparents; the object's active-in-hierarchy state follows the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child by name or by "a/b/c" path below this transform.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;

    Vector3 localPosition{};
    Vector3 localScale{1, 1, 1};
    Vector3 localEulerAngles{};
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;

protected:
    virtual void OnParentChanged() {}
    virtual void OnSiblingOrderChanged() {}

private:
    friend class GameObject;
    friend class World;
    void DetachFromParent();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Engine
