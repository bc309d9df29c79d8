// Game objects: components, activation and lookups.
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Engine {

namespace {
// Requirements nest at most this deep, so two types that require each other cannot recurse without end.
constexpr int kMaxRequirementDepth = 8;
}  // namespace

// The raw pointer is set before Attach because activeInHierarchy, which Attach asks, reads it;
// components_ holds the owning reference. The parent comes last, so the transform's own Awake and
// OnEnable run while the object is still a root.
void GameObject::Initialise(std::shared_ptr<Transform> transform, std::string name, Transform* parent) {
    SetName(std::move(name));
    transform_ = transform.get();
    Attach(std::move(transform));
    if (parent) transform_->SetParent(parent, false);
}

// Recurses up the parents: one switched-off or destroyed ancestor makes the whole branch below it
// inactive, whatever the flags there say.
bool GameObject::activeInHierarchy() const {
    if (IsDestroyed() || !activeSelf_) return false;
    const Transform* p = transform_ ? transform_->parent() : nullptr;
    return !p || p->gameObject()->activeInHierarchy();
}

// Required components are attached first, so on an active object they are awake before this one's
// Awake looks for them. Two types that require each other never find the other present, since each
// joins the list only after its requirements; that chain runs from depth 0 to 8 and ends there.
void GameObject::Attach(std::shared_ptr<Component> component, int requirementDepth) {
    std::vector<Component::RequiredComponent> required;
    component->RequiredComponents(required);
    for (const auto& requirement : required) {
        if (requirement.present(*this)) continue;
        if (requirementDepth >= kMaxRequirementDepth) {
            Debug::LogError("GameObject: the components required by " + component->TypeName() + " on '" +
                            name() + "' require each other without end; not all were added");
            break;
        }
        Attach(requirement.make(), requirementDepth + 1);
    }
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    World::Current().ComponentAdded(c);
    // On an inactive object the component is only listed: awoken_ stays false and neither hook
    // runs here.
    if (!activeInHierarchy()) return;
    c->awoken_ = true;
    World::Guard(c, "Awake", [c] { c->Awake(); });
    // Awake may have disabled or destroyed the component, switched the object off or already led
    // to OnEnable, so everything is read afresh.
    if (c->enabled_ && !c->onEnableCalled_ && !c->IsDestroyed() && activeInHierarchy()) {
        c->onEnableCalled_ = true;
        World::Guard(c, "OnEnable", [c] { c->OnEnable(); });
    }
}

namespace {
void ApplyActivation(GameObject* go, bool active) {
    auto components = go->components();  // hooks may add or remove components
    for (auto& c : components) {
        if (c->IsDestroyed()) continue;
        if (active) {
            if (!go->activeInHierarchy()) return;  // a hook switched it off again
            Component::ActivationAccess::Activate(*c);
        } else {
            Component::ActivationAccess::Deactivate(*c);
        }
    }
    for (int i = 0; i < go->transform()->childCount(); ++i) {
        GameObject* child = go->transform()->GetChild(i)->gameObject();
        // A child whose own flag is off was inactive before and stays so, hence its branch gets no
        // hooks.
        if (child->activeSelf()) ApplyActivation(child, active);
    }
}
}  // namespace

// wasActive must be read before the change. Switching off a child of an inactive parent gives
// false both times, so no hook runs.
void GameObject::PropagateActive(bool wasActive) {
    const bool now = activeInHierarchy();
    if (now != wasActive) ApplyActivation(this, now);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    PropagateActive(wasActive);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    auto* world = World::TryCurrent();
    if (!world || nameOrPath.empty()) return nullptr;
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        // "UI/Panel/Title" tries "Panel/Title" under each active root named "UI" until one has it;
        // the object found is not itself checked for being active.
        for (auto* root : world->RootObjects())
            if (root->name() == rootName && root->activeInHierarchy())
                if (auto* t = root->transform()->Find(nameOrPath.substr(slash + 1))) return t->gameObject();
        return nullptr;
    }
    for (auto* go : world->AllObjects())
        if (go->name() == nameOrPath && go->activeInHierarchy()) return go;
    return nullptr;
}

bool GameObject::SendMessage(const std::string& method, const std::string& argument) {
    bool received = false;
    // Iterates over a copy, so a receiver may add components to this object during the loop.
    auto components = components_;
    for (auto& c : components)
        if (!c->IsDestroyed() && c->ReceiveMessage(method, argument)) received = true;
    return received;
}

void DontDestroyOnLoad(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (!go) return;
    go->transform()->root()->gameObject()->keepAcrossLoads_ = true;
}

}  // namespace Engine
