// Requests, per-step starting of loaders within the load slots, downloads and unloads of the resources
// module.
#include "framework/resources/resources_module.h"

#include <algorithm>
#include <filesystem>

#include "framework/core/game_frame_entry.h"
#include "framework/log/c_log.h"
#include "framework/net/download_manager.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {
namespace {
const bool kTicked = GameFrameEntry::SetResourcesModuleGetter(
    [] { return std::static_pointer_cast<GameFrameModule>(GameFrameEntry::GetModule<ResourcesModule>()); });
}  // namespace

std::string ResourcesModule::AssetBundleNameOf(const std::string& path) {
    return Engine::AsciiLower(path) + AppSetting::ExtName;
}

std::string ResourcesModule::SceneBundleNameOf(const std::string& scene) {
    std::string name = "scene/" + Engine::AsciiLower(scene) + ".pelmor";
    if (!name.ends_with(AppSetting::ExtName)) name += AppSetting::ExtName;
    return name;
}

std::string ResourcesModule::SceneNameOf(const std::string& scene) {
    const auto slash = scene.rfind('/');
    return slash == std::string::npos ? scene : scene.substr(slash + 1);
}

void ResourcesModule::Init() {
    auto* manager = AssetBundleManager::Instance();
    m_AssetBundleManager = manager;
    m_HostObject = manager->gameObject();
    FinishInit();
}

void ResourcesModule::Shutdown() {
    IsInit = false;
    UnsubscribeDownloads();
    // The module's holds in the bundle loader go with it, so a package nobody else holds unloads (what
    // was loaded from it stays for its users). A load still running lets its hold go when it ends.
    UnloadAllAssetBundle(false);
    auto loaders = std::move(m_Loaders);
    m_Loaders.clear();
    for (auto& [name, loader] : loaders)
        if (loader->State() != LoadState::State_Loading) loader->ReleaseHold(false);
    // Requests that no step will start any more end as failed loads, once the module is left empty; a
    // running load ends all of its requests itself.
    std::vector<std::shared_ptr<ResLoader>> unstarted(m_WaitingLoaders.begin(), m_WaitingLoaders.end());
    for (auto& loader : m_AddedLoaders)
        if (!m_RunningLoaders.contains(loader) &&
            std::find(unstarted.begin(), unstarted.end(), loader) == unstarted.end())
            unstarted.push_back(loader);
    m_WaitingLoaders.clear();
    m_AddedLoaders.clear();
    m_AddedSet.clear();
    m_RunningLoaders.clear();
    m_LoadedInfos.clear();
    m_FreeSlots = kMaxLoadSlots;
    m_IsDirty = false;
    for (auto& loader : unstarted) loader->Fail();
}

std::shared_ptr<ResLoader> ResourcesModule::GetLoader(const std::string& bundleName) const {
    auto it = m_Loaders.find(bundleName);
    return it == m_Loaders.end() ? nullptr : it->second;
}

void ResourcesModule::MarkAdded(const std::shared_ptr<ResLoader>& loader) {
    m_IsDirty = true;
    if (m_AddedSet.insert(loader.get()).second) m_AddedLoaders.push_back(loader);
}

std::shared_ptr<ResLoader> ResourcesModule::RequestAsset(const std::string& bundleName,
                                                         LoadAssetCompleteHandler callback,
                                                         std::vector<std::any> args) {
    auto loader = GetLoader(bundleName);
    if (!loader) {
        auto self = std::static_pointer_cast<ResourcesModule>(shared_from_this());
        loader = std::make_shared<AssetResLoader>(self, bundleName);
        m_Loaders[bundleName] = loader;
    } else if (!std::dynamic_pointer_cast<AssetResLoader>(loader)) {
        CLog::Error("The package [" + bundleName +
                    "] is being loaded as a scene; it cannot be loaded as an asset");
        if (callback) callback(nullptr);
        return nullptr;
    }
    loader->AddRequest(std::move(callback), std::move(args));
    MarkAdded(loader);
    return loader;
}

