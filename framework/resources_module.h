// The resources module: loads assets and scenes out of packages for the rest of the system.
#pragma once
#include "framework/game_frame_module.h"

namespace GameFramework {

class ResourcesModule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("ResourcesModule", "GameFramework.ResourcesModule")
    int Priority() const override { return 119; }
    void Init() override { FinishInit(); }
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override { IsInit = false; }
};

}  // namespace GameFramework
