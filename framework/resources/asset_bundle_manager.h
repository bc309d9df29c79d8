// The bundle loader: opens packages where the location service says, with their dependencies from the game's
// manifest, counts who holds them, and hosts the resources module's routines on its scene object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle_manifest.h"
#include "engine/assets/asset_package.h"
#include "engine/core/async_operation.h"
#include "engine/core/component.h"

namespace GameFramework {

// A package load: package() is null when the package itself could not be opened.
class AssetBundleLoadOperation : public Engine::AsyncOperation {
public:
    const std::shared_ptr<Engine::AssetPackage>& package() const { return m_Package; }

private:
    friend class AssetBundleManager;
    std::shared_ptr<Engine::AssetPackage> m_Package;
};

class AssetBundleManager : public Engine::Component {
public:
    static constexpr const char* kObjectName = "AssetBundleManager";

    // The host, on a scene object of that name kept across scene loads.
    static AssetBundleManager* Instance();
    // Creates the host; the packages already loaded stay.
    static void Initialize();

    // Opens the package and every package it depends on (per the loaded manifest), across frames. Each
    // successful load holds the package and its dependencies once, until UnloadAssetBundle.
    static std::shared_ptr<AssetBundleLoadOperation> LoadAssetBundleAsync(const std::string& bundleName);
    // Unloads a loaded package of that name (and what was loaded from it), then opens it as the manifest
    // package; the operation completes once its "AssetBundleManifest" has been read (or could not be).
    static std::shared_ptr<Engine::AsyncOperation> LoadManifest(const std::string& manifestName);
    // Null until a manifest has been read.
    static std::shared_ptr<Engine::AssetBundleManifest> AssetBundleManifestObject();

    static std::shared_ptr<Engine::AssetPackage> GetLoadedAssetBundle(const std::string& bundleName);
    static std::vector<std::string> GetLoadedAssetBundleNames();
    // Releases one hold of the package and of its dependencies; a package nobody holds is unloaded.
    static void UnloadAssetBundle(const std::string& bundleName, bool unloadAllLoadedObjects);
    // Unloads every package, the manifest package included.
    static void UnloadAllAssetBundle(bool unloadAllLoadedObjects);

    // Where the installed location service says the package file lies: false (with a warning) when it has no
    // local copy.
    static bool Locate(const std::string& bundleName, std::string& path, std::uint64_t& offset);
};

}  // namespace GameFramework
