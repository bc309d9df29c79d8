// Input service release.
#include "framework/input_manager.h"

#include "framework/permission_mgr.h"

namespace GameFramework {

// Neither service holds state yet: nothing in the system registers input listeners or permission requests.
void InputManager::Shutdown() {}
void PermissionMgr::Shutdown() {}

}  // namespace GameFramework
