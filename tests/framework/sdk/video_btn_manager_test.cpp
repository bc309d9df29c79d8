// The rewarded-video table: read from a real configuration package at the first lookup, duplicate keys, a
// package that is not loaded yet, a missing table, bad rows, the game's own table and the bridge's re-read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/sdk/video_btn_manager.h"
#include "tests/framework/sdk/bridge_fixture.h"

using GameFramework::ConfigRead;
using GameFramework::SDK::BtnShowType;
using GameFramework::SDK::VideoBtnData;
using GameFramework::SDK::VideoBtnManager;
using VaroSDK::VideFlag;

namespace {
// Two rows behind the header text the table tool writes before the list.
constexpr const char* kTable = R"(VideoBtnConfig v3
[
  {"id": 1, "videFlag": 1, "showType": 2, "AudioId": 7, "Video_param1": "shop", "Video_param2": "gold",
   "ReportLable": "商店"},
  {"id": 2, "videFlag": 2, "showType": 0}
])";
}  // namespace

class VideoBtnTableTest : public BridgeTest {
protected:
    // Writes a configuration package holding table (none when null) and makes it the loaded one.
    void InstallPackage(const char* table) {
        if (bundle) bundle->Unload(false);
        Engine::AssetPackageWriter writer("gameconfig");
        writer.AddText("Other", "[]");
        if (table) writer.AddText(VideoBtnManager::kTableName, table);
        const auto path = sandbox / ("gameconfig" + std::to_string(++packages_));
        ASSERT_TRUE(writer.Write(path));
        bundle = Engine::AssetPackage::LoadFromFile(path.string());
        ASSERT_TRUE(bundle);
        ConfigRead::SetConfigBundle(bundle);
    }
    int Reads() const {
        int n = 0;
        for (const auto& line : log->Lines()) n += line.text.ends_with("videoBtn:读取视频按钮数据");
        return n;
    }

    std::shared_ptr<Engine::AssetPackage> bundle;

private:
    int packages_ = 0;
};

TEST_F(VideoBtnTableTest, RowsComeFromThePackageOnceWithEveryField) {
    InstallPackage(kTable);
    auto row = VideoBtnManager::GetVideoBtnData(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, 1);
    EXPECT_EQ(row->videFlag, VideFlag::Flag2);
    EXPECT_EQ(row->showType, BtnShowType::MultipleShow);
    EXPECT_EQ(row->AudioId, 7);
    EXPECT_EQ(row->Video_param1, "shop");
    EXPECT_EQ(row->Video_param2, "gold");
    EXPECT_EQ(row->ReportLable, "商店");

    auto second = VideoBtnManager::GetVideoBtnData(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->videFlag, VideFlag::Flag3);
    EXPECT_EQ(second->showType, BtnShowType::Condition);
    EXPECT_EQ(second->ReportLable, "");
    EXPECT_EQ(Reads(), 1);

    EXPECT_FALSE(VideoBtnManager::GetVideoBtnData(9));
    EXPECT_TRUE(log->Contains("未找到视频按钮数据===[9]"));
    EXPECT_EQ(Reads(), 1);
}

TEST_F(VideoBtnTableTest, FirstRowOfADuplicateKeyWins) {
    InstallPackage(R"([{"id": 3, "AudioId": 1}, {"id": 3, "AudioId": 2}, {"id": 4}])");
    ASSERT_TRUE(VideoBtnManager::GetVideoBtnData(3));
    EXPECT_EQ(VideoBtnManager::GetVideoBtnData(3)->AudioId, 1);
    EXPECT_TRUE(VideoBtnManager::GetVideoBtnData(4));
    EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "表[视频表]中有相同键(3)"));
}

TEST_F(VideoBtnTableTest, LookupBeforeThePackageIsLoadedTriesAgainLater) {
    EXPECT_FALSE(VideoBtnManager::GetVideoBtnData(1));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "videoBtn:配置文件AB资源为null"));
    EXPECT_FALSE(VideoBtnManager::IsLoaded());

    InstallPackage(kTable);
    bundle->Unload(false);
    EXPECT_FALSE(VideoBtnManager::GetVideoBtnData(1)) << "an unloaded package counts as none";
    EXPECT_FALSE(VideoBtnManager::IsLoaded());

    InstallPackage(kTable);
    EXPECT_TRUE(VideoBtnManager::GetVideoBtnData(1));
    EXPECT_TRUE(VideoBtnManager::IsLoaded());
}

TEST_F(VideoBtnTableTest, MissingOrUnreadableTableLoadsEmptyAndIsNotReadAgain) {
    for (const char* table : {static_cast<const char*>(nullptr), "no list here", "[1, 2"}) {
        SCOPED_TRACE(table ? table : "missing");
        VideoBtnManager::ClearLoaded();
        InstallPackage(table);
        log->Clear();
        EXPECT_FALSE(VideoBtnManager::GetVideoBtnData(1));
        EXPECT_TRUE(VideoBtnManager::IsLoaded());
        EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u);
        EXPECT_FALSE(VideoBtnManager::GetVideoBtnData(1));
        EXPECT_EQ(Reads(), 1);
    }
}

TEST_F(VideoBtnTableTest, BadRowsAndFieldsAreLoggedAndSkipped) {
    const auto rows = VideoBtnManager::ParseRows(
        R"([5, {"videFlag": 1}, {"id": "6"}, {"id": 7, "AudioId": "x", "ReportLable": 3, "Video_param1": "p"},
            {"id": 8, "showType": null}])");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[0].AudioId, 0);
    EXPECT_EQ(rows[0].ReportLable, "");
    EXPECT_EQ(rows[0].Video_param1, "p");
    EXPECT_EQ(rows[1].id, 8);
    EXPECT_EQ(rows[1].showType, BtnShowType::Condition);
    const auto errors = log->Texts(Engine::LogLevel::Error);
    EXPECT_EQ(errors.size(), 5u);  // three rows without an integer id, two fields of the wrong kind
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "row 7: field AudioId is not an integer"));
}

TEST_F(VideoBtnTableTest, GamesTableStaysUntilTheBridgeStartsAgain) {
    InstallPackage(kTable);
    VideoBtnData mine;
    mine.id = 1;
    mine.ReportLable = "mine";
    VideoBtnManager::SetVideoBtnData({{1, mine}});
    EXPECT_EQ(VideoBtnManager::GetVideoBtnData(1)->ReportLable, "mine");
    EXPECT_EQ(Reads(), 0);

    VaroSDK::VaroSDKManager::InitSDK();
    EXPECT_FALSE(VideoBtnManager::IsLoaded());
    EXPECT_EQ(VideoBtnManager::GetVideoBtnData(1)->ReportLable, "商店");
    EXPECT_EQ(Reads(), 1);
}
