// The model button's click source and its handler of the bridge's status message.
#include "components/model_video_btn.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/sdk_extension.h"
#include "framework/sdk/sdk_open_function.h"

namespace GameFramework::Tools {

using SDK::BtnState;
using VaroSDK::AdsManager;
using VaroSDK::SDKOpenFunction;

void ModelVideoBtn::OnMouseUpAsButton() {
    if (!UseThisMousDwon) return;
    Engine::Debug::Log("点击OnMouseDown");
    ClickVideoBtn();
}

// A plain component has no click handling of its own to run, so RunClick gets no engine step and
// skips it.
void ModelVideoBtn::ClickVideoBtn() { RunClick(nullptr); }

// Start calls this for rows that are not of the Condition type. The messages only tell of changes
// to come, so the state at this moment is asked for once: ready gives Active, anything else
// ActiveNotClick.
void ModelVideoBtn::FollowReadiness() {
    MsgDispatcher::AddEventListener(AdsManager::kVideoButtonStatus,
                                    {this, &ModelVideoBtn::VideoButtonStatus});
    SetButtonState(SDKExtension::IsOpen(SDKOpenFunction::VideoIsReady, true) ? BtnState::Active
                                                                             : BtnState::ActiveNotClick);
}

void ModelVideoBtn::StopFollowingReadiness() {
    // The same object and method pair as in FollowReadiness, so that the dispatcher can find the
    // listener to remove.
    MsgDispatcher::RemoveEventListener(AdsManager::kVideoButtonStatus,
                                       {this, &ModelVideoBtn::VideoButtonStatus});
}

void ModelVideoBtn::VideoButtonStatus(const MsgArgs& Args) {
    // A message can still arrive when the button or its object is gone; the listener then removes
    // itself and touches no state.
    if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) {
        StopFollowingReadiness();
        return;
    }
    if (Args.size() < 1) return;
    std::string status;
    // The status may come as a string, a C string or a number. All are brought to text first, so
    // the number 2 and the text "2" both end as Active below.
    if (const auto* text = Args.Get<std::string>(0))
        status = *text;
    else if (const auto* chars = Args.Get<const char*>(0); chars && *chars)
        status = *chars;
    else if (const auto* number = Args.Get<int>(0))
        status = std::to_string(*number);
    else
        return;  // a null or a value without text
    // Any other text leaves the state as it was.
    if (status == "0")
        SetButtonState(BtnState::Hide);
    else if (status == "1")
        SetButtonState(BtnState::ActiveNotClick);
    else if (status == "2")
        SetButtonState(BtnState::Active);
}

}  // namespace GameFramework::Tools
