// Where a package is read from: a local copy, or the URL to fetch it from, with its patch level.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace GameFramework {

class BundleAssetInfo {
public:
    BundleAssetInfo(std::string bundleName, std::string localPath)
        : m_BundleName(std::move(bundleName)), m_LocalPath(std::move(localPath)) {}
    BundleAssetInfo(std::string bundleName, std::string localPath, std::string remoteURL,
                    std::int32_t version, bool isEncrypAB)
        : IsEncrypAB(isEncrypAB),
          m_BundleName(std::move(bundleName)),
          m_LocalPath(std::move(localPath)),
          m_RemoteURL(std::move(remoteURL)),
          m_Version(version) {}

    const std::string& BundleName() const { return m_BundleName; }
    // Neither constructor sets it: it stays empty.
    const std::string& ObfuscatorName() const { return m_ObfuscatorName; }
    // Empty when there is no readable local copy.
    const std::string& LocalPath() const { return m_LocalPath; }
    // Empty when a local copy exists.
    const std::string& RemoteURL() const { return m_RemoteURL; }
    std::int32_t Version() const { return m_Version; }

    // The file starts with the 512-byte prefix that the loader skips.
    bool IsEncrypAB = false;

private:
    std::string m_BundleName;
    std::string m_ObfuscatorName;
    std::string m_LocalPath;
    std::string m_RemoteURL;
    std::int32_t m_Version = 0;
};

}  // namespace GameFramework
