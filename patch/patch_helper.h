// The patch system's process-wide URL roots, its one text decoding of downloaded bytes, and its analytics
// reports (each fills one report class of the SDK bridge and sends it; two also send a progress message).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "patch/app_version_info.h"
#include "patch/down_patch_info.h"

namespace CommonGameModule::Patch {

class PatchHelper {
public:
    // BaseUrl + "/" + package name + "/" + version name + "/": the folder of the version file.
    static std::string WebServerBaseUrl;
    // The CDN root + "/": the root of all patch content (the launcher overwrites it in LAN test mode).
    static std::string OssBaseUrl;
    // OssBaseUrl + CoreResURL + CoreResVersion + "/": the current core patch, set when a version is read.
    static std::string ResWebUrl;
    // The version record the last version read of this process fetched: a later pass (V1) reads none, and
    // its URLs and the versions the launcher copies must be the first pass's.
    static AppVersionInfo LastRemoteVersion;

    // Sets WebServerBaseUrl and OssBaseUrl from the base URL and the SDK bridge; an empty base URL is an
    // error line and leaves every root as it was.
    static void InitPatchHelper(const std::string& BaseUrl);
    // The bytes as UTF-8 text; a byte-order mark stays (as U+FEFF), a malformed piece becomes U+FFFD.
    static std::string HttpBytesToString(std::string_view Bytes);

    // "PatchEvent_SendDownSumCount" {downPatchInfo}, then activity_success DownPatch/DownPatchRes/TotalCount.
    static void ReportDownSumCount(const std::shared_ptr<DownPatchInfo>& downPatchInfo);
    static void ReportDownStart(const std::string& patchName);
    // "PatchEvent_DownOverUpdate" {downPatchInfo}, then res_downloadover.
    static void ReportDownOver(const std::string& patchName,
                               const std::shared_ptr<DownPatchInfo>& downPatchInfo);
    static void ReportDownFail(const std::string& patchName);
    // activity_success: DownPatch, FsmName, Msg.
    static void ReporDownPatchFsmSuccess(const std::string& FsmName, const std::string& Msg);
    // activity_fail: DownPatch, FsmName, ErrorMsg.
    static void ReportDownPatchFsmFail(const std::string& FsmName, const std::string& ErrorMsg);
    static void ReporEnterDownPatchFsm(const std::string& FsmName);
    // The engine log line "1111111", then activity_success CoverPatch/CoreRes or CommonRes.
    static void ReportCoverPatchSuccess(bool IsCoreRes);
    static void ReportCoverPatch(bool IsCoreRes);
    static void ReportCoverPatchFail(bool IsCoreRes, const std::string& ErrorMsg);
    static void ReportCoverPatchEnter();
};

}  // namespace CommonGameModule::Patch
