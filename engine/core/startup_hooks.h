// Functions the player runs by itself around the loading of the app's first scene: the app's code marks them
// with a registration constant and nothing else calls them.
#pragma once
#include <string>
#include <vector>

namespace Engine {

enum class StartupHookTime {
    // Before the first scene is built: nothing of the scene exists yet.
    BeforeSceneLoad,
    // Right after the first scene is built (its objects have had Awake), before any Start.
    AfterSceneLoad,
};
const char* StartupHookTimeName(StartupHookTime when);

class StartupHooks {
public:
    using Hook = void (*)();

    // Registers hook to run at that moment of every player that boots a first scene, in registration order;
    // the same hook for the same moment again changes nothing. Returns true, so it can initialise a
    // namespace-scope constant. Hooks registered during static initialisation survive Statics resets; those
    // registered later (a test) are dropped by the next reset.
    static bool Register(StartupHookTime when, Hook hook, std::string name);

    // Runs every hook of that moment once; an exception from one is logged at error level with its name and
    // the next one runs. The player calls it.
    static void Run(StartupHookTime when);

    // The registered hooks' names, in the order they run.
    static std::vector<std::string> Names(StartupHookTime when);
};

}  // namespace Engine
