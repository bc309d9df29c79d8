// The interface through which the SDK bridge drives a rewarded-video button.
#pragma once
#include "framework/sdk/video_btn_data.h"

namespace GameFramework::SDK {

class IVaroVideoBtn {
public:
    virtual ~IVaroVideoBtn() = default;
    // The bridge sets Active when a video is ready, ActiveNotClick when not.
    virtual void SetButtonState(BtnState btnState) = 0;
    virtual void VideoBtnShow(bool IsAvailable) = 0;
};

}  // namespace GameFramework::SDK
