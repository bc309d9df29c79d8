// A raw asset's location record and its creation line.
#include "framework/resources/raw_asset_info.h"

#include <utility>

#include "framework/log/c_log.h"

namespace GameFramework {

// Fills a raw asset's location record and logs it at construction. Both constructors end in
// LogCreation, so the line shows the members as stored; this one takes no URL, version or in-app
// flag.
RawAssetInfo::RawAssetInfo(std::string assetName, std::string localPath)
    : m_AssetName(std::move(assetName)), m_LocalPath(std::move(localPath)) {
    LogCreation();
}

RawAssetInfo::RawAssetInfo(std::string assetName, std::string localPath, std::string remoteURL,
                           std::int32_t version, bool isInAPP)
    : m_AssetName(std::move(assetName)),
      m_LocalPath(std::move(localPath)),
      m_RemoteURL(std::move(remoteURL)),
      m_Version(version),
      m_IsInAPP(isInAPP) {
    LogCreation();
}

// Builds the line from the members because the constructors' string parameters have been moved
// from by then.
void RawAssetInfo::LogCreation() const {
    CLog::Log(LogTAG::AssetBundles, "CreateRawAssetInfo:AssetName=[" + m_AssetName + "] LocalPath=[" +
                                        m_LocalPath + "] RemoteURL=[" + m_RemoteURL + "] Version=[" +
                                        std::to_string(m_Version) + "]");
}

}  // namespace GameFramework
