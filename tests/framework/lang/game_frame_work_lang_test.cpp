// The framework's own texts: the built-in table "Config/GFLanguageConfig" with its English fallbacks, the
// five-language built-in texts, and the file services' seam wired to them.
#include <gtest/gtest.h>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "framework/core/game_frame_work_lang_seam.h"
#include "framework/lang/game_frame_work_lang.h"
#include "framework/lang/lang_module.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

class GameFrameWorkLangTest : public TestSupport::PlayerTest {
protected:
    void WriteBuiltIn(const std::string& rows) {
        Engine::AssetPackageWriter writer;
        writer.AddText("Config/GFLanguageConfig.json", rows);
        ASSERT_TRUE(writer.Write(dataPath / Engine::Resources::kPackageFileName));
    }
};

TEST_F(GameFrameWorkLangTest, TextsByKeyFallBackToEnglishForFiveLanguages) {
    WriteBuiltIn(R"([
        {"id": "GF.SaveDataError", "ZH_CN": "保存失败", "EN": "Save failed", "JA": "保存に失敗", "Tr": "Kayıt",
         "AR": "arabic", "Th": "thai", "Sv": "swedish", "Ro": "romanian", "Ni": "dutch"},
        {"id": "Sdk_NoAdsTips", "EN": "No ads\\nnow"},
        {"id": "GF.SaveDataError", "EN": "second"}
    ])");
    auto& table = GameFrameWorkLang::Instance();
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "表[GFLanguageConfig]中有相同键(GF.SaveDataError)"));
    EXPECT_EQ(table.Get("GF.SaveDataError", ELangType::ZH_CN), "保存失败");
    EXPECT_EQ(table.Get("GF.SaveDataError", ELangType::JA), "保存に失敗");
    EXPECT_EQ(table.Get("GF.SaveDataError", ELangType::Tr), "Kayıt");
    for (auto lang : {ELangType::AR, ELangType::Th, ELangType::Sv, ELangType::Ro, ELangType::Ni})
        EXPECT_EQ(table.Get("GF.SaveDataError", lang), "Save failed") << ToString(lang);
    EXPECT_EQ(table.Get("GF.SaveDataError", ELangType::KO), "") << "a known key without the column is empty";
    EXPECT_EQ(table.Get("unknown", ELangType::EN), "unknown");

    LangModule::LangTypeStatic = ELangType::Th;
    EXPECT_EQ(GameFrameWorkLang::Get("Sdk_NoAdsTips"), "No ads\nnow");
    EXPECT_EQ(GameFrameWorkLang::Get("a\\nb"), "a\nb");
}

TEST_F(GameFrameWorkLangTest, TheFileServicesSeamReachesTheTable) {
    WriteBuiltIn(R"([{"id": "GF.SaveDataError", "ZH_CN": "保存失败", "EN": "Save failed"}])");
    EXPECT_EQ(Seams::GameFrameWorkLang::Get("GF.SaveDataError"), "保存失败");
    LangModule::LangTypeStatic = ELangType::EN;
    EXPECT_EQ(Seams::GameFrameWorkLang::Get("GF.SaveDataError"), "Save failed");
    EXPECT_EQ(Seams::GameFrameWorkLang::Get("unknown"), "unknown");
    Seams::GameFrameWorkLang::GetHook = [](const std::string&) { return std::string("hooked"); };
    EXPECT_EQ(Seams::GameFrameWorkLang::Get("GF.SaveDataError"), "hooked") << "a test's hook comes first";
}

TEST_F(GameFrameWorkLangTest, AMissingTableLogsAndKeysAnswerThemselves) {
    EXPECT_EQ(GameFrameWorkLang::Get("GF.SaveDataError"), "GF.SaveDataError");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "GFLanguageConfig配置文件不存在"));
}

TEST_F(GameFrameWorkLangTest, BuiltInTextsByKeyInTheFiveLanguagesAndEnglishElsewhere) {
    struct Case {
        ELangType lang;
        GameFrameWorkLangKey key;
        const char* text;
    };
    const Case cases[] = {
        {ELangType::ZH_CN, GameFrameWorkLangKey::VideoNoReady, "广告尚未准备好"},
        {ELangType::ZH_TW, GameFrameWorkLangKey::VideoNoReady, "廣告尚未準備好"},
        {ELangType::EN, GameFrameWorkLangKey::VideoNoReady, "The ad is not ready"},
        {ELangType::JA, GameFrameWorkLangKey::VideoNoReady, "広告はまだ用意されていない"},
        {ELangType::KO, GameFrameWorkLangKey::VideoNoReady, "광고가 현재 준비 중입니다"},
        {ELangType::RU, GameFrameWorkLangKey::VideoNoReady, "The ad is not ready"},
        {ELangType::Ni, GameFrameWorkLangKey::True, "Yes"},
        {ELangType::ZH_TW, GameFrameWorkLangKey::True, "確認"},
        {ELangType::ZH_CN, GameFrameWorkLangKey::Fasle, "取消"},
        {ELangType::KO, GameFrameWorkLangKey::Fasle, "No"},
        {ELangType::EN, GameFrameWorkLangKey::AntiAddictionTips, ""},
    };
    for (const auto& c : cases) {
        LangModule::LangTypeStatic = c.lang;
        EXPECT_EQ(GameFrameWorkLang::Get(c.key), c.text) << ToString(c.lang);
    }
    LangModule::LangTypeStatic = ELangType::ZH_CN;
    EXPECT_FALSE(GameFrameWorkLang::Get(GameFrameWorkLangKey::AntiAddictionTips).empty());
    EXPECT_FALSE(GameFrameWorkLang::Get(GameFrameWorkLangKey::Login_LoginTimeOut).empty());
}
