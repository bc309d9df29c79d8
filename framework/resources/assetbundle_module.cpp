// The asset-package module's start-up routine.
#include "framework/resources/assetbundle_module.h"

#include "framework/core/game_frame_work_mono.h"
#include "framework/log/c_log.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {

// Starts a coroutine that empties the module's caches, loads the manifest package named after the
// game and then reports completion. A call after that finishes at once through IsInit, while
// m_IsRunning drops a call made before the manifest load has ended.
void AssetbundleModule::Init() {
    if (IsInit) return FinishInit();
    if (m_IsRunning) return;
    m_IsRunning = true;
    // The coroutine's parameter keeps this shared pointer, so the module stays alive across the
    // suspensions.
    auto self = std::static_pointer_cast<AssetbundleModule>(shared_from_this());
    UpdateManager::Instance()->StartCoroutine(InitRoutine(self));
}

Engine::Routine AssetbundleModule::InitRoutine(std::shared_ptr<AssetbundleModule> self) {
    AssetBundleManager::Initialize();
    self->m_SpriteCache.clear();
    self->m_TextureCache.clear();
    const std::string game = AppSetting::MineGameName();
    auto op = AssetBundleManager::LoadManifest(game);
    // Resumes whether or not the manifest was read, since LoadManifest completes its operation in
    // both cases.
    co_await Engine::WaitFor(op);
    // Without the manifest, packages still load, only without their dependencies.
    if (!AssetBundleManager::AssetBundleManifestObject()) CLog::Error(game + "的Manifest文件加载失败");
    self->IsInit = true;
    co_await Engine::NextFrame();
    CLog::AssetBundleLog("AssetbundleModule初始化完成");
    self->m_IsRunning = false;
    self->FinishInit();
}

}  // namespace GameFramework
