// The patch system's file names and sandbox folders. The folders are the framework's per-game manifest
// and package folders as they were at the first use of any path here, and stay so for the process.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace CommonGameModule::Patch {

class PatchDefine {
public:
    static constexpr const char* AppVersionInfo = "AppVersionInfo.txt";
    static constexpr const char* PatchCache = "PatchCache.Cache";
    static constexpr const char* CoreMainfestFile = "Mainfest.fest";
    static constexpr const char* CommonMainfestFile = "Common.fest";

    // The folders, each ending in "/". Throws std::runtime_error while the framework has not computed the
    // per-game folders (GamePath::FindMineGamePath): the patch files never land in the working folder.
    static const std::string& PrePatchMainfestPath();
    static const std::string& PrePatchAseetsPath();

    static std::string Path_PatchCashe() { return PrePatchMainfestPath() + "PatchCache.Cache"; }
    static std::string Path_TempPatchCashe() { return PrePatchMainfestPath() + "Temp/PatchCache.Cache"; }
    static std::string Path_CoreMainfestFile() { return PrePatchMainfestPath() + "Mainfest.fest"; }
    static std::string Path_TempCoreMainfestFile() { return PrePatchMainfestPath() + "Temp/Mainfest.fest"; }
    static std::string Path_CommonMainfestFile() { return PrePatchMainfestPath() + "Common.fest"; }
    static std::string Path_TempCommonMainfestFile() { return PrePatchMainfestPath() + "Temp/Common.fest"; }

    // The path of a package file in the package folder. A stored file name comes from a manifest or a
    // cache file, so it must be a plain file name: any other is refused with an error line (nullopt).
    static std::optional<std::string> PackagePath(std::string_view obfuscatorName);
    // Whether a stored file name may name a package file; any other is refused with PackagePath's error line.
    static bool IsPackageName(std::string_view obfuscatorName);

private:
    static void Latch();
};

}  // namespace CommonGameModule::Patch
