// The resources module: loads packages and scenes by name for the rest of the system, at most 100 at a time,
// and hands the loaded package to completion callbacks. Where a package lies is the location service's say.
#pragma once
#include <any>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/strings.h"
#include "framework/core/game_frame_module.h"
#include "framework/resources/bundle_asset_info.h"
#include "framework/resources/i_bundle_services.h"
#include "framework/resources/res_loader.h"
#include "framework/resources/resources_info.h"

namespace GameFramework {

class AssetBundleManager;

class ResourcesModule : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("ResourcesModule", "GameFramework.ResourcesModule")
    static constexpr int kMaxLoadSlots = 100;

    int Priority() const override { return 119; }
    // Creates the bundle loader's host and calls back at once.
    void Init() override;
    void Start() override { m_IsStarted = true; }
    // Starts the loaders requested since the last step and fills the free load slots.
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

    // Package "path in lower case" + ".pelmor3d". Nothing loads until the module is stepped.
    template <class... A>
    std::shared_ptr<ResLoader> LoadAsset(const std::string& path, LoadAssetCompleteHandler callback,
                                         A&&... args) {
        return RequestAsset(AssetBundleNameOf(path), std::move(callback),
                            {std::any(std::forward<A>(args))...});
    }
    // Package "path in lower case", nothing appended.
    template <class... A>
    std::shared_ptr<ResLoader> LoadAssetNoExtName(const std::string& path, LoadAssetCompleteHandler callback,
                                                  A&&... args) {
        return RequestAsset(Engine::AsciiLower(path), std::move(callback),
                            {std::any(std::forward<A>(args))...});
    }
    // The scene named by the part of scene after its last "/", from the package SceneBundleNameOf(scene).
    // Null, after calling callback with null, when that package name already has an asset loader.
    std::shared_ptr<SceneLoader> LoadScene(const std::string& scene, LoadAssetCompleteHandler callback,
                                           bool isAdditive = false, LoadProgressHandler progress = nullptr);

    // Queues a download of a package that is not local: its serial id, or -1 when nothing is to be fetched.
    int DownloadAsset(const std::string& bundleName, int priority);
    bool ChangeDownloadPriority(int serialId, int priority);
    bool CheckLocalAssetHave(const std::string& bundleName);

    // The loaded record of a package, or null.
    std::shared_ptr<ResourcesInfo> GetBundleInfo(const std::string& bundleName) const;
    // Unloads the packages whose record no request holds any more (refCount 0 or below).
    void UnloadUnusedBundle();
    // Unloads every package the module loaded; loads still running finish normally.
    void UnloadAllAssetBundle(bool unloadAllLoadedObjects = false);
    // Unloads one package, held or not, with what was loaded from it (its bytes were refused).
    void UnloadBundle(const std::string& bundleName) { Unload(bundleName, true); }
    // Unloads every loaded sprite-atlas package (under "uiatlas/"), held or not.
    void UnloadAtlasForce();

    std::shared_ptr<IBundleServices> bundleServices;

    static std::string AssetBundleNameOf(const std::string& path);
    static std::string SceneBundleNameOf(const std::string& scene);
    static std::string SceneNameOf(const std::string& scene);

    int FreeLoadSlots() const { return m_FreeSlots; }
    std::size_t WaitingLoaderCount() const { return m_WaitingLoaders.size(); }
    std::size_t RunningLoaderCount() const { return m_RunningLoaders.size(); }
    // The loader of a package name, or null.
    std::shared_ptr<ResLoader> GetLoader(const std::string& bundleName) const;

private:
    friend class ResLoader;
    std::shared_ptr<ResLoader> RequestAsset(const std::string& bundleName, LoadAssetCompleteHandler callback,
                                            std::vector<std::any> args);
    void MarkAdded(const std::shared_ptr<ResLoader>& loader);
    void StartLoader(const std::shared_ptr<ResLoader>& loader);
    // A loader finished (either way): its slot is free again.
    void OnLoaderFinished(const std::shared_ptr<ResLoader>& loader);
    void OnLoaderComplete(const std::shared_ptr<ResLoader>& loader);
    void Unload(const std::string& bundleName, bool unloadAllLoadedObjects);
    // A download this module queued has ended: a complete one is checked against its manifest MD5 (and
    // recorded by the service) before anything loads it; one that does not match is deleted.
    void OnDownloadDone(int serialId, bool success);
    void SubscribeDownloads();
    void UnsubscribeDownloads();

    Engine::Ref<AssetBundleManager> m_AssetBundleManager;
    Engine::Ref<Engine::GameObject> m_HostObject;
    bool m_IsStarted = false;
    int m_FreeSlots = kMaxLoadSlots;
    bool m_IsDirty = false;
    std::deque<std::shared_ptr<ResLoader>> m_WaitingLoaders;
    // In the order they were requested, each once.
    std::vector<std::shared_ptr<ResLoader>> m_AddedLoaders;
    std::unordered_set<ResLoader*> m_AddedSet;
    std::unordered_set<std::shared_ptr<ResLoader>> m_RunningLoaders;
    std::map<std::string, std::shared_ptr<ResLoader>> m_Loaders;
    std::map<std::string, std::shared_ptr<ResourcesInfo>> m_LoadedInfos;
    std::map<int, BundleAssetInfo> m_DownloadInfosById;
    std::map<std::string, BundleAssetInfo> m_DownloadInfosByName;
    std::uint64_t m_DownloadTokens[2] = {0, 0};
    bool m_DownloadsSubscribed = false;
    int m_NextSerialId = 0;
};

}  // namespace GameFramework
