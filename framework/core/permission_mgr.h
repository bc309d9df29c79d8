// The SDK bridge's permission service; the registry releases it at shutdown.
#pragma once

namespace GameFramework {

class PermissionMgr {
public:
    // Releases the service's state (pending permission requests); safe to call at any time.
    static void Shutdown();
};

}  // namespace GameFramework
