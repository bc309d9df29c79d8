// Composition of the packer's output paths, mirroring how the app and the patch system build them.
#include "tools/content_layout.h"

#include "engine/assets/resources.h"
#include "framework/settings/project_settings.h"

namespace ContentPacker {

std::string ContentLayout::Under(const std::string& root, const std::string& rest) {
    if (root.empty()) return rest;
    return root.back() == '/' ? root + rest : root + "/" + rest;
}

std::string ContentLayout::AppFolder() const {
    const std::string streaming = d_.platform == "Android" ? "assets" : "StreamingAssets";
    return streaming + "/" + d_.platform + "/" + d_.shippedFolder + "/";
}

std::string ContentLayout::KeywordTable() const {
    const std::string streaming = d_.platform == "Android" ? "assets" : "StreamingAssets";
    return streaming + "/" + d_.platform + "/" + kKeywordTable;
}

std::string ContentLayout::ProjectSettingsFile() const {
    const std::string streaming = d_.platform == "Android" ? "assets" : "StreamingAssets";
    return streaming + "/" + d_.platform + "/" + GameFramework::ProjectSettings::FileName;
}

std::string ContentLayout::ResourcesPackage() { return Engine::Resources::kPackageFileName; }

std::string ContentLayout::VersionFolder() const {
    return Under(d_.versionRoot, d_.packageName + "/" + d_.versionName + "/");
}

std::string ContentLayout::CoreFolder() const {
    return Under(d_.cdnRoot, d_.core.url + std::to_string(d_.core.version) + "/");
}

std::string ContentLayout::CommonFolder() const { return Under(d_.cdnRoot, d_.common.url); }

std::string ContentLayout::Folder(Destination destination) const {
    switch (destination) {
        case Destination::App: return AppFolder();
        case Destination::Core: return CoreFolder();
        case Destination::Common: return CommonFolder();
    }
    return {};
}

}  // namespace ContentPacker
