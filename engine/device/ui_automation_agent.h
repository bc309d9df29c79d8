// Stand-in for the UI-automation test agent package: a component that records that it was created, keeps
// its object across scene loads and lets only one agent live per process.
#pragma once
#include "engine/core/component.h"

namespace Engine {

class UIAutomationAgent : public Component {
public:
    // The class name, which is also the name of the object the start-up hook creates for it.
    static constexpr const char* kClassName = "UIAutomationAgent";

    // An agent has been created in this process (since the statics were last reset).
    static bool IsCreated();
    // How many agents were created; those that found one already running are not counted.
    static int CreatedCount();

    // The first agent sets the created flag and keeps its object across scene loads; a later one writes a
    // warning and removes its own object.
    void Awake() override;

    // Makes the type creatable from data (a scene may carry an agent); the player calls it.
    static void RegisterType();
};

}  // namespace Engine
