// The framework's own texts: the built-in table "Config/GFLanguageConfig" with its English fallbacks, the
// five-language built-in texts, and the language module answering them to the libraries below it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "engine/core/upcall.h"
#include "framework/core/game_frame_entry.h"
#include "framework/files/i_text_table.h"
#include "framework/lang/game_frame_work_lang.h"
#include "framework/lang/lang_module.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

class GameFrameWorkLangTest : public TestSupport::PlayerTest {
protected:
    // Writes a package holding only the built-in table to the place and file name that Resources
    // uses. Call it before the table is first used: the rows are read by the time Instance()
    // returns, as the duplicate-key check below shows.
    void WriteBuiltIn(const std::string& rows) {
        Engine::AssetPackageWriter writer;
        writer.AddText("Config/GFLanguageConfig.json", rows);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(writer.Write(dataPath / Engine::Resources::kPackageFileName));
    }
};

TEST_F(GameFrameWorkLangTest, TextsByKeyFallBackToEnglishForFiveLanguages) {
    // In this raw string "\\n" is a JSON escape for a backslash and an n, so the loaded text holds
    // two characters and not a line break. The static Get turns them into one.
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
    // The row has texts for these five languages, yet the English text is the answer.
    for (auto lang : {ELangType::AR, ELangType::Th, ELangType::Sv, ELangType::Ro, ELangType::Ni})
        EXPECT_EQ(table.Get("GF.SaveDataError", lang), "Save failed") << ToString(lang);
    EXPECT_EQ(table.Get("GF.SaveDataError", ELangType::KO), "") << "a known key without the column is empty";
    // A key with no row answers itself, unlike a known key without a column, which answers an
    // empty text.
    EXPECT_EQ(table.Get("unknown", ELangType::EN), "unknown");

    LangModule::LangTypeStatic = ELangType::Th;
    // The static Get takes its language from LangTypeStatic. Thai has no column in this row, and
    // the English text is used.
    EXPECT_EQ(GameFrameWorkLang::Get("Sdk_NoAdsTips"), "No ads\nnow");
    EXPECT_EQ(GameFrameWorkLang::Get("a\\nb"), "a\nb");
}

TEST_F(GameFrameWorkLangTest, TheLanguageModuleAnswersTheTableBelowItOnlyWhileItLivesAndRuns) {
    WriteBuiltIn(R"([{"id": "GF.SaveDataError", "ZH_CN": "保存失败", "EN": "Save failed"}])");
    // Looks up the installed answerer on every call, so the same lambda shows each change of the
    // module below.
    const auto text = [](const std::string& key) { return Engine::Upcall<ITextTable>::Get().Text(key); };
    EXPECT_EQ(text("GF.SaveDataError"), "GF.SaveDataError") << "no language module: a key answers itself";

    auto lang = GameFrameEntry::GetModule<LangModule>();
    EXPECT_EQ(text("GF.SaveDataError"), "保存失败");
    LangModule::LangTypeStatic = ELangType::EN;
    EXPECT_EQ(text("GF.SaveDataError"), "Save failed");
    EXPECT_EQ(text("unknown"), "unknown");

    // end takes the pointer by reference so that an ending can drop the test's own hold on the
    // module before the registry shuts down.
    struct Ending {
        const char* name;
        std::function<void(std::shared_ptr<LangModule>&)> end;
    };
    const Ending endings[] = {
        {"module shut down", [](std::shared_ptr<LangModule>& m) { m->Shutdown(); }},
        {"registry shut down with the module initialised",
         [](std::shared_ptr<LangModule>& m) {
             // Initialises the module first, which is what separates this ending from the last
             // one, where the registry only drops it.
             GameFrameEntry::Initialize(m, nullptr);
             m.reset();
             GameFrameEntry::Shutdown();
         }},
        {"registry shut down before the module was initialised (dropped, not shut down)",
         [](std::shared_ptr<LangModule>& m) {
             m.reset();
             GameFrameEntry::Shutdown();
         }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        // The first round uses the module from above; later rounds need a new one, since each
        // round ends by dropping it.
        if (!lang) lang = GameFrameEntry::GetModule<LangModule>();
        LangModule::LangTypeStatic = ELangType::EN;
        ASSERT_EQ(text("GF.SaveDataError"), "Save failed");
        e.end(lang);
        EXPECT_EQ(text("GF.SaveDataError"), "GF.SaveDataError");
        lang.reset();
        // After the first ending the registry still holds the module that was shut down. Clearing
        // the registry makes the next GetModule build a new one.
        GameFrameEntry::Shutdown();
    }

    // An older module's end leaves a newer module's answers alone.
    auto older = std::make_shared<LangModule>();
    // Both are built directly, without the registry. The newer one takes over the answers while
    // the older still lives.
    auto newer = std::make_shared<LangModule>();
    older->Shutdown();
    // Tests both ways an older module can end, Shutdown and then destruction. Neither may remove
    // the newer module's installation.
    older.reset();
    EXPECT_EQ(text("GF.SaveDataError"), "Save failed");
    newer.reset();
    EXPECT_EQ(text("GF.SaveDataError"), "GF.SaveDataError");
}

TEST_F(GameFrameWorkLangTest, AMissingTableLogsAndKeysAnswerThemselves) {
    EXPECT_EQ(GameFrameWorkLang::Get("GF.SaveDataError"), "GF.SaveDataError");
    // No package was written in this test, so loading fails with a logged error and not an
    // exception.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "GFLanguageConfig配置文件不存在"));
}

TEST_F(GameFrameWorkLangTest, BuiltInTextsByKeyInTheFiveLanguagesAndEnglishElsewhere) {
    struct Case {
        ELangType lang;
        GameFrameWorkLangKey key;
        const char* text;
    };
    // Russian and Dutch have no built-in text of their own and give the English one. An empty text
    // is a valid answer here: the enum key does not fall back to its name.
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
        // The language is read at the time of each call, so changing the static is enough.
        LangModule::LangTypeStatic = c.lang;
        EXPECT_EQ(GameFrameWorkLang::Get(c.key), c.text) << ToString(c.lang);
    }
    LangModule::LangTypeStatic = ELangType::ZH_CN;
    EXPECT_FALSE(GameFrameWorkLang::Get(GameFrameWorkLangKey::AntiAddictionTips).empty());
    EXPECT_FALSE(GameFrameWorkLang::Get(GameFrameWorkLangKey::Login_LoginTimeOut).empty());
}
