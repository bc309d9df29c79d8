// The app's settings and the locations derived from the engine's paths and platform.
#include "framework/settings/app_setting.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/statics.h"
#include "framework/log/c_log.h"
#include "framework/settings/keyword_encryption.h"

namespace GameFramework {

// Holds the process-wide settings as statics and builds the app's locations from them at each
// call, by joining an engine base path with the platform name and, for streaming assets, the game
// name as KeywordEncryption gives it. Of the derived values only the game name is kept, so a
// changed setting shows in the next path asked for. The start values stand both in these
// definitions and in the reset hook, and the two lists have to agree. A game name should be set
// before the first streaming path is built, or the one derived from the data path is used.
EReleasePlatform AppSetting::EPlatformType = EReleasePlatform::None;
bool AppSetting::IsReleaseAB = false;
bool AppSetting::IsVersionPackage = false;
bool AppSetting::IsIgnoreSDK = false;
bool AppSetting::IsGameColletion = false;
std::string AppSetting::Webgl_dy_RemoteURL;
bool AppSetting::IsPortrait = false;
bool AppSetting::isHeightCtrWidthFixedWidth = true;
bool AppSetting::IsBangs = false;
float AppSetting::BangsPixel = 0;
int AppSetting::GameId = 0;
std::string AppSetting::DynamicABFile;
std::string AppSetting::appBuildTestApkVer;
MineGameModel AppSetting::s_mineGameModel = MineGameModel::None;
std::string AppSetting::s_mineGameModelName = "None";

namespace {
// Empty means not set: the getter then derives a name and stores it here.
std::string g_mineGameName;

const bool kReset = Engine::Statics::OnReset(
    [] {
        g_mineGameName.clear();
        AppSetting::EPlatformType = EReleasePlatform::None;
        AppSetting::IsReleaseAB = false;
        AppSetting::IsVersionPackage = false;
        AppSetting::IsIgnoreSDK = false;
        AppSetting::IsGameColletion = false;
        AppSetting::Webgl_dy_RemoteURL.clear();
        AppSetting::IsPortrait = false;
        AppSetting::isHeightCtrWidthFixedWidth = true;
        AppSetting::IsBangs = false;
        AppSetting::BangsPixel = 0;
        AppSetting::GameId = 0;
        AppSetting::DynamicABFile.clear();
        AppSetting::appBuildTestApkVer.clear();
        // Goes through the setter because the mode and its name are private, and so that both
        // return to None together.
        AppSetting::SetMineGameModel(MineGameModel::None);
    },
    Engine::Statics::Layer::Framework);

// The data path's second-to-last "/"-separated part, when it has one.
std::optional<std::string> PackageFolderName(const std::string& dataPath) {
    // For "/a/pkg/base.apk" last is 6 and before is 2, so three characters from index 3 are taken:
    // "pkg".
    const size_t last = dataPath.rfind('/');
    if (last == std::string::npos) return std::nullopt;
    // When the only slash is at index 0, last - 1 would wrap round to the largest size_t and the
    // search would find that same slash again. The guard makes "/base.apk" give an empty name
    // instead.
    const size_t before = last == 0 ? std::string::npos : dataPath.rfind('/', last - 1);
    // Without an earlier slash the part begins at index 0: "pkg/base.apk" gives the first three
    // characters, "pkg".
    return dataPath.substr(before == std::string::npos ? 0 : before + 1,
                           before == std::string::npos ? last : last - before - 1);
}

std::string GameFolderUnder(const std::string& base) {
    return base + "/" + AppSetting::PlatformName() + "/" +
           KeywordEncryption::GetValue(AppSetting::MineGameName()) + "/";
}
}  // namespace

const std::string& AppSetting::MineGameName() {
    // A derived name is stored, so later calls return it without looking at the data path. While
    // none can be derived the name stays empty, and each call tries and logs again. The reference
    // returned is to the shared string, so a later set or reset changes what the caller sees
    // through it.
    if (g_mineGameName.empty()) {
        const auto& dataPath = Engine::Application::dataPath();
        if (auto folder = PackageFolderName(dataPath))
            g_mineGameName = *folder;
        else
            CLog::Error("AppSetting: no game name is set and the data path has no folder to take it from: " +
                        dataPath);
    }
    return g_mineGameName;
}

// Setting an empty name makes the next read derive one from the data path again.
void AppSetting::MineGameName(std::string name) { g_mineGameName = std::move(name); }

void AppSetting::SetMineGameModel(MineGameModel model) {
    s_mineGameModel = model;
    s_mineGameModelName = ToString(model);
}

// The text becomes a folder part of the streaming and persistent paths, so a changed spelling
// points the app at other folders.
std::string AppSetting::PlatformName() {
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::Android: return "Android";
        case Engine::RuntimePlatform::IPhonePlayer: return "iOS";
        case Engine::RuntimePlatform::OSXEditor: return "OSX";
        case Engine::RuntimePlatform::WindowsEditor:
        case Engine::RuntimePlatform::WindowsPlayer: return "Windows";
        case Engine::RuntimePlatform::LinuxPlayer: break;
    }
    return "";
}

std::string AppSetting::StreamingAssetsPath() {
    return GameFolderUnder(Engine::Application::streamingAssetsPath());
}

std::string AppSetting::StreamingAssetsURL() {
    // Both conditions are needed: on RPWebGL_DY without a remote address the local streaming path
    // is still used.
    if (EPlatformType == EReleasePlatform::RPWebGL_DY && !Webgl_dy_RemoteURL.empty()) {
        CLog::Log(LogTAG::GFDefault, "当前渠道为抖音小游戏，本地资源读取路径改为Remote");
        return GameFolderUnder(Webgl_dy_RemoteURL);
    }
    return StreamingAssetsPath();
}

std::string AppSetting::ABStreamingAssetsPath() { return StreamingAssetsURL(); }

std::string AppSetting::PersistentDataPath() {
    return Engine::Application::persistentDataPath() + "/" + PlatformName() + "/";
}

std::string AppSetting::PersistentDataURL() { return "file:///" + PersistentDataPath(); }

std::string AppSetting::DataPath() { return Engine::Application::dataPath() + "/"; }

std::string AppSetting::ExportResBaseDir() {
    // The relative path is resolved against the process's current directory, so the result depends
    // on where the program was started. The folder need not exist.
    std::string full = std::filesystem::absolute("ProtoConfig/Product/AssetBundles/").string();
    // Windows gives backslashes here, while the other paths in this class are joined with "/".
    std::replace(full.begin(), full.end(), '\\', '/');
    return full;
}

}  // namespace GameFramework
