// Owns every game object of the running player: creation order, deferred destruction, routines, scene roots.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace Engine {

class Component;
class GameObject;
class Object;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the live player; throws when there is none.
    static World& Current();
    static World* TryCurrent();

    void Add(std::shared_ptr<GameObject> object);
    void ComponentAdded(Component* component);
    void MarkDestroy(Object* object);
    void DestroyNow(Object* object);

    std::vector<GameObject*> RootObjects() const;
    std::vector<GameObject*> AllObjects() const;
    // Destroys every root not kept across loads (single-mode scene load).
    void DestroySceneObjects();
    void DestroyEverything();

    // Frame steps, in the order the player calls them.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ResumeRoutines();
    void ResumeEndOfFrameRoutines();
    void FlushDestroyed();
    void ForEachActiveComponent(const std::function<void(Component&)>& fn);

    // Routines.
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopRoutinesOf(const Component* owner);
    RoutineState* RunningRoutine() const { return running_; }
    size_t RoutineCount() const { return routines_.size(); }

    // Runs a hook; an exception is logged at error level with the component's name and the frame goes on.
    static void Guard(Component* component, const char* hook, const std::function<void()>& call);

private:
    // One per-frame hook of every started, active and enabled component, in creation order.
    void RunStartedHook(const char* hook, void (Component::*call)());
    void Resume(const RoutineHandle& routine);
    bool Ready(const RoutineState& routine, bool endOfFrame) const;
    void DestroyTree(GameObject* object);
    void Compact();

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; null where destroyed until compaction
    std::vector<Object*> pendingDestroy_;
    std::vector<RoutineHandle> routines_;
    RoutineState* running_ = nullptr;
    bool needsCompaction_ = false;
};

}  // namespace Engine
