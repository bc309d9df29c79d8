// Writes asset packages (docs/ASSET_PACKAGE_FORMAT.md): the content packer's and the tests' side of the
// format.
#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/assets/asset_bundle_manifest.h"

namespace Engine {

class AssetPackageWriter {
public:
    // packageName: the name the manifest knows the package by (may be empty).
    explicit AssetPackageWriter(std::string packageName = {});

    // Adds an entry; throws std::invalid_argument for an empty or over-long name or type, or a name already
    // added. Entries keep the order they were added in.
    AssetPackageWriter& Add(std::string name, std::string type, std::string payload);
    AssetPackageWriter& AddText(std::string name, std::string text);
    AssetPackageWriter& AddPrefab(std::string name, const nlohmann::json& tree);
    AssetPackageWriter& AddScene(std::string name, const nlohmann::json& scene);
    // The entry "AssetBundleManifest".
    AssetPackageWriter& AddManifest(const std::vector<AssetBundleManifest::Bundle>& bundles);

    // The package's bytes.
    std::string Build() const;
    // Writes prefix (an encrypted package's 512 bytes) followed by the package, crash-safely; false with the
    // reason in error when the write fails.
    bool Write(const std::filesystem::path& path, std::string_view prefix = {},
               std::string* error = nullptr) const;

private:
    struct Entry {
        std::string name, type, payload;
    };
    std::string packageName_;
    std::vector<Entry> entries_;
    std::unordered_set<std::string> names_;
};

}  // namespace Engine
