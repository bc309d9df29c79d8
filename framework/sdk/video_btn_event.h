// The click and result event of the rewarded-video buttons: one bool (the click was accepted, the video
// succeeded).
#pragma once
#include "engine/core/event.h"

namespace GameFramework::SDK {

class VideoBtnEvent : public Engine::Event<bool> {
public:
    VideoBtnEvent() = default;
};

}  // namespace GameFramework::SDK
