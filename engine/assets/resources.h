// The app's built-in resources: one asset package shipped in the data folder, "<dataPath>/Resources.pkg",
// loaded by path without extension ("HLoadingUI", "Loading/logos_mm").
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_package.h"

namespace Engine {

class Resources {
public:
    static constexpr const char* kPackageFileName = "Resources.pkg";

    // The asset at path, or null (no such asset; a missing or corrupt package logs an error once per try).
    static std::shared_ptr<Asset> Load(std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        auto package = Package();
        return package ? package->LoadAsset<T>(path) : nullptr;
    }
    // The asset at path and its sub-assets (every sprite of an atlas) that are of type T.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view path) {
        std::vector<std::shared_ptr<T>> out;
        if (auto package = Package())
            for (auto& a : package->LoadAssetWithSubAssets(path))
                if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }
    // Completes on a later frame; asset() is null when there is no such asset.
    static std::shared_ptr<AssetPackageRequest> LoadAsync(std::string_view path);

    // The built-in package, opened on first use (and again when the data path changed); null when missing.
    static std::shared_ptr<AssetPackage> Package();
    static std::string PackagePath();
};

}  // namespace Engine