std::shared_ptr<SceneLoader> ResourcesModule::LoadScene(const std::string& scene,
                                                        LoadAssetCompleteHandler callback, bool isAdditive,
                                                        LoadProgressHandler progress) {
    const std::string bundleName = SceneBundleNameOf(scene);
    auto existing = GetLoader(bundleName);
    auto loader = std::dynamic_pointer_cast<SceneLoader>(existing);
    if (existing && !loader) {
        CLog::Error("The package [" + bundleName + "] is being loaded as an asset; the scene [" + scene +
                    "] cannot be loaded from it");
        if (callback) callback(nullptr);
        return nullptr;
    }
    if (!loader) {
        auto self = std::static_pointer_cast<ResourcesModule>(shared_from_this());
        loader = std::make_shared<SceneLoader>(self, bundleName);
        m_Loaders[bundleName] = loader;
    }
    loader->AddRequest(std::move(callback), {});
    loader->SetScene(SceneNameOf(scene), isAdditive, std::move(progress));
    MarkAdded(loader);
    return loader;
}

void ResourcesModule::Update(float, float) {
    if (!m_IsDirty) return;
    m_IsDirty = false;
    auto keep = shared_from_this();
    auto added = std::move(m_AddedLoaders);
    m_AddedLoaders.clear();
    m_AddedSet.clear();
    for (auto& loader : added) StartLoader(loader);
    while (m_FreeSlots > 0 && !m_WaitingLoaders.empty()) {
        auto loader = std::move(m_WaitingLoaders.front());
        m_WaitingLoaders.pop_front();
        m_RunningLoaders.insert(loader);
        --m_FreeSlots;
        loader->Load();
    }
}

void ResourcesModule::StartLoader(const std::shared_ptr<ResLoader>& loader) {
    loader->m_SerialId = ++m_NextSerialId;
    switch (loader->m_State) {
        case LoadState::State_Error:
            // A failed package is tried again for a new request (its file may have arrived since).
            loader->ResetForRetry();
            [[fallthrough]];
        case LoadState::State_None:
            loader->m_State = LoadState::State_Loading;
            m_WaitingLoaders.push_back(loader);
            break;
        case LoadState::State_Complete:
            if (loader->ReloadsWhenComplete()) {
                loader->m_State = LoadState::State_Loading;
                m_WaitingLoaders.push_back(loader);
            } else {
                loader->CallBack();
            }
            break;
        case LoadState::State_Loading: break;
    }
}

void ResourcesModule::OnLoaderFinished(const std::shared_ptr<ResLoader>& loader) {
    if (m_RunningLoaders.erase(loader) == 0) return;
    ++m_FreeSlots;
    // Loaders waiting for a slot start at the next step.
    if (!m_WaitingLoaders.empty()) m_IsDirty = true;
}

void ResourcesModule::OnLoaderComplete(const std::shared_ptr<ResLoader>& loader) {
    if (GetLoader(loader->BundleName()) == loader) m_LoadedInfos[loader->BundleName()] = loader->ResInfo();
}

std::shared_ptr<ResourcesInfo> ResourcesModule::GetBundleInfo(const std::string& bundleName) const {
    auto it = m_LoadedInfos.find(bundleName);
    return it == m_LoadedInfos.end() ? nullptr : it->second;
}

int ResourcesModule::DownloadAsset(const std::string& bundleName, int priority) {
    if (!bundleServices) {
        CLog::Error("No package-location service is installed: cannot download [" + bundleName + "]");
        return -1;
    }
    if (bundleServices->CheckHaveLocalAsset(bundleName)) {
        CLog::AssetBundleLog("不进行资源下载-因为资源已经存在与本地=" + bundleName);
        return -1;
    }
    const BundleAssetInfo info = bundleServices->GetAssetBundleInfo(bundleName);
    if (info.RemoteURL().empty() || info.LocalPath().empty()) {
        CLog::Warning("The package [" + bundleName + "] is neither local nor downloadable (URL [" +
                      info.RemoteURL() + "], path [" + info.LocalPath() + "])");
        return -1;
    }
    auto* downloads = DownloadManager::Instance();
    int serialId = 0;
    if (downloads->HaveDownTask(info.RemoteURL(), serialId)) {
        downloads->ChangeDownTaskPriority(serialId, priority);
        CLog::AssetBundleLog("资源已经在等待下载中" + bundleName);
        return serialId;
    }
    SubscribeDownloads();
    serialId = downloads->AddDownload(info.LocalPath(), info.RemoteURL(), 0);
    m_DownloadInfosById.insert_or_assign(serialId, info);
    m_DownloadInfosByName.insert_or_assign(bundleName, info);
    return serialId;
}

