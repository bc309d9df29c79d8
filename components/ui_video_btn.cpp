// The UI button's click source and its binding to the bridge.
#include "components/ui_video_btn.h"

#include "framework/sdk/sdk_extension.h"
#include "framework/sdk/sdk_open_function.h"
#include "framework/sdk/varo_sdk_manager.h"

namespace GameFramework::Tools {

void UIVideoBtn::OnPointerClick(Engine::PointerEventData& eventData) {
    RunClick([this, &eventData] { Engine::Button::OnPointerClick(eventData); });
}

void UIVideoBtn::FollowReadiness() {
    // The binding adds the bridge's AdsVideo click action and shows the button exactly when AdsVideo is on;
    // the readiness check then sets the state of every bound video button, this one included.
    SDKExtension::BindFunctionBtn(VaroSDK::SDKOpenFunction::AdsVideo, this);
    VaroSDK::VaroSDKManager::Instance()->CheckVideoIsReady();
}

}  // namespace GameFramework::Tools
