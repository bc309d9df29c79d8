// The before-first-scene start-up hook.
#include "launcher/app_info.h"

#include "engine/core/startup_hooks.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/log/c_log.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "launcher/launcher_component_types.h"

namespace HotGameStart {
namespace {
const bool kHook = Engine::StartupHooks::Register(
    Engine::StartupHookTime::BeforeSceneLoad, &APPInfo::InitializeApp, "HotGameStart.APPInfo.InitializeApp");
}  // namespace

void APPInfo::InitializeApp() {
    // The launcher scene is made from data and names the launcher's components; they must be known first.
    RegisterLauncherComponentTypes();
    GameFramework::CLog::Log("InitAppInfo");
    VaroSDK::VaroSDKManager::InitSDK();
    GameFramework::GameFrameWorkMono::Init();
    GameFramework::AppSetting::EPlatformType = releasePlatform();
    // From here on the patch system deciphers the app's own and the remote core manifests.
    GameFramework::AppSetting::IsReleaseAB = true;
    GameFramework::CLog::Log("IsReleaseAB");
}

}  // namespace HotGameStart
