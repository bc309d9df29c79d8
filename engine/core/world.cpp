// The world: object ownership, frame steps over components, deferred destruction and routine scheduling.
#include "engine/core/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/async_operation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {
namespace {
// Runs the life of game objects, components and routines for the one world that may exist at a
// time. Objects are owned in objects_, while components_ lists their components in creation order
// as raw pointers. Destruction marks objects and nulls component entries; Compact removes both
// later, so passes that walk by index stay valid while hooks create or destroy things. Destroy
// queues until FlushDestroyed, whereas DestroyImmediate acts at once. Routines run their first
// segment on starting, then wait in routines_ until a resume pass finds their wait fulfilled.
World* g_current = nullptr;
}

Object::Object() {
    static std::uint64_t next = 1;
    id_ = next++;
}

World::World() {
    // Throwing before the assignment leaves the living world registered; the destructor does not
    // run for a world whose constructor threw.
    if (g_current) throw std::logic_error("only one world may live at a time");
    g_current = this;
}

// Components' hooks run guarded; anything else that throws while tearing down (out of memory) is logged and
// the rest goes with the members, so the world always ends and the next one may be made.
World::~World() {
    try {
        DestroyEverything();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("World: tearing down failed: ") + e.what());
    } catch (...) {
        Debug::LogError("World: tearing down failed");
    }
    // Cleared only after the teardown, so OnDisable and OnDestroy hooks can still reach the world
    // through Current().
    g_current = nullptr;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no world: create an Engine::Player first");
    return *g_current;
}
World* World::TryCurrent() { return g_current; }

void RegisterGameObject(std::shared_ptr<GameObject> object) { World::Current().Add(std::move(object)); }

void World::Add(std::shared_ptr<GameObject> object) { objects_.push_back(std::move(object)); }

void World::ComponentAdded(Component* component) { components_.push_back(component); }

void World::Guard(Component* component, const char* hook, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        const std::string who =
            component ? component->TypeName() + " on \"" + component->name() + "\"" : "host";
        Debug::LogError(std::string("Exception in ") + hook + " of " + who + ": " + e.what());
    } catch (...) {
        const std::string who =
            component ? component->TypeName() + " on \"" + component->name() + "\"" : "host";
        Debug::LogError(std::string("Exception in ") + hook + " of " + who);
    }
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    // Destroyed objects stay in objects_ until Compact, so they are filtered out here.
    for (auto& o : objects_)
        if (!o->IsDestroyed() && o->transform() && !o->transform()->parent()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->IsDestroyed()) out.push_back(o.get());
    return out;
}

void World::MarkDestroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    // Destroying the same object twice in a frame queues it once.
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), object) == pendingDestroy_.end())
        pendingDestroy_.push_back(object);
}

void World::DestroyNow(Object* object) {
    if (!object || object->IsDestroyed()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // DestroyTree unlinks only the children it descends into, so the top object must leave its
        // own parent's list here.
        if (go->transform()) go->transform()->DetachFromParent();
        DestroyTree(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c) && c->gameObject()) {
            // A transform goes only with its object.
            DestroyNow(c->gameObject());
            return;
        }
        // Erasing the component from its object's list may drop the last other reference, and c is
        // still used after that.
        auto keep = c->shared_from_this();
        // The flag is cleared before the hook, so a nested destroy from inside OnDisable does not
        // call it again.
        if (c->onEnableCalled_) {
            c->onEnableCalled_ = false;
            Guard(c, "OnDisable", [c] { c->OnDisable(); });
        }
        StopRoutinesOf(c);
        if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
        c->destroyed_ = true;
        auto& list = c->gameObject()->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                   list.end());
        // The entry is nulled and not erased, because a frame pass may be walking components_ by
        // index right now.
        std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
        needsCompaction_ = true;
    }
}

void World::DestroyTree(GameObject* go) {
    auto keep = std::static_pointer_cast<GameObject>(go->shared_from_this());
    go->destroyed_ = true;  // set first so lookups during the hooks no longer find it
    // Children first, so a parent's OnDestroy still sees a consistent (empty) subtree.
    while (go->transform_ && go->transform_->childCount() > 0) {
        // The child is unlinked on both sides before the recursion, so the loop shrinks the list
        // on each turn. The last sibling goes first.
        Transform* child = go->transform_->children_.back();
        child->parent_ = nullptr;
        go->transform_->children_.pop_back();
        DestroyTree(child->gameObject());
    }
    // Hooks may add or remove components, so the loops walk a copy, which also keeps each
    // component alive until the end.
    auto components = go->components_;
    for (auto& c : components) {
        if (c->onEnableCalled_) {
            c->onEnableCalled_ = false;
            Guard(c.get(), "OnDisable", [&c] { c->OnDisable(); });
        }
        StopRoutinesOf(c.get());
    }
    // A second loop, so every OnDisable on this object has run before the first OnDestroy.
    for (auto& c : components) {
        if (c->awoken_) Guard(c.get(), "OnDestroy", [&c] { c->OnDestroy(); });
        c->destroyed_ = true;
        std::replace(components_.begin(), components_.end(), c.get(), static_cast<Component*>(nullptr));
    }
    needsCompaction_ = true;
}

