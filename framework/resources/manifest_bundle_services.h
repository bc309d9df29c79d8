// Location services over one manifest: the packages shipped inside the app, or those of a store-delivered
// asset pack, each read from its folder under the entry's stored file name.
#pragma once
#include <optional>
#include <string>

#include "framework/manifest/patch_manifest.h"
#include "framework/resources/i_bundle_services.h"

namespace GameFramework {

class ManifestBundleServices : public IBundleServices {
public:
    BundleAssetInfo GetAssetBundleInfo(const std::string& bundleName) override;
    RawAssetInfo GetRawAssetInfo(const std::string& assetName) override;

    const PatchManifest& Manifest() const { return m_Manifest; }

protected:
    ManifestBundleServices(PatchManifest manifest, bool rawAssetsInApp)
        : m_Manifest(std::move(manifest)), m_RawAssetsInApp(rawAssetsInApp) {}
    // The full path of a stored file name.
    virtual std::string PathOf(const std::string& obfuscatorName) const = 0;

    PatchManifest m_Manifest;

private:
    // The entry of that name whose stored file name is a plain name; logs why when there is none.
    std::optional<PatchElementView> FindEntry(const std::string& name) const;
    bool m_RawAssetsInApp;
};

// Over the app's own "ABFiles.txt": packages lie under AppSetting::ABStreamingAssetsPath.
class AppBundleServices : public ManifestBundleServices {
public:
    explicit AppBundleServices(PatchManifest manifest) : ManifestBundleServices(std::move(manifest), true) {}
    bool CheckContentIntegrity(const std::string&) override { return true; }
    bool CheckHaveLocalAsset(const std::string& bundleName) override {
        return m_Manifest.ContainsByBundleName(bundleName);
    }

protected:
    std::string PathOf(const std::string& obfuscatorName) const override;
};

// Over an asset pack's "ABFiles.txt": packages lie in the pack's folder, which the store has delivered whole.
class AssetPackBundleServices : public ManifestBundleServices {
public:
    AssetPackBundleServices(PatchManifest manifest, std::string folder)
        : ManifestBundleServices(std::move(manifest), false), m_Folder(std::move(folder)) {}
    bool CheckContentIntegrity(const std::string&) override { return true; }
    bool CheckHaveLocalAsset(const std::string&) override { return true; }
    const std::string& Folder() const { return m_Folder; }

protected:
    std::string PathOf(const std::string& obfuscatorName) const override {
        return m_Folder + "/" + obfuscatorName;
    }

private:
    std::string m_Folder;
};

}  // namespace GameFramework
