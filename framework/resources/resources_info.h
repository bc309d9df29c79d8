// A loaded package as the resources module hands it to completion callbacks, and the callback types.
#pragma once
#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_package.h"
#include "engine/core/asset.h"

namespace GameFramework {

class ResourcesInfo;

// Called once per request when its package is ready; with null when the package could not be loaded.
using LoadAssetCompleteHandler = std::function<void(const std::shared_ptr<ResourcesInfo>& info)>;
// Progress (0 to 1) of a scene load.
using LoadProgressHandler = std::function<void(float progress)>;

class ResourcesInfo {
public:
    ResourcesInfo(std::string name, std::shared_ptr<Engine::AssetPackage> bundle,
                  std::shared_ptr<Engine::Asset> main, std::vector<std::any> args)
        : bundleName(std::move(name)),
          MyAssetBundle(std::move(bundle)),
          mainObject(std::move(main)),
          m_Args(std::move(args)) {}

    std::string bundleName;
    std::shared_ptr<Engine::AssetPackage> MyAssetBundle;
    // The package's first asset, loaded with it; null for a package without assets (a scene package).
    std::shared_ptr<Engine::Asset> mainObject;
    bool isReady = false;
    // Holders of this record: each request it was handed to counts one until it calls Release.
    // UnloadUnusedBundle unloads the packages whose count is 0.
    int refCount = 0;
    // Called when the module unloads the package.
    std::function<void(ResourcesInfo&)> onUnloaded;

    // A holder lets the package go: the count falls by one (never below 0). The package stays loaded
    // until UnloadUnusedBundle (or an unload of everything) finds nobody holding it.
    void Release() {
        if (refCount > 0) --refCount;
    }
    // A request's hold of the record (counted already when it was handed over) as a handle: the end of
    // its last copy is the Release. Null for no record.
    static std::shared_ptr<const void> HoldOf(const std::shared_ptr<ResourcesInfo>& info) {
        if (!info) return nullptr;
        return std::shared_ptr<const void>(info.get(), [info](const void*) { info->Release(); });
    }

    // The arguments of the request that loaded (or last asked for) the package.
    const std::vector<std::any>& Args() const { return m_Args; }
    void SetArgs(std::vector<std::any> args) { m_Args = std::move(args); }
    // An empty value when there is no argument at that index.
    std::any GetArg(std::size_t index) const { return index < m_Args.size() ? m_Args[index] : std::any(); }
    // The argument as T, or fallback when it is missing or of another type.
    template <class T>
    T GetArg(std::size_t index, T fallback) const {
        if (index >= m_Args.size()) return fallback;
        const T* value = std::any_cast<T>(&m_Args[index]);
        return value ? *value : fallback;
    }

    // The package's asset of that name and type, loaded now; null when the package has been unloaded.
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName) const {
        if (!MyAssetBundle || !MyAssetBundle->isLoaded()) return nullptr;
        return MyAssetBundle->LoadAsset<T>(assetName);
    }

private:
    std::vector<std::any> m_Args;
};

}  // namespace GameFramework
