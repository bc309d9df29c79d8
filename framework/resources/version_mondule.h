// The version module: reads the game's package list ("ABFiles.txt", from the app or from a store-delivered
// asset pack) and installs the matching location service in the resources module.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/upcall.h"
#include "framework/core/game_frame_module.h"
#include "framework/core/game_info.h"
#include "framework/resources/i_bundle_services.h"
#include "framework/settings/project_settings.h"

namespace GameFramework {

class VersionMondule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("VersionMondule", "GameFramework.VersionMondule")

    int Priority() const override { return 130; }
    // Runs its routine on the routine host and calls back when a service is installed; never when the
    // package list cannot be read.
    void Init() override;
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override {
        IsInit = false;
        m_ProjectSettingsBinding.Reset();
    }

    // The project settings its start-up read (null: the app has none, or they were damaged); they answer the
    // language module while this module lives and is not shut down.
    const std::shared_ptr<ProjectSettings>& projectSettings() const { return m_ProjectSettings; }

    // The asset-pack type of the current game in the game-info table (Disable without an entry).
    static GPAssetPackType CurrentAssetPackType();
    // The built-in location services already made, by game name.
    static std::map<std::string, std::shared_ptr<IBundleServices>>& CachedServices();

private:
    static Engine::Routine InitRoutine(std::shared_ptr<VersionMondule> self);
    static Engine::Routine LoadAppABFiles(std::shared_ptr<VersionMondule> self);
    static Engine::Routine LoadAssetPackABFiles(std::shared_ptr<VersionMondule> self, GPAssetPackType type);
    void Install(const std::shared_ptr<IBundleServices>& services);

    bool m_IsRunning = false;
    std::shared_ptr<ProjectSettings> m_ProjectSettings;
    Engine::UpcallBinding<IProjectLangSettings> m_ProjectSettingsBinding;
};

}  // namespace GameFramework
