// The asset-package module: prepares the bundle loader and loads the game's package manifest (the package
// named after the game), so packages load with their dependencies.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/routine.h"
#include "framework/core/game_frame_module.h"

namespace GameFramework {

class AssetbundleModule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("AssetbundleModule", "GameFramework.AssetbundleModule")

    int Priority() const override { return 120; }
    // Runs on the routine host; calls back a frame after the manifest load has finished.
    void Init() override;
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override { IsInit = false; }

private:
    static Engine::Routine InitRoutine(std::shared_ptr<AssetbundleModule> self);

    bool m_IsRunning = false;
    // Sprites and textures the game's code keeps by name; emptied when the module initialises.
    std::map<std::string, std::shared_ptr<Engine::Asset>> m_SpriteCache;
    std::map<std::string, std::shared_ptr<Engine::Asset>> m_TextureCache;
};

}  // namespace GameFramework
