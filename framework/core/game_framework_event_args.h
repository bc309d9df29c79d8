// Base of the framework's event arguments, reusable after Clear.
#pragma once

namespace GameFramework {

class GameFrameworkEventArgs {
public:
    virtual ~GameFrameworkEventArgs() = default;
    // Resets the arguments for reuse.
    virtual void Clear() = 0;
};

}  // namespace GameFramework
