// A rewarded-video UI button: the engine's button, bound to the bridge's AdsVideo switch, which sets its
// readiness state; an accepted click also runs the button's own click handling.
#pragma once
#include "components/video_btn_behaviour.h"
#include "engine/ui/button.h"
#include "framework/core/full_type_name.h"

namespace GameFramework::Tools {

class UIVideoBtn : public VideoBtnBehaviour<Engine::Button> {
public:
    HGAME_FULL_TYPE_NAME(UIVideoBtn, "GameFramework.Tools.UIVideoBtn")

    void OnPointerClick(Engine::PointerEventData& eventData) override;

protected:
    void FollowReadiness() override;
};

}  // namespace GameFramework::Tools