void World::DestroySceneObjects() {
    // The root list is a snapshot. Hooks may destroy a later root before its turn; DestroyNow then
    // returns at once, and the pointer holds because objects_ is compacted after the loop.
    for (auto* root : RootObjects())
        if (!root->keptAcrossLoads()) DestroyNow(root);
    Compact();
}

void World::DestroyEverything() {
    pendingDestroy_.clear();
    for (auto* root : RootObjects()) DestroyNow(root);
    Compact();
    // A coroutine frame cannot be destroyed while it executes, so a running one is left out.
    for (auto& r : routines_)
        if (r->handle && !r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    routines_.clear();
}

void World::RunStarts() {
    // Components added by a Start are started in the same pass.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again next frame. Components
        // that are inactive now stay unstarted and are picked up by a later pass.
        c->started_ = true;
        Guard(c, "Start", [c] { c->Start(); });
    }
}

void World::RunUpdates() { RunStartedHook("Update", &Component::Update); }

void World::RunLateUpdates() { RunStartedHook("LateUpdate", &Component::LateUpdate); }

void World::RunStartedHook(const char* hook, void (Component::*call)()) {
    // Components added during the pass wait for the next frame.
    const size_t count = components_.size();
    // The second bound covers a list that gets shorter during the pass.
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        Guard(c, hook, [c, call] { (c->*call)(); });
    }
}

void World::ForEachActiveComponent(const std::function<void(Component&)>& fn) {
    const size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        // Only the object's active state counts here, so disabled components on active objects are
        // visited too.
        if (c && c->gameObject() && c->gameObject()->activeInHierarchy()) fn(*c);
    }
}

void World::FlushDestroyed() {
    // Destruction may mark more objects; those go in the same flush.
    while (!pendingDestroy_.empty()) {
        // The queue is emptied before any hook runs, so objects marked by hooks collect in a new
        // batch for the next turn of the loop.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Destroying one object may take another of the batch with it, such as a parent and its
        // child. The references keep that one's memory valid until DestroyNow sees it is already
        // destroyed.
        std::vector<std::shared_ptr<Object>> keep;
        for (auto* o : batch)
            if (!o->IsDestroyed()) keep.push_back(o->shared_from_this());
        for (auto& o : keep) DestroyNow(o.get());
    }
    Compact();
}

void World::Compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->IsDestroyed(); }),
                   objects_.end());
}

// ---- routines ----

namespace detail {
long long CurrentFrame() { return Time::frameCount(); }
double CurrentTime() { return Time::time(); }
double CurrentRealtime() { return Time::realtimeSinceStartup(); }
RoutineState* CurrentRoutine() {
    auto* w = World::TryCurrent();
    return w ? w->RunningRoutine() : nullptr;
}
RoutineHandle StartChild(RoutineState* parent, Routine child) {
    auto* w = World::TryCurrent();
    // A null result makes ChildAwaiter treat the child as finished, so the awaiting code goes on
    // without suspending.
    if (!w || !parent) return nullptr;
    return w->StartRoutine(parent->owner.Get(), std::move(child));
}
}  // namespace detail

bool OperationAwaiter::await_ready() const { return !operation || operation->isDone(); }
void OperationAwaiter::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    // Starts from a blank wait so that no field of an earlier one remains.
    w = RoutineWait{};
    w.kind = RoutineWait::Kind::Operation;
    w.frame = detail::CurrentFrame();
    w.operation = std::move(operation);
}

bool Routine::ChildAwaiter::await_ready() {
    // Starting the child runs its first segment right here. If it ends without waiting, the parent
    // continues in the same segment and never suspends.
    state = detail::StartChild(detail::CurrentRoutine(), std::move(child));
    return !state || state->done;
}
void Routine::ChildAwaiter::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w = RoutineWait{};
    w.kind = RoutineWait::Kind::Child;
    w.frame = detail::CurrentFrame();
    w.child = state;
}

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!routine) return nullptr;
    if (!owner || owner->IsDestroyed() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (owner ? owner->name() : std::string("null")) + "' is inactive!");
        return nullptr;
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = owner;
    // Copied because the routine may destroy its owner, and an exception after that still has to
    // be logged with a name.
    state->ownerName = owner->TypeName();
    // Listed before its first segment runs, so that StopRoutinesOf called from within that segment
    // finds it.
    routines_.push_back(state);
    // Runs up to the first wait before returning, so the caller may get a handle that is already
    // done.
    Resume(state);
    return state;
}

