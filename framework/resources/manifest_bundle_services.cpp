// Answers of the manifest location services.
#include "framework/resources/manifest_bundle_services.h"

#include "framework/core/plain_name.h"
#include "framework/log/c_log.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {

// Looks names up in one patch manifest and turns the entries into location records, with the path
// built by the concrete service's PathOf. Both lookups go through FindEntry, so a missing entry
// and a stored name that is not plain give the same answer: a record with an empty local path.
std::optional<PatchElementView> ManifestBundleServices::FindEntry(const std::string& name) const {
    auto entry = m_Manifest.Find(name);
    if (!entry) {
        CLog::Warning("Not found element in patch manifest : " + name);
        return std::nullopt;
    }
    // The stored name becomes a path: a manifest must not reach outside the package folder.
    if (!IsPlainName(entry->ObfuscatorName)) {
        CLog::Error("The package file name [" + std::string(entry->ObfuscatorName) + "] of [" + name +
                    "] is not a plain file name; the package is not read");
        return std::nullopt;
    }
    return entry;
}

BundleAssetInfo ManifestBundleServices::GetAssetBundleInfo(const std::string& bundleName) {
    const auto entry = FindEntry(bundleName);
    // The empty path makes AssetBundleManager::Locate return false.
    if (!entry) return BundleAssetInfo(bundleName, "");
    // The remote URL is left empty because Locate refuses a package that still has one.
    return BundleAssetInfo(bundleName, PathOf(std::string(entry->ObfuscatorName)), "", entry->Version,
                           m_Manifest.IsEncrypAB);
}

RawAssetInfo ManifestBundleServices::GetRawAssetInfo(const std::string& assetName) {
    const auto entry = FindEntry(assetName);
    if (!entry) return RawAssetInfo(assetName, "");
    return RawAssetInfo(assetName, PathOf(std::string(entry->ObfuscatorName)), "", entry->Version,
                        m_RawAssetsInApp);
}

std::string AppBundleServices::PathOf(const std::string& obfuscatorName) const {
    // Adds no separator, unlike AssetPackBundleServices, so the settings path has to end with it.
    return AppSetting::ABStreamingAssetsPath() + obfuscatorName;
}

}  // namespace GameFramework
