// Sandbox and streaming-assets paths per platform, the game folders, and names refused as path components.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/statics.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/game_path.h"
#include "framework/settings/global_data.h"
#include "framework/settings/user_data_prefs.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using Engine::RuntimePlatform;
namespace fs = std::filesystem;

class GamePathTest : public TestSupport::PlayerTest {
protected:
    std::string D() const { return dataPath.string(); }
    std::string P() const { return persistent.string(); }
    std::string S() const { return sandbox.string() + "/"; }
};

TEST_F(GamePathTest, PathMatrixPerPlatform) {
    struct Row {
        RuntimePlatform platform;
        std::string platformName, root, gameStreaming, appStreaming;
    };
    const std::string d = D(), p = P(), s = S();
    const Row rows[] = {
        {RuntimePlatform::Android, "Android", p + "/LocalFile/", "jar:file://" + d + "!/assets",
         "jar:file://" + d + "!/assets/Android/demo/"},
        {RuntimePlatform::IPhonePlayer, "iOS", p + "/LocalFile/", "file://" + d + "/Raw",
         d + "/StreamingAssets/iOS/demo/"},
        {RuntimePlatform::WindowsEditor, "Windows", s + "LocalFile/", d + "/StreamingAssets",
         d + "/StreamingAssets/Windows/demo/"},
        {RuntimePlatform::OSXEditor, "OSX", s + "LocalFile/", d + "/StreamingAssets",
         d + "/StreamingAssets/OSX/demo/"},
        {RuntimePlatform::WindowsPlayer, "Windows", s + "LocalFile/", "file://" + d + "/StreamingAssets",
         d + "/StreamingAssets/Windows/demo/"},
        {RuntimePlatform::LinuxPlayer, "", s + "LocalFile/", d + "/StreamingAssets",
         d + "/StreamingAssets//demo/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Engine::RuntimePlatformName(row.platform));
        Engine::Statics::ResetAll();
        Engine::Application::SetDataPath(d);
        Engine::Application::SetPersistentDataPath(p);
        Engine::Application::SetPlatform(row.platform);
        AppSetting::MineGameName("demo");

        EXPECT_EQ(AppSetting::PlatformName(), row.platformName);
        EXPECT_EQ(AppSetting::StreamingAssetsPath(), row.appStreaming);
        EXPECT_EQ(AppSetting::PersistentDataPath(), p + "/" + row.platformName + "/");
        auto& paths = GamePath::Instance();
        EXPECT_EQ(paths.RootPath(), row.root);
        EXPECT_EQ(paths.LogPath(), row.root + "Log/");
        EXPECT_EQ(paths.UserDataPath(), row.root + "UserData/");
        EXPECT_EQ(paths.AssetsDataPath(), row.root + "AssetsData/");
        EXPECT_EQ(paths.StreamingAssetsPath(), row.gameStreaming);
        EXPECT_EQ(paths.PatchAseetsPath(), "") << "unset until FindMineGamePath";
        for (const auto* folder : {&paths.LogPath(), &paths.UserDataPath(), &paths.AssetsDataPath()})
            EXPECT_TRUE(fs::is_directory(*folder)) << *folder;
    }
}

TEST_F(GamePathTest, GameFoldersWithAndWithoutALoggedInUser) {
    AppSetting::MineGameName("demo");
    auto& paths = GamePath::Instance();
    const std::string root = P() + "/LocalFile/";
    ASSERT_TRUE(paths.FindMineGamePath());
    EXPECT_EQ(paths.MineGameDataBasePath(), root + "demo/");
    EXPECT_EQ(paths.MineGameDataPath(), root + "demo/");
    EXPECT_EQ(paths.PatchMainfestPath(), root + "AssetsData/demo/");
    EXPECT_EQ(paths.PatchAseetsPath(), root + "AssetsData/demo/Data/");
    EXPECT_TRUE(fs::is_directory(paths.PatchAseetsPath()));

    UserDataPrefs::OnInit();
    GlobalData::LoginUserID("u42");
    ASSERT_TRUE(paths.ReshMineGameDataPath());
    EXPECT_EQ(paths.MineGameDataPath(), root + "demo/u42/");
    EXPECT_FALSE(fs::exists(paths.MineGameDataPath())) << "ReshMineGameDataPath creates nothing";
    ASSERT_TRUE(paths.FindMineGamePath());
    EXPECT_TRUE(fs::is_directory(root + "demo/u42/"));
}

TEST_F(GamePathTest, GameNamesThatAreNotPlainNamesAreRefused) {
    const std::string names[] = {"../evil", "a/b", "a\\b", "..", "/abs", std::string("nul\0x", 5), "."};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        log->Clear();
        Engine::Statics::ResetAll();
        Engine::Application::SetDataPath(D());
        Engine::Application::SetPersistentDataPath(P());
        AppSetting::MineGameName(name);
        auto& paths = GamePath::Instance();
        EXPECT_FALSE(paths.FindMineGamePath());
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "is not a plain folder name"));
        for (const auto* path : {&paths.MineGameDataBasePath(), &paths.MineGameDataPath(),
                                 &paths.PatchMainfestPath(), &paths.PatchAseetsPath()})
            EXPECT_EQ(*path, "");
        EXPECT_TRUE(fs::is_empty(paths.AssetsDataPath()));
    }
    EXPECT_FALSE(fs::exists(persistent / "evil"));
    EXPECT_FALSE(fs::exists(persistent / "LocalFile/a"));
}

TEST_F(GamePathTest, LoginIdsThatAreNotPlainNamesUseTheSharedGameFolder) {
    AppSetting::MineGameName("demo");
    UserDataPrefs::OnInit();
    auto& paths = GamePath::Instance();
    for (const std::string id : {"../../x", "u/1", "..", "\\u"}) {
        SCOPED_TRACE(id);
        log->Clear();
        GlobalData::LoginUserID(id);
        ASSERT_TRUE(paths.FindMineGamePath());
        EXPECT_EQ(paths.MineGameDataPath(), paths.MineGameDataBasePath());
        EXPECT_TRUE(
            log->Contains(Engine::LogLevel::Error, "the login id [" + id + "] is not a plain folder name"));
    }
    EXPECT_FALSE(fs::exists(persistent / "x"));
    EXPECT_FALSE(fs::exists(persistent / "LocalFile/demo/u"));
}

TEST_F(GamePathTest, DataPathWithoutSlashGivesNoGameNameAndNoCrash) {
    Engine::Application::SetDataPath("nodatapath");
    EXPECT_EQ(AppSetting::MineGameName(), "");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "the data path has no folder"));
    EXPECT_FALSE(GamePath::Instance().FindMineGamePath());
}
