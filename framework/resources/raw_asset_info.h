// Where a raw (non-package) file is read from: a local copy, or a URL, and whether it ships inside the app.
#pragma once
#include <cstdint>
#include <string>

namespace GameFramework {

class RawAssetInfo {
public:
    // Both constructors write the line "CreateRawAssetInfo:..." (tag AssetBundles).
    RawAssetInfo(std::string assetName, std::string localPath);
    RawAssetInfo(std::string assetName, std::string localPath, std::string remoteURL, std::int32_t version,
                 bool isInAPP);

    const std::string& AssetName() const { return m_AssetName; }
    const std::string& LocalPath() const { return m_LocalPath; }
    const std::string& RemoteURL() const { return m_RemoteURL; }
    std::int32_t Version() const { return m_Version; }
    bool IsInAPP() const { return m_IsInAPP; }

private:
    void LogCreation() const;

    std::string m_AssetName;
    std::string m_LocalPath;
    std::string m_RemoteURL;
    std::int32_t m_Version = 0;
    bool m_IsInAPP = true;
};

}  // namespace GameFramework
