// A rewarded-video button on a 3D model: a completed click on the model's collider asks for the video; the
// bridge's "VideoButtonStatus" message drives its state.
#pragma once
#include "components/video_btn_behaviour.h"
#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "framework/core/full_type_name.h"
#include "framework/core/msg_args.h"

namespace GameFramework::Tools {

class ModelVideoBtn : public VideoBtnBehaviour<Engine::Component>, public Engine::IMouseHandler {
public:
    HGAME_FULL_TYPE_NAME(ModelVideoBtn, "GameFramework.Tools.ModelVideoBtn")

    // When false, clicks on the model are ignored (ClickVideoBtn still works).
    bool UseThisMousDwon = true;

    // The click, also for code.
    void ClickVideoBtn();

    // Pressed and released over the model's collider.
    void OnMouseUpAsButton() override;

protected:
    void FollowReadiness() override;
    void StopFollowingReadiness() override;

private:
    // The bridge's status text "0", "1" or "2".
    void VideoButtonStatus(const MsgArgs& Args);
};

}  // namespace GameFramework::Tools
