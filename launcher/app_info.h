// The app's start-up hook before the first scene: the SDK bridge, the framework's host object and the two
// process-wide settings that the launcher scene and the patch system take for granted.
#pragma once
#include "framework/settings/e_release_platform.h"

namespace HotGameStart {

class APPInfo {
public:
    static constexpr GameFramework::EReleasePlatform releasePlatform() {
        return GameFramework::EReleasePlatform::RPGoogle;
    }

    // Runs once per process before the first scene loads (registered with the engine's start-up hooks);
    // nothing in the system calls it.
    static void InitializeApp();
};

}  // namespace HotGameStart
