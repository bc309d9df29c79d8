// Where a patch package lies locally and remotely; part of the public surface for the game's code.
#pragma once
#include <cstdint>
#include <string>

namespace CommonGameModule::Patch {

class PatchAssetInfo {
public:
    PatchAssetInfo(std::string bundleName, std::string localPath, std::string remoteURL, std::int32_t version)
        : BundleName(std::move(bundleName)),
          LocalPath(std::move(localPath)),
          RemoteURL(std::move(remoteURL)),
          Version(version) {}
    PatchAssetInfo(std::string bundleName, std::string localPath)
        : PatchAssetInfo(std::move(bundleName), std::move(localPath), "", 0) {}

    std::string BundleName;
    // Neither constructor sets it.
    std::string ObfuscatorName;
    std::string LocalPath;
    std::string RemoteURL;
    std::int32_t Version = 0;
};

}  // namespace CommonGameModule::Patch
