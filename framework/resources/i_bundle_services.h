// The package-location service the resources module asks where packages and raw files are read from.
#pragma once
#include <string>

#include "framework/resources/bundle_asset_info.h"
#include "framework/resources/raw_asset_info.h"

namespace GameFramework {

class IBundleServices {
public:
    virtual ~IBundleServices() = default;
    // A downloaded package is complete and correct (and recorded as such).
    virtual bool CheckContentIntegrity(const std::string& bundleName) = 0;
    // Where the package is read from; an empty LocalPath when there is no local copy.
    virtual BundleAssetInfo GetAssetBundleInfo(const std::string& bundleName) = 0;
    virtual RawAssetInfo GetRawAssetInfo(const std::string& assetName) = 0;
    // A local copy exists, so no download is needed.
    virtual bool CheckHaveLocalAsset(const std::string& bundleName) = 0;
};

}  // namespace GameFramework
