// The game's package manifest: every package and the packages it depends on.
#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace Engine {

class AssetBundleManifest : public Asset {
public:
    struct Bundle {
        std::string name;
        std::vector<std::string> dependencies;
    };

    explicit AssetBundleManifest(std::vector<Bundle> bundles) : bundles_(std::move(bundles)) {}

    // Stored form: {"bundles": [{"name": "ui/main", "dependencies": ["ui/common"]}]}; nullopt (with the
    // reason in error) when malformed.
    static std::optional<std::vector<Bundle>> Parse(const nlohmann::json& data, std::string& error);
    nlohmann::json ToJson() const;

    // Package names in stored order.
    std::vector<std::string> GetAllAssetBundles() const;
    // Empty for a package the manifest lacks.
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
    // Every package reached through dependencies, nearest first, each once, never the package itself
    // (also when the dependencies form a cycle).
    std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;

protected:
    void OnUnload() override { bundles_.clear(); }

private:
    const Bundle* Find(std::string_view name) const;
    std::vector<Bundle> bundles_;
};

}  // namespace Engine
