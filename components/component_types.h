// The scene components' types that scenes and prefabs name, with the fields data sets on them.
#pragma once

namespace GameFramework {

// Adds them to the engine's component registry as built-ins (kept across Statics resets); the app and the
// tests call it before anything is made from data. Calling it again does nothing.
void RegisterComponentTypes();

// Reaches the fields that only package JSON sets.
class ComponentTypeRegistration {
public:
    static void Install();
};

}  // namespace GameFramework
