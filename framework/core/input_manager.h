// The framework's input service; the registry releases it at shutdown.
#pragma once

namespace GameFramework {

class InputManager {
public:
    // Releases the service's state (its listeners); safe to call at any time.
    static void Shutdown();
};

}  // namespace GameFramework
