// The short forms, on the bridge manager's single instance.
#include "framework/sdk/sdk_extension.h"

#include "framework/sdk/varo_sdk_manager.h"

namespace GameFramework {

using VaroSDK::VaroSDKManager;

// Uses the manager without a null test, so the manager has to exist by the time a scene component
// asks.
bool SDKExtension::IsOpen(VaroSDK::SDKOpenFunction function, bool refresh) {
    return VaroSDKManager::Instance()->GetSDKOpenFunctionState(function, refresh);
}

// The empty braces mean the buttons are bound with no extra arguments.
void SDKExtension::BindFunctionBtn(VaroSDK::SDKOpenFunction function,
                                   const std::vector<Engine::Button*>& buttons) {
    VaroSDKManager::Instance()->BindFunctionBtn(function, buttons, {});
}

// Wraps the single button in a one-element list, so both forms end in the same manager call.
void SDKExtension::BindFunctionBtn(VaroSDK::SDKOpenFunction function, Engine::Button* button,
                                   const std::vector<std::any>& args) {
    VaroSDKManager::Instance()->BindFunctionBtn(function, {button}, args);
}

}  // namespace GameFramework
