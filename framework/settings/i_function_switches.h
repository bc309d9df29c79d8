// The device host's function switches as the global flags read them: the SDK bridge's manager answers while
// it lives and is not shut down; without it every switch reads off, as with the SDK ignored.
#pragma once

#include "engine/core/upcall.h"

namespace GameFramework {

class IFunctionSwitches {
public:
    // The switch numbers the settings use (the bridge's SDKOpenFunction values).
    static constexpr int kAdsVideo = 5;

    virtual ~IFunctionSwitches() = default;
    // The switch given by its number: the cached state unless refresh is set or nothing is cached.
    virtual bool IsOpen(int function, bool refresh) = 0;

    struct Neutral;
};

struct IFunctionSwitches::Neutral final : IFunctionSwitches {
    bool IsOpen(int, bool) override { return false; }
};

}  // namespace GameFramework