void World::Resume(const RoutineHandle& r) {
    if (r->done || !r->handle) return;
    auto keep = r;
    // Resumes nest when a routine starts another; the outer one becomes the running routine again
    // afterwards.
    RoutineState* outer = running_;
    running_ = r.get();
    r->running = true;
    // A segment that suspends without setting a wait is left with kind None and is ready at the
    // next regular pass.
    r->handle.promise().wait = RoutineWait{};
    r->handle.resume();
    r->running = false;
    running_ = outer;
    auto& promise = r->handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Debug::LogError("Exception in routine of " + r->ownerName + ": " + e.what());
        } catch (...) {
            Debug::LogError("Exception in routine of " + r->ownerName);
        }
        r->stopRequested = true;
    }
    // A stop requested from inside the segment takes effect here, once the frame is suspended. A
    // failed routine also ends as done, so a parent waiting on it continues.
    if (r->handle.done() || r->stopRequested) {
        r->done = true;
        r->handle.destroy();
        r->handle = {};
    }
}

bool World::Ready(const RoutineState& r, bool endOfFrame) const {
    const auto& w = r.handle.promise().wait;
    using K = RoutineWait::Kind;
    // The two passes never overlap: this one takes only EndOfFrame waits, and the switch below
    // refuses them.
    if (endOfFrame) return w.kind == K::EndOfFrame;
    switch (w.kind) {
        case K::None: return true;
        case K::NextFrame: return Time::frameCount() > w.frame;
        // The frame test makes even a zero-second wait last until a later frame. Suspended in
        // frame 10 with until 2.5, a routine stays waiting in frame 11 at time 2.4 and resumes in
        // frame 12 at 2.6.
        case K::Seconds: return Time::frameCount() > w.frame && Time::time() >= w.until;
        case K::SecondsRealtime:
            return Time::frameCount() > w.frame && Time::realtimeSinceStartup() >= w.until;
        case K::EndOfFrame: return false;
        case K::Until: return Time::frameCount() > w.frame && w.condition && w.condition();
        // Operations and children have no frame test, so they can resume in the frame in which
        // they suspended.
        case K::Operation: return !w.operation || w.operation->isDone();
        case K::Child: return !w.child || w.child->done;
    }
    return true;
}

void World::ResumeRoutines() {
    // Routines started during this pass have already run their first segment, so they are not
    // looked at until the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        // A copy of the handle, because resuming may start routines and reallocate routines_.
        auto r = routines_[i];
        if (r->done) continue;
        Component* owner = r->owner.Get();
        // An inactive object ends its routines for good; a component that is merely disabled keeps
        // them.
        if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
            StopRoutine(r);
            continue;
        }
        bool ready = false;
        // The wait condition is caller code. If it throws, ready stays false and the condition is
        // tried again at the next pass.
        Guard(owner, "routine wait", [&] { ready = Ready(*r, false); });
        if (ready) Resume(r);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->done; }),
                    routines_.end());
}

void World::ResumeEndOfFrameRoutines() {
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        auto r = routines_[i];
        // The done test must come first, since a finished routine has no frame left for Ready to
        // read. No Guard is needed, as this mode calls no condition.
        if (!r->done && Ready(*r, true)) Resume(r);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->done; }),
                    routines_.end());
}

void World::StopRoutine(const RoutineHandle& r) {
    if (!r || r->done) return;
    if (r->running) {
        r->stopRequested = true;  // ends when its current segment returns
        return;
    }
    // Set before the frame is destroyed, so a destructor of one of its locals that stops the same
    // routine returns early.
    r->done = true;
    if (r->handle) {
        r->handle.destroy();
        r->handle = {};
    }
}

void World::StopRoutinesOf(const Component* owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto r = routines_[i];
        // Stopping leaves the entry in routines_ until the next resume pass erases it, so
        // RoutineCount may still include it.
        if (r->owner.Identity() == owner) StopRoutine(r);
    }
}

void Destroy(Object* object) {
    if (auto* w = World::TryCurrent()) w->MarkDestroy(object);
}
void DestroyImmediate(Object* object) {
    if (auto* w = World::TryCurrent()) w->DestroyNow(object);
}

}  // namespace Engine
