// The loaders' request bookkeeping, package loads and scene loads.
#include "framework/resources/res_loader.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/resources/resources_module.h"

namespace GameFramework {

void ResLoader::AddRequest(LoadAssetCompleteHandler callback, std::vector<std::any> args) {
    m_OnComplete.push_back(std::move(callback));
    m_Args = std::move(args);
}

void ResLoader::Complete(std::shared_ptr<Engine::AssetPackage> bundle, std::shared_ptr<Engine::Asset> main) {
    auto self = shared_from_this();
    if (!m_ResInfo || m_ResInfo->MyAssetBundle != bundle)
        m_ResInfo = std::make_shared<ResourcesInfo>(m_BundleName, std::move(bundle), std::move(main), m_Args);
    m_ResInfo->isReady = true;
    m_State = LoadState::State_Complete;
    if (auto module = m_Module.lock()) {
        module->OnLoaderComplete(self);
        module->OnLoaderFinished(self);
    }
    CallBack();
    if (Abandoned()) ReleaseHold(false);
}

void ResLoader::Fail() {
    auto self = shared_from_this();
    m_State = LoadState::State_Error;
    if (auto module = m_Module.lock()) module->OnLoaderFinished(self);
    CallBack();
    if (Abandoned()) ReleaseHold(false);
    Engine::Debug::LogWarning("Cant load AB : " + m_BundleName);
}

bool ResLoader::Abandoned() const {
    auto module = m_Module.lock();
    return !module || module->GetLoader(m_BundleName).get() != this;
}

void ResLoader::ReleaseHold(bool unloadAllLoadedObjects) {
    if (!m_Held) return;
    m_Held = false;
    AssetBundleManager::UnloadAssetBundle(m_BundleName, unloadAllLoadedObjects);
}

void ResLoader::CallBack() {
    auto callbacks = std::move(m_OnComplete);
    m_OnComplete.clear();
    m_OnProgress.clear();
    auto info = m_State == LoadState::State_Complete ? m_ResInfo : nullptr;
    if (info) {
        info->SetArgs(m_Args);
        // Every request handed the record holds it until it releases it; one without a callback is handed
        // nothing, so it could never let go.
        for (auto& callback : callbacks)
            if (callback) ++info->refCount;
    }
    for (auto& callback : callbacks)
        if (callback) callback(info);
}

void AssetResLoader::Load() {
    auto self = std::static_pointer_cast<AssetResLoader>(shared_from_this());
    auto op = AssetBundleManager::LoadAssetBundleAsync(m_BundleName);
    // An operation owns its callbacks, so they point back at it plainly: a shared hold would keep an
    // operation that never completes (its work dropped when the app ends) and this loader alive for ever.
    op->OnCompleted([self, op = op.get()](Engine::AsyncOperation&) { self->OnBundleLoaded(op->package()); });
}

void AssetResLoader::OnBundleLoaded(const std::shared_ptr<Engine::AssetPackage>& bundle) {
    if (!bundle) {
        m_IsError = true;
        return Fail();
    }
    m_Bundle = bundle;
    TakeHold();
    m_AssetNames = bundle->GetAllAssetNames();
    if (m_AssetNames.empty()) return Complete(bundle, nullptr);
    auto self = std::static_pointer_cast<AssetResLoader>(shared_from_this());
    auto request = bundle->LoadAssetAsync(m_AssetNames.front());
    request->OnCompleted([self, request = request.get()](Engine::AsyncOperation&) {
        self->Complete(self->m_Bundle, request->asset());
    });
}

void SceneLoader::SetScene(std::string sceneName, bool isAdditive, LoadProgressHandler progress) {
    m_SceneName = std::move(sceneName);
    m_IsAdditive = isAdditive;
    if (progress) m_OnProgress.push_back(std::move(progress));
}

void SceneLoader::Load() {
    auto self = std::static_pointer_cast<SceneLoader>(shared_from_this());
    // A scene asked for again comes from the package this loader already holds.
    if (m_Held && m_Bundle && m_Bundle->isLoaded()) {
        AssetBundleManager::Instance()->StartCoroutine(LoadSceneRoutine(self));
        return;
    }
    auto op = AssetBundleManager::LoadAssetBundleAsync(m_BundleName);
    op->OnCompleted([self, op = op.get()](Engine::AsyncOperation&) {
        if (!op->package()) return self->Fail();
        self->m_Bundle = op->package();
        self->TakeHold();
        AssetBundleManager::Instance()->StartCoroutine(LoadSceneRoutine(self));
    });
}

void SceneLoader::ReportProgress(float progress) {
    auto handlers = m_OnProgress;
    for (auto& handler : handlers)
        if (handler) handler(progress);
}

Engine::Routine SceneLoader::LoadSceneRoutine(std::shared_ptr<SceneLoader> self) {
    auto op = Engine::SceneManager::LoadScene(self->m_SceneName, self->m_IsAdditive
                                                                     ? Engine::LoadSceneMode::Additive
                                                                     : Engine::LoadSceneMode::Single);
    if (!op) {
        self->Fail();
        co_return;
    }
    while (!op->isDone()) {
        self->ReportProgress(op->progress());
        co_await Engine::NextFrame();
    }
    // A scene whose package was unloaded before the frame that would have applied it built nothing.
    if (!op->applied()) {
        self->Fail();
        co_return;
    }
    self->ReportProgress(1);
    co_await Engine::WaitForEndOfFrame();
    self->Complete(self->m_Bundle, nullptr);
}

}  // namespace GameFramework
