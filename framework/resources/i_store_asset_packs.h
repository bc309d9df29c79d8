// Where the version module finds a store-delivered asset pack: the SDK bridge's tool component asks the
// device while it lives; without it no pack is there.
#pragma once
#include <string>

#include "engine/core/upcall.h"

namespace GameFramework {

class IStoreAssetPacks {
public:
    virtual ~IStoreAssetPacks() = default;
    // The folder of the pack named moduleName; "" when the pack is not (yet) on the device.
    virtual std::string PackFolder(const std::string& moduleName) = 0;

    struct Neutral;
};

struct IStoreAssetPacks::Neutral final : IStoreAssetPacks {
    std::string PackFolder(const std::string&) override { return {}; }
};

}  // namespace GameFramework
