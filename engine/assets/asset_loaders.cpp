// The registry of entry loaders and the engine's own: text, prefab, manifest, sprite-atlas, font, sprite and
// material entries.
#include "engine/assets/asset_loaders.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/assets/asset_bundle_manifest.h"
#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_format.h"
#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "engine/core/statics.h"
#include "engine/ui/font.h"
#include "engine/ui/material.h"
#include "engine/ui/sprite_atlas.h"

namespace Engine {
namespace {
using Loaders = std::map<std::string, AssetLoaders::Loader, std::less<>>;

// Parses with exceptions turned off, so bad JSON comes back as a discarded value and is turned
// into context.error here. Callers just return null on nullopt, since the reason is already set.
std::optional<nlohmann::json> ParseJson(AssetLoadContext& context) {
    auto data = nlohmann::json::parse(context.payload, nullptr, false);
    if (data.is_discarded()) {
        context.error = "the payload is not valid JSON";
        return std::nullopt;
    }
    return data;
}

// Each loader follows one contract: return the asset, or null with the reason in context.error.
// None of them names the asset after its entry; AssetPackage::LoadEntry does that for assets left
// unnamed.
Loaders Builtins() {
    namespace Format = AssetPackageFormat;
    Loaders loaders;
    loaders.emplace(Format::kTypeTextAsset, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        return std::make_shared<TextAsset>(std::move(context.payload));
    });
    loaders.emplace(Format::kTypePrefab, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        auto tree = ParseJson(context);
        if (!tree) return nullptr;
        if (!tree->is_object()) {
            context.error = "a prefab must be a JSON object";
            return nullptr;
        }
        // The resolver lets the prefab look up assets in its own package first and then in the
        // other loaded ones. Without a package in the context the prefab gets none.
        return std::make_shared<Prefab>(std::move(*tree),
                                        context.package ? context.package->Resolver() : nullptr);
    });
    loaders.emplace(Format::kTypeManifest, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        auto data = ParseJson(context);
        if (!data) return nullptr;
        auto bundles = AssetBundleManifest::Parse(*data, context.error);
        if (!bundles) return nullptr;
        return std::make_shared<AssetBundleManifest>(std::move(*bundles));
    });
    // An atlas's sprites are its sub-assets, so a package answers them by their own names too.
    loaders.emplace(Format::kTypeSpriteAtlas, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        auto atlas = SpriteAtlas::FromJsonText(context.payload, &context.error);
        if (atlas)
            for (const auto& sprite : atlas->GetSprites()) context.subAssets.push_back(sprite);
        return atlas;
    });
    loaders.emplace(Format::kTypeFont, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        return Font::FromJsonText(context.payload, &context.error);
    });
    loaders.emplace(Format::kTypeSprite, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        return Sprite::FromEntryJsonText(context.payload, &context.error);
    });
    loaders.emplace(Format::kTypeMaterial, [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        return Material::FromJsonText(context.payload, &context.error);
    });
    return loaders;
}

// A function-local static is built on first use, so a registration made during static
// initialisation of another source file finds the built-in loaders already in place.
Loaders& R() {
    static Loaders loaders = Builtins();
    return loaders;
}

// Whatever was registered before the first reset (static initialisation) is the set every reset restores.
const bool kReset = Statics::OnReset(
    [] {
        // The snapshot is taken once, by the first reset, which therefore changes nothing. A type
        // registered after it is gone at the next reset, and a built-in replaced after it is
        // restored.
        static std::optional<Loaders> baseline;
        if (!baseline) baseline = R();
        R() = *baseline;
    },
    Statics::Layer::Engine);
}  // namespace

// Registering a type name again replaces its loader, built-in ones included.
void AssetLoaders::Register(std::string typeName, Loader loader) {
    R()[std::move(typeName)] = std::move(loader);
}

bool AssetLoaders::IsRegistered(std::string_view typeName) { return R().find(typeName) != R().end(); }

std::shared_ptr<Asset> AssetLoaders::Load(AssetLoadContext& context) {
    auto it = R().find(context.type);
    if (it == R().end()) {
        context.error = "no loader for the entry type '" + context.type + "'";
        return nullptr;
    }
    // Registering the same type from inside the loader would overwrite the function while it runs,
    // so a copy is called.
    auto loader = it->second;  // a loader may register others
    try {
        auto asset = loader(context);
        // Keeps the promise that null comes with a reason, even when the loader gave none, so that
        // callers can log context.error as it is.
        if (!asset && context.error.empty()) context.error = "the loader returned nothing";
        return asset;
    } catch (const std::exception& e) {
        context.error = std::string("the loader threw: ") + e.what();
        return nullptr;
    }
}

}  // namespace Engine
