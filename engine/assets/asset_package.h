// Asset packages: the engine's container of named, typed entries (docs/ASSET_PACKAGE_FORMAT.md), opened from
// a file at a byte offset; their assets loaded at once or across frames, their scenes made loadable by name.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/object_tree.h"
#include "engine/core/asset.h"
#include "engine/core/async_operation.h"

namespace Engine {

class AssetPackage;

// A package opening across frames; package() is null when the open failed.
class AssetPackageCreateRequest : public AsyncOperation {
public:
    const std::shared_ptr<AssetPackage>& package() const { return package_; }

private:
    friend class AssetPackage;
    std::shared_ptr<AssetPackage> package_;
};

// Assets loading across frames. asset() is the first (null when nothing loaded); allAssets() every main
// asset and sub-asset loaded, in entry order.
class AssetPackageRequest : public AsyncOperation {
public:
    std::shared_ptr<Asset> asset() const { return assets_.empty() ? nullptr : assets_.front(); }
    template <class T>
    std::shared_ptr<T> assetAs() const {
        return std::dynamic_pointer_cast<T>(asset());
    }
    const std::vector<std::shared_ptr<Asset>>& allAssets() const { return assets_; }

private:
    friend class AssetPackageJobs;
    std::vector<std::shared_ptr<Asset>> assets_;
};

class AssetPackage : public std::enable_shared_from_this<AssetPackage> {
public:
    struct Entry {
        std::string name;
        std::string type;
        std::uint64_t offset = 0;  // from the start of the payload area
        std::uint64_t size = 0;
    };

    // Opens the package whose header starts offset bytes into the file (512 for encrypted packages). Null,
    // with an error line, when the file is missing, truncated or corrupt, or when a package from the same
    // file (or of the same name) is already loaded. Its scenes become loadable through SceneManager.
    static std::shared_ptr<AssetPackage> LoadFromFile(const std::string& path, std::uint64_t offset = 0);
    // The same, done on a later frame.
    static std::shared_ptr<AssetPackageCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                        std::uint64_t offset = 0);
    // A package that another list does not track (the built-in resources): opened the same way, but neither
    // registered as loaded nor refused when another copy is loaded, and its scenes are not registered.
    static std::shared_ptr<AssetPackage> OpenUnlisted(const std::string& path, std::uint64_t offset = 0);

    static std::vector<std::shared_ptr<AssetPackage>> GetAllLoadedAssetPackages();
    static void UnloadAllAssetPackages(bool unloadAllObjects);

    // The name the packer gave the package (the manifest's name for it), the file and offset it came from.
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    std::uint64_t offset() const { return offset_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // "<name> (AssetPackage)", as logs print a package.
    std::string ToString() const;

    // Names match exactly, else ignoring ASCII case, else ignoring the entry's extension ("aaa1" finds
    // "aaa1.bytes"). Scenes are not assets: they are listed by GetAllScenePaths and loaded by name.
    bool Contains(std::string_view name) const;
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;

    // The entry's main asset (loaded once, then the same object), or null: no such asset, a failed load
    // (error line) or an unloaded package (error line).
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(
            LoadAssetMatching(name, [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; }));
    }
    // The main asset followed by its sub-assets (the sprites of an atlas).
    std::vector<std::shared_ptr<Asset>> LoadAssetWithSubAssets(std::string_view name);
    // Every asset and sub-asset in entry order.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets();
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllAssets())
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }
    // Read across frames within a per-frame byte budget; complete on a later frame, never the calling one.
    std::shared_ptr<AssetPackageRequest> LoadAssetAsync(std::string_view name);
    std::shared_ptr<AssetPackageRequest> LoadAllAssetsAsync();

    // Closes the package: it leaves the loaded list (the file may be loaded again), its scenes are no longer
    // loadable, and loads from it return null. unloadAllLoadedObjects false: assets already loaded stay
    // valid for whoever holds them (a new load of the package makes new copies). true: they are unloaded too
    // (Asset::isUnloaded, their data freed). Objects made from its prefabs and scenes stay either way.
    void Unload(bool unloadAllLoadedObjects);

    // The asset references of prefabs and scenes from this package: this package first, then every other
    // loaded package in load order.
    ObjectTree::AssetResolver Resolver() const;

    // Reads an entry's raw bytes; false with an error line when the file cannot supply them.
    bool ReadEntry(std::size_t index, std::string& out);

    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;
    ~AssetPackage();

private:
    friend class AssetPackageJobs;
    AssetPackage() = default;
    std::shared_ptr<Asset> LoadAssetMatching(std::string_view name,
                                             const std::function<bool(const Asset&)>& accepts);
    // Builds the name index; false (a duplicate name) with the reason in error.
    bool IndexNames(std::string& error);
    // The entries a name finds, tier by tier (docs/ASSET_PACKAGE_FORMAT.md, name lookup), in index order.
    std::vector<std::size_t> Match(std::string_view name) const;
    // Loads one entry (cached); false when it failed.
    bool LoadEntry(std::size_t index, std::string* payload = nullptr);
    void CollectEntry(std::size_t index, std::vector<std::shared_ptr<Asset>>& out) const;
    bool IsAsset(std::size_t index) const;
    bool CheckLoaded(const char* operation) const;

    std::string name_;
    std::string path_;
    std::string fileKey_;
    std::uint64_t offset_ = 0;
    std::uint64_t payloadStart_ = 0;  // from the start of the file
    int fd_ = -1;
    bool loaded_ = true;
    std::vector<Entry> entries_;
    // Lookups cost one hash per tier instead of a pass over the index.
    struct NameIndex {
        std::unordered_map<std::string, std::size_t> exact;
        std::unordered_map<std::string, std::vector<std::size_t>> caseless;  // by the name in lower case
        std::unordered_map<std::string, std::vector<std::size_t>> stems;     // by the stem in lower case
    };
    NameIndex names_;
    // This package's scene registrations, removed when it unloads.
    std::vector<int> sceneRegistrations_;
    struct Loaded {
        bool done = false;
        bool loading = false;
        std::shared_ptr<Asset> main;
        std::vector<std::shared_ptr<Asset>> subAssets;
    };
    std::vector<Loaded> loadedAssets_;
};

}  // namespace Engine
