// Loaders of typed package entries by type name: the engine registers its own (text, prefab, manifest);
// other engine parts register theirs (sprite atlas, font metrics) the same way.
//
// Loaders registered during static initialisation survive Statics resets; later ones are dropped by a reset.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace Engine {

class AssetPackage;

// One entry being turned into an asset.
struct AssetLoadContext {
    std::string entryName;
    std::string type;
    std::string payload;                    // the entry's bytes; a loader may move from it
    std::shared_ptr<AssetPackage> package;  // to look up other entries of the same package
    std::vector<std::shared_ptr<Asset>>
        subAssets;      // a loader adds an entry's parts here (sprites of an atlas)
    std::string error;  // why the load failed
};

class AssetLoaders {
public:
    // Returns the entry's main asset, or null with context.error set. An asset left unnamed is named after
    // its entry (the last part of the entry name, without extension).
    using Loader = std::function<std::shared_ptr<Asset>(AssetLoadContext&)>;

    static void Register(std::string typeName, Loader loader);
    static bool IsRegistered(std::string_view typeName);
    // Runs the type's loader; null with context.error set when there is none or it fails.
    static std::shared_ptr<Asset> Load(AssetLoadContext& context);
};

}  // namespace Engine
