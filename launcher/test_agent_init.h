// The app's start-up hook after the first scene: creates the UI-automation test agent in a test run that
// the host SDK announces.
#pragma once

namespace HotGameStart {

class TestAgentInit {
public:
    // Runs once per process after the first scene has loaded (registered with the engine's start-up hooks);
    // nothing in the system calls it.
    static void InitializeTestAgent();
};

}  // namespace HotGameStart
