// Where the packer's outputs go: the app's data folder as the app reads it, and the content server's tree
// as the patch system composes its URLs from the version file's members.
#pragma once
#include <string>

#include "tools/pack_description.h"

namespace ContentPacker {

// Relative paths, "/"-separated; folders end in "/". A URL is the same text after the server's root.
class ContentLayout {
public:
    explicit ContentLayout(const PackDescription& description) : d_(description) {}

    // Data folder: the streaming-assets folder of the platform ("assets" on Android, else
    // "StreamingAssets"), then platform + "/" + the game's shipped folder + "/".
    std::string AppFolder() const;
    // The name-mapping table beside the game folders: <streaming>/<platform>/buildpackege.
    std::string KeywordTable() const;
    // The project settings beside it: <streaming>/<platform>/ProjectSettings.json.
    std::string ProjectSettingsFile() const;
    static std::string ResourcesPackage();
    // The launcher scene's screens (the app reads it from the data folder's root before anything else).
    static constexpr const char* kStartScene = "HGameStart.scene.json";

    // Server tree. versionRoot + packageName + "/" + versionName + "/": the folder of "AppVersionInfo.txt".
    std::string VersionFolder() const;
    // cdnRoot + CoreResURL + CoreResVersion + "/".
    std::string CoreFolder() const;
    // cdnRoot + CommonResURL (joined as it is: no separator is added).
    std::string CommonFolder() const;
    std::string Folder(Destination destination) const;

    static constexpr const char* kVersionFile = "AppVersionInfo.txt";
    static constexpr const char* kKeywordTable = "buildpackege";

private:
    static std::string Under(const std::string& root, const std::string& rest);
    const PackDescription& d_;
};

}  // namespace ContentPacker
