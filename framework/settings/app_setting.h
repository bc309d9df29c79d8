// Build constants and process-wide switches: the current game, the release platform, screen facts and the
// app's own locations (streaming assets, persistent data).
#pragma once
#include <string>

#include "framework/settings/e_release_platform.h"
#include "framework/settings/mine_game_model.h"

namespace GameFramework {

class AppSetting {
public:
    static constexpr int BundleOffset = 512;
    static constexpr int GameFrameRate = 60;
    static constexpr const char* ExtName = ".pelmor3d";
    static constexpr const char* UIAtlasDir = "UIAtlas/";
    static constexpr const char* ConfigBundleDir = "Data/Config/";
    static constexpr const char* FGUIBundleDir = "FGUI/";
    static constexpr const char* ABFiles = "ABFiles.txt";
    static constexpr const char* VersionFile = "Version.txt";
    static constexpr const char* BusinessModuleDir = "Script/UI/";
    static constexpr const char* CommonGameModule = "CommonGameModule";
    static constexpr const char* BundleResDir = "Assets/GameRes/BundleRes/";
    static constexpr const char* BundleArtResDir = "Assets/GameRes/ArtRes/";

    // The current game; when none is set, the folder that holds the app's package (the data path's
    // second-to-last part) is taken and kept. "" when the data path has no such part.
    static const std::string& MineGameName();
    static void MineGameName(std::string name);

    static EReleasePlatform EPlatformType;
    static bool IsReleaseAB;
    static bool IsVersionPackage;
    static bool IsIgnoreSDK;
    static bool IsGameColletion;
    static std::string Webgl_dy_RemoteURL;
    static bool IsPortrait;
    static bool isHeightCtrWidthFixedWidth;
    static bool IsBangs;
    static float BangsPixel;
    static int GameId;
    static std::string DynamicABFile;
    static std::string appBuildTestApkVer;

    static MineGameModel mineGameModel() { return s_mineGameModel; }
    static const std::string& mineGameModelName() { return s_mineGameModelName; }
    // Sets the mode and its name (the member's name) together.
    static void SetMineGameModel(MineGameModel model);

    // "Android", "iOS", "OSX", "Windows"; "" on other players.
    static std::string PlatformName();
    // Streaming assets + "/" + platform + "/" + the game's shipped folder + "/".
    static std::string StreamingAssetsPath();
    // As StreamingAssetsPath, from the remote base instead on the RPWebGL_DY platform when one is set.
    static std::string StreamingAssetsURL();
    static std::string ABStreamingAssetsPath();
    static std::string PersistentDataPath();
    static std::string PersistentDataURL();
    static std::string DataPath();
    static std::string ExportResBaseDir();

private:
    static MineGameModel s_mineGameModel;
    static std::string s_mineGameModelName;
};

}  // namespace GameFramework
