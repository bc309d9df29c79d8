// The package manifest: its stored form and dependency queries.
#include "engine/assets/asset_bundle_manifest.h"

#include <nlohmann/json.hpp>
#include <set>

namespace Engine {

// Reading is all or nothing: the first malformed record returns nullopt with its reason in error,
// and the records parsed before it are dropped. A dependency's name is not checked against the
// list, so a package may depend on one that has no record of its own.
std::optional<std::vector<AssetBundleManifest::Bundle>> AssetBundleManifest::Parse(const nlohmann::json& data,
                                                                                   std::string& error) {
    if (!data.is_object() || !data.contains("bundles") || !data["bundles"].is_array()) {
        error = "the manifest has no \"bundles\" array";
        return std::nullopt;
    }
    std::vector<Bundle> bundles;
    std::set<std::string> names;
    for (auto& item : data["bundles"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
            error = "a manifest record has no \"name\"";
            return std::nullopt;
        }
        Bundle b;
        b.name = item["name"].get<std::string>();
        // Find returns the first record with a given name, so a second one could not be reached;
        // duplicates are refused here instead.
        if (!names.insert(b.name).second) {
            error = "the package '" + b.name + "' is listed twice";
            return std::nullopt;
        }
        // A missing "dependencies" key means an empty list, while a key holding something else,
        // null included, is an error.
        if (auto deps = item.find("dependencies"); deps != item.end()) {
            if (!deps->is_array()) {
                error = "the dependencies of '" + b.name + "' are not an array";
                return std::nullopt;
            }
            for (auto& d : *deps) {
                if (!d.is_string()) {
                    error = "a dependency of '" + b.name + "' is not a name";
                    return std::nullopt;
                }
                b.dependencies.push_back(d.get<std::string>());
            }
        }
        bundles.push_back(std::move(b));
    }
    return bundles;
}

nlohmann::json AssetBundleManifest::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (auto& b : bundles_) list.push_back({{"name", b.name}, {"dependencies", b.dependencies}});
    return {{"bundles", std::move(list)}};
}

// The pointer refers into bundles_, so it must not be kept past OnUnload, which clears the vector.
const AssetBundleManifest::Bundle* AssetBundleManifest::Find(std::string_view name) const {
    for (auto& b : bundles_)
        if (b.name == name) return &b;
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (auto& b : bundles_) out.push_back(b.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    const Bundle* b = Find(bundleName);
    return b ? b->dependencies : std::vector<std::string>{};
}

// With a needing b and c, b needing d, and d needing a, the result for a is b, c, d: the last step
// back to a is dropped because seen starts with the queried name. A dependency without a record is
// still listed, but adds nothing further.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundleName) const {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen{std::string(bundleName)};
    // Breadth first: direct dependencies, then theirs; seen stops cycles and repeats.
    auto visit = [&](std::string_view name) {
        if (const Bundle* b = Find(name))
            for (auto& d : b->dependencies)
                if (seen.insert(d).second) out.push_back(d);
    };
    visit(bundleName);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A copy rather than a view, because push_back inside visit may reallocate out and move
        // the string being visited.
        const std::string name = out[i];  // out grows while visiting
        visit(name);
    }
    return out;
}

}  // namespace Engine