void ResourcesModule::SubscribeDownloads() {
    if (m_DownloadsSubscribed) return;
    m_DownloadsSubscribed = true;
    auto* downloads = DownloadManager::Instance();
    std::weak_ptr<GameFrameModule> weak = weak_from_this();
    const auto alive = [weak] { return !weak.expired(); };
    m_DownloadTokens[0] = downloads->DownloadSuccess.Add(
        [weak](Engine::Object*, const DownloadSuccessEventArgs& e) {
            if (auto self = std::static_pointer_cast<ResourcesModule>(weak.lock()))
                self->OnDownloadDone(e.SerialId, true);
        },
        alive);
    m_DownloadTokens[1] = downloads->DownloadFailure.Add(
        [weak](Engine::Object*, const DownloadFailureEventArgs& e) {
            if (auto self = std::static_pointer_cast<ResourcesModule>(weak.lock()))
                self->OnDownloadDone(e.SerialId, false);
        },
        alive);
}

void ResourcesModule::UnsubscribeDownloads() {
    if (!m_DownloadsSubscribed) return;
    m_DownloadsSubscribed = false;
    auto* downloads = DownloadManager::Instance();
    downloads->DownloadSuccess.Remove(m_DownloadTokens[0]);
    downloads->DownloadFailure.Remove(m_DownloadTokens[1]);
}

void ResourcesModule::OnDownloadDone(int serialId, bool success) {
    auto it = m_DownloadInfosById.find(serialId);
    if (it == m_DownloadInfosById.end()) return;
    const BundleAssetInfo info = it->second;
    m_DownloadInfosById.erase(it);
    if (auto named = m_DownloadInfosByName.find(info.BundleName());
        named != m_DownloadInfosByName.end() && named->second.RemoteURL() == info.RemoteURL())
        m_DownloadInfosByName.erase(named);
    if (!success) return;
    if (bundleServices && bundleServices->CheckContentIntegrity(info.BundleName())) return;
    std::error_code ec;
    std::filesystem::remove(info.LocalPath(), ec);
    CLog::Warning("The downloaded package [" + info.BundleName() +
                  "] does not match its manifest MD5; it is deleted and will not be loaded");
}

bool ResourcesModule::ChangeDownloadPriority(int serialId, int priority) {
    return DownloadManager::Instance()->ChangeDownTaskPriority(serialId, priority);
}

bool ResourcesModule::CheckLocalAssetHave(const std::string& bundleName) {
    return bundleServices && bundleServices->CheckHaveLocalAsset(bundleName);
}

void ResourcesModule::Unload(const std::string& bundleName, bool unloadAllLoadedObjects) {
    auto info = GetBundleInfo(bundleName);
    m_LoadedInfos.erase(bundleName);
    if (!info) return;
    info->isReady = false;
    // A loader still running keeps its place; only finished ones are forgotten.
    if (auto loader = GetLoader(bundleName)) {
        if (loader->State() != LoadState::State_Loading) m_Loaders.erase(bundleName);
        loader->ReleaseHold(unloadAllLoadedObjects);
    }
    if (info->onUnloaded) info->onUnloaded(*info);
}

void ResourcesModule::UnloadUnusedBundle() {
    std::vector<std::string> unused;
    for (const auto& [name, info] : m_LoadedInfos)
        if (info->refCount <= 0) unused.push_back(name);
    for (const auto& name : unused) Unload(name, true);
}

void ResourcesModule::UnloadAllAssetBundle(bool unloadAllLoadedObjects) {
    std::vector<std::string> names;
    for (const auto& [name, info] : m_LoadedInfos) names.push_back(name);
    for (const auto& name : names) Unload(name, unloadAllLoadedObjects);
}

void ResourcesModule::UnloadAtlasForce() {
    const std::string atlasDir = Engine::AsciiLower(AppSetting::UIAtlasDir);
    std::vector<std::string> atlases;
    for (const auto& [name, info] : m_LoadedInfos)
        if (name.starts_with(atlasDir)) atlases.push_back(name);
    for (const auto& name : atlases) Unload(name, true);
}

}  // namespace GameFramework
