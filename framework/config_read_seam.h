// Where the rewarded-video table reaches the framework's configuration package; until the configuration
// reader wires the hook, no package is loaded.
#pragma once
#include <functional>
#include <memory>

#include "engine/asset_package.h"
#include "engine/statics.h"

namespace GameFramework::Seams {

struct ConfigRead {
    // ConfigRead's configuration package, or null while it is not loaded.
    static inline std::function<std::shared_ptr<Engine::AssetPackage>()> ConfigBundleHook;

    static std::shared_ptr<Engine::AssetPackage> ConfigBundle() {
        auto bundle = ConfigBundleHook ? ConfigBundleHook() : nullptr;
        return bundle && bundle->isLoaded() ? bundle : nullptr;
    }
};

inline const bool kConfigReadSeamReset =
    Engine::Statics::OnReset([] { ConfigRead::ConfigBundleHook = nullptr; });

}  // namespace GameFramework::Seams
