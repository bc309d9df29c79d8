// Short forms of the SDK bridge's switch and binding operations for the scene components.
#pragma once
#include <any>
#include <vector>

#include "engine/ui/button.h"
#include "framework/sdk/sdk_open_function.h"

namespace GameFramework {

class SDKExtension {
public:
    // VaroSDKManager::Instance()->GetSDKOpenFunctionState(function, refresh).
    static bool IsOpen(VaroSDK::SDKOpenFunction function, bool refresh = false);
    static void BindFunctionBtn(VaroSDK::SDKOpenFunction function,
                                const std::vector<Engine::Button*>& buttons);
    static void BindFunctionBtn(VaroSDK::SDKOpenFunction function, Engine::Button* button,
                                const std::vector<std::any>& args = {});
};

}  // namespace GameFramework
