// Input service release.
#include "framework/core/input_manager.h"

#include "framework/core/permission_mgr.h"

namespace GameFramework {

// Neither service holds state yet: nothing in the system registers input listeners or permission requests.
void InputManager::Shutdown() {}
void PermissionMgr::Shutdown() {}

}  // namespace GameFramework
