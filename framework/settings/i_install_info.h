// What the global flags ask of the device about this install: the SDK bridge's tool component answers while
// it lives; without it the answers are those of an ignored SDK on a release build (day 0, not a debug build).
#pragma once

#include "engine/core/upcall.h"

namespace GameFramework {

class IInstallInfo {
public:
    virtual ~IInstallInfo() = default;
    // Days since the app was first launched on this device.
    virtual int DaysSinceFirstLaunch() = 0;
    // The build is a debug (test) build.
    virtual bool IsDebugBuild() = 0;

    struct Neutral;
};

struct IInstallInfo::Neutral final : IInstallInfo {
    int DaysSinceFirstLaunch() override { return 0; }
    bool IsDebugBuild() override { return false; }
};

}  // namespace GameFramework
