// The launcher scene's driver: brings the core modules up, shows the loading screen, runs the patch manager
// with automatic restarts and the network-error dialog, loads the game's code once per process and hands
// over to the game's main scene; ReStart brings the game back here for a second pass.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "framework/resources/resources_info.h"
#include "framework/settings/lang_type.h"
#include "patch/patch_manager.h"
#include "patch/patch_process.h"
#include "patch/patch_update_event_args.h"

namespace HotGameStart {

class GameStart : public Engine::Component {
public:
    static constexpr const char* kFullTypeName = "HotGameStart.GameStart";
    static constexpr const char* kSceneName = "HGameStart";
    static constexpr const char* kMainSceneName = "MineGameMain";
    // The stored preference that switches the LAN test mode on (value 1) in a non-release build.
    static constexpr const char* LanTestMode = "GameStart.OpenDebugMode";
    static constexpr int AutoMaxCount = 3;

    // The LAN test content server's web root, ending in "/" (a build setting; tests point it elsewhere).
    static std::string LanTestServerRoot;

    std::string appName;
    GameFramework::LocalELangLibrary langLibrary = GameFramework::LocalELangLibrary::ZH_CN;
    GameFramework::ELangType appDefaultLangType = GameFramework::ELangType::ZH_CN;
    bool IsInitOver = false;
    CommonGameModule::Patch::PatchProcess patchProcess = CommonGameModule::Patch::PatchProcess::V2;
    int AutoAttempteCount = 0;

    // Process-wide, never reset within a process.
    static bool SetUpDownPatch;
    static bool LoadDllFinished;
    static bool PatchUpdateSuccess;
    static std::string RemoteClientVersion;
    static std::string RemoteAppVersion;

    void Start() override;
    void Update() override;

    // For the game's code: back to the launcher scene, which then covers what was staged and enters again.
    static void ReStart();

    // Makes the type creatable from data.
    static void Register();

    // The LAN test mode's base URL for a game.
    static std::string LanTestBaseUrl(const std::string& game);

private:
    using ManagerPtr = std::shared_ptr<CommonGameModule::Patch::PatchManager>;

    void VersionMonduleInitOver();
    void AssetbundleModuleInitOver();
    void ResourcesInitOver();
    // The game's folders in the sandbox, the languages, then the loading screen and the patch run.
    void EnterPatch();
    void StartPatchManager(CommonGameModule::Patch::PatchProcess process);
    bool IsLanTestMode() const;
    void ReStartPatchManager(const ManagerPtr& oldManager);
    void PatchUpdateOverEventHandler(const ManagerPtr& sender,
                                     const CommonGameModule::Patch::CoverPatchOverEventArgs& e);
    void loadDLLOver(const std::shared_ptr<GameFramework::ResourcesInfo>& info, const ManagerPtr& manager);
    void ShowMineGameMain();
    // A failed run (or code load) past the automatic restarts: the dialog, whose OK starts a new series.
    void AskUser(const ManagerPtr& manager);
    // The network-error dialog (the retry counter starts again); OK runs onOk while this component lives.
    void ShowDialog(std::function<void()> onOk);
};

}  // namespace HotGameStart
