// The game name's fallback, the streaming-assets locations and the app's other locations.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "framework/files/file_crypto.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/keyword_encryption.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

class AppSettingTest : public TestSupport::PlayerTest {};

TEST_F(AppSettingTest, GameNameFallsBackToThePackageFolderAndKeepsIt) {
    Engine::Application::SetDataPath("/data/app/com.tessaly.demo-2/base.apk");
    EXPECT_EQ(AppSetting::MineGameName(), "com.tessaly.demo-2");
    Engine::Application::SetDataPath("/elsewhere/other/base.apk");
    EXPECT_EQ(AppSetting::MineGameName(), "com.tessaly.demo-2") << "the derived name is stored";
    AppSetting::MineGameName("demo");
    EXPECT_EQ(AppSetting::MineGameName(), "demo");
}

TEST_F(AppSettingTest, StreamingAssetsPathUsesTheShippedFolderName) {
    AppSetting::MineGameName("demo");
    const std::string base = "jar:file://" + dataPath.string() + "!/assets/Android/";
    EXPECT_EQ(AppSetting::StreamingAssetsPath(), base + "demo/");
    KeywordEncryption::ParseTable(FileCrypto::EncryptText("demo|d1\n"));
    EXPECT_EQ(AppSetting::StreamingAssetsPath(), base + "d1/");
    EXPECT_EQ(AppSetting::StreamingAssetsURL(), base + "d1/");
    EXPECT_EQ(AppSetting::ABStreamingAssetsPath(), base + "d1/");
}

TEST_F(AppSettingTest, DouyinPlatformReadsFromTheRemoteBase) {
    AppSetting::MineGameName("demo");
    AppSetting::EPlatformType = EReleasePlatform::RPWebGL_DY;
    const std::string local = AppSetting::StreamingAssetsPath();
    EXPECT_EQ(AppSetting::StreamingAssetsURL(), local) << "no remote base set";
    AppSetting::Webgl_dy_RemoteURL = "https://cdn.test/dy";
    EXPECT_EQ(AppSetting::StreamingAssetsURL(), "https://cdn.test/dy/Android/demo/");
    EXPECT_EQ(AppSetting::ABStreamingAssetsPath(), "https://cdn.test/dy/Android/demo/");
    EXPECT_TRUE(log->Contains("当前渠道为抖音小游戏，本地资源读取路径改为Remote"));
    AppSetting::EPlatformType = EReleasePlatform::RPGoogle;
    EXPECT_EQ(AppSetting::StreamingAssetsURL(), local);
}

TEST_F(AppSettingTest, OtherLocationsAndTheGameMode) {
    EXPECT_EQ(AppSetting::PersistentDataURL(), "file:///" + persistent.string() + "/Android/");
    EXPECT_EQ(AppSetting::DataPath(), dataPath.string() + "/");
    const std::string exportDir = AppSetting::ExportResBaseDir();
    EXPECT_EQ(exportDir.front(), '/');
    EXPECT_TRUE(exportDir.ends_with("/ProtoConfig/Product/AssetBundles/")) << exportDir;
    EXPECT_EQ(AppSetting::mineGameModelName(), "None");
    AppSetting::SetMineGameModel(MineGameModel::PVPModel);
    EXPECT_EQ(AppSetting::mineGameModel(), MineGameModel::PVPModel);
    EXPECT_EQ(AppSetting::mineGameModelName(), "PVPModel");
}
