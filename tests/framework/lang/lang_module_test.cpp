// The language module: the language choice (project settings, saved choice, locale, library fallbacks), the
// Simplified-Chinese phone check, texts and images by key from the configuration package, and language
// changes that refresh the UI's localized components.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/core/game_object.h"
#include "engine/core/player_prefs.h"
#include "engine/core/upcall.h"
#include "engine/ui/rect_transform.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_project_lang_settings.h"
#include "framework/ui/i_ui_lang.h"
#include "framework/ui/ui_module.h"
#include "tests/framework/resources/resources_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"

using namespace GameFramework;
using L = LocalELangLibrary;

namespace {
// The class name under which the scripted host is given its answers in Locale and SystemLanguage.
constexpr const char* G = VaroSDK::HostSDK::GameActHelper::kClassName;

// A localized component that counts its refreshes.
class CountingLang : public Engine::Component, public IUILang {
public:
    std::string Key() const override { return key; }
    void Key(std::string k) override { key = std::move(k); }
    std::string Value() const override { return value; }
    void Value(std::string v) override { value = std::move(v); }
    // Reads the text through the module at the moment of the refresh, so value also shows which
    // language was in force by then.
    void Refresh() override {
        ++refreshes;
        value = GameFrameEntry::GetModule<LangModule>()->Get(key);
    }
    std::string key, value;
    int refreshes = 0;
};

// Rows for the edge cases: a column in the wrong case beside the right one, a repeated key, an id
// that is not text, and "\\n", which JSON reads as a backslash and an n.
const char* kLanguageRows = R"([
    {"id": "hello", "zh_cn": "你好", "zh_tw": "妳好", "en": "Hello", "ja": "こんにちは", "RU": "wrong case",
     "ru": "Привет"},
    {"id": "lines", "en": "one\\ntwo\\n", "zh_cn": "一\\n二"},
    {"id": "hello", "en": "second row"},
    {"id": 7, "en": "no text id"}
])";
// The "short" row has columns with one name, none and three, where two are expected; "logo" is
// repeated with different names.
const char* kImageRows = R"([
    {"id": "logo", "zh_cn": ["common", "logo_cn"], "en": ["common", "logo_en"]},
    {"id": "logo", "en": ["other", "other"]},
    {"id": "short", "zh_cn": ["common"], "en": [], "ja": ["a", "b", "c"]}
])";
}  // namespace

class LangModuleTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // From here on device questions get scripted answers, so each test chooses its own locale
        // and system language.
        host = TestSupport::ScriptedDeviceHost::Install();
        lang = GameFrameEntry::GetModule<LangModule>();
    }
    // These codes are not ELangType numbers. Code 0 means English and 1 Simplified Chinese, while
    // a saved language of 0 means Simplified Chinese and 2 English.
    void Locale(int code) { host->Answer(G, "getLocaleLanguageCode", code); }
    void SystemLanguage(int answer) { host->Answer(G, "getSystemLanguage", answer); }
    // Writes the configuration package with the two language tables and makes it the loaded one.
    void LoadConfig(const char* texts = kLanguageRows, const char* images = kImageRows) {
        Engine::AssetPackageWriter writer("data/config/gameconfig.pelmor3d");
        writer.AddText("LanguageConfig.json", texts).AddText("MLanguageImageConfig.json", images);
        const auto path = (sandbox / "config.pkg").string();
        // A failed ASSERT returns only from LoadConfig, and the calling test goes on.
        ASSERT_TRUE(writer.Write(path));
        auto package = Engine::AssetPackage::LoadFromFile(path);
        ASSERT_TRUE(package);
        // Sets the package directly, so these tests do not need the resources module.
        ConfigRead::SetConfigBundle(package);
    }
    // True if a line ends with the language tag followed by exactly this body. The body must
    // therefore be complete up to the end of the line; what stands before the tag does not matter.
    bool LangLine(std::string_view body) const {
        const std::string tail = "[Lang:] </color>" + std::string(body);
        for (const auto& line : log->Lines())
            if (line.text.ends_with(tail)) return true;
        return false;
    }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
    std::shared_ptr<LangModule> lang;
};

// One set of inputs for the language choice. An empty saved means that nothing is stored, which
// differs from a stored 0.
struct ChoiceCase {
    const char* name;
    L library;
    ELangType defaultLang;
    std::optional<int> saved;
    int locale;
    ELangType expected;
    const char* line;  // a language-tagged line the choice writes
};

TEST_F(LangModuleTest, LanguageChoiceFromSavedChoiceLocaleAndLibrary) {
    // A valid saved choice wins even outside the library: 5 gives RU with only ZH_CN and EN
    // shipped. Otherwise the locale decides if its language is in the library, so 11 gives JA. If
    // not, the default is used, except that a Simplified phone takes Traditional when that is
    // shipped: locale 1 with ZH_TW and EN gives ZH_TW, not the default EN. Stored values such as
    // 21 or -7 count as nothing stored.
    const ChoiceCase cases[] = {
        {"English phone, Chinese-only app",
         L::ZH_CN,
         ELangType::ZH_CN,
         {},
         0,
         ELangType::ZH_CN,
         "本地版本库没有当前语言[EN]：回退到默认语言[ZH_CN]"},
        {"Simplified phone, Traditional app",
         L::ZH_TW | L::EN,
         ELangType::EN,
         {},
         1,
         ELangType::ZH_TW,
         "本地版本库没有当前语言[ZH_CN]：回退到默认语言[ZH_TW]"},
        {"saved choice outside the library", L::ZH_CN | L::EN, ELangType::EN, 5, 0, ELangType::RU,
         "APP主动设置的语言:5"},
        {"locale outside the table",
         L::ZH_CN | L::EN | L::JA,
         ELangType::JA,
         {},
         12,
         ELangType::JA,
         "不属于5大语言，使用默认语言：JA"},
        {"locale 28 and beyond",
         L::ZH_CN | L::EN,
         ELangType::ZH_CN,
         {},
         28,
         ELangType::ZH_CN,
         "不属于5大语言，使用默认语言：ZH_CN"},
        {"locale of the default",
         L::ZH_CN | L::EN,
         ELangType::EN,
         {},
         0,
         ELangType::EN,
         "不属于5大语言，使用默认语言：EN"},
        {"shipped locale", L::EN | L::JA, ELangType::EN, {}, 11, ELangType::JA, "APP语言环境为:JA"},
        {"both Spanish codes", L::EN | L::SP, ELangType::EN, {}, 7, ELangType::SP, "APP语言环境为:SP"},
        {"Swedish", L::EN | L::Sv, ELangType::EN, {}, 27, ELangType::Sv, "APP语言环境为:Sv"},
        {"stored value above the languages counts as unset", L::EN | L::KO, ELangType::EN, 21, 10,
         ELangType::KO, "检查APP 是否主动设置过语言=[False]"},
        {"negative stored value counts as unset", L::EN | L::KO, ELangType::EN, -7, 10, ELangType::KO,
         "检查APP 是否主动设置过语言=[False]"},
        {"saved zero is a choice", L::EN, ELangType::EN, 0, 0, ELangType::ZH_CN,
         "检查APP 是否主动设置过语言=[True]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        // A choice saved by the previous case would win over this case's locale.
        Engine::PlayerPrefs::DeleteAll();
        if (c.saved) Engine::PlayerPrefs::SetInt("ELangType", *c.saved);
        Locale(c.locale);
        EXPECT_EQ(lang->GetAPPLangType(c.library, c.defaultLang), c.expected);
        // The call returns the language and also leaves it, the default and the library in
        // statics, which the later checks and lookups read.
        EXPECT_EQ(LangModule::LangTypeStatic, c.expected);
        EXPECT_EQ(LangModule::DefaultLangType, c.defaultLang);
        EXPECT_EQ(LangModule::LangLibrary, c.library);
        EXPECT_TRUE(LangLine(c.line)) << c.line;
    }
}

TEST_F(LangModuleTest, FallbackLinesGoToTheConsole) {
    Locale(1);
    lang->GetAPPLangType(L::ZH_TW | L::EN, ELangType::EN);
    // Both lines come from the same call: the fallback to EN is announced, and the shipped
    // Traditional library is used as well.
    EXPECT_TRUE(log->Contains("本地未配置ZH_CN语言库，准备回退到默认语言库--EN"));
    EXPECT_TRUE(log->Contains("本地配置繁体语言库，简体手机使用繁体语言库"));
    EXPECT_TRUE(LangLine("系统语言：1"));
}

namespace {
// The launcher's loaded project settings, as far as the language module reads them.
struct LoadedProjectSettings final : IProjectLangSettings {
    explicit LoadedProjectSettings(ProjectLangFields read) : fields(read) {}
    // Returns the current fields on every call, so a test can change them while the settings stay
    // installed.
    std::optional<ProjectLangFields> LangFields() override { return fields; }
    ProjectLangFields fields;
    // Installs the settings for as long as this object lives. It is declared after fields, so the
    // fields are ready before the installation and are destroyed only after it has ended.
    Engine::UpcallBinding<IProjectLangSettings> binding =
        Engine::Upcall<IProjectLangSettings>::Install(*this);
};
}  // namespace

TEST_F(LangModuleTest, ProjectSettingsReplaceTheArgumentsOnlyWhileLoadedAndWhenTheirCheckPasses) {
    // Code 11 is Japanese. The project library holds it and the arguments do not, so the result
    // tells which of the two was used.
    Locale(11);
    {
        LoadedProjectSettings settings({ELangType::EN, L::EN | L::JA, /*VerifyLangValue=*/true});
        EXPECT_EQ(lang->GetAPPLangType(L::ZH_CN, ELangType::ZH_CN), ELangType::JA);
        EXPECT_TRUE(LangLine("使用工程配置文件里面填写的语言设置：DefaultLang=[EN] LangLibrary=[EN, JA]"));
        EXPECT_EQ(LangModule::LangLibrary, L::EN | L::JA);

        log->Clear();
        // With the check off, the arguments count again although the settings are still installed.
        settings.fields.VerifyLangValue = false;
        EXPECT_EQ(lang->GetAPPLangType(L::ZH_CN, ELangType::ZH_CN), ELangType::ZH_CN);
        EXPECT_FALSE(log->Contains("使用工程配置文件"));
        // Turned on again so that only the end of the settings, and not a failed check, can
        // explain the results after this block.
        settings.fields.VerifyLangValue = true;
    }
    // The settings are gone: the launcher's arguments hold again.
    log->Clear();
    EXPECT_FALSE(Engine::Upcall<IProjectLangSettings>::IsInstalled());
    EXPECT_EQ(lang->GetAPPLangType(L::ZH_CN, ELangType::ZH_CN), ELangType::ZH_CN);
    EXPECT_EQ(LangModule::LangLibrary, L::ZH_CN);
    EXPECT_FALSE(log->Contains("使用工程配置文件"));
}

TEST_F(LangModuleTest, SetLocalLangLibraryStoresTheDefaultsAndChecksTheChinaPhone) {
    Locale(1);
    SystemLanguage(1);
    // Stores both values in GlobalData, chooses the language, here ZH_CN from locale 1, and runs
    // the phone check that sets IsChinaPhone.
    lang->SetLocalLangLibrary(L::ZH_CN | L::EN, ELangType::EN);
    EXPECT_EQ(GlobalData::localELangLibrary, L::ZH_CN | L::EN);
    EXPECT_EQ(GlobalData::appDefaultLangType, ELangType::EN);
    EXPECT_EQ(lang->LangType(), ELangType::ZH_CN);
    EXPECT_TRUE(LangModule::IsChinaPhone);
    EXPECT_TRUE(log->Contains("是否为简体地区：1"));
    EXPECT_TRUE(log->Contains("是否为简体语言：True"));

    // Once cleared it stays cleared, even when both hold again.
    SystemLanguage(0);
    EXPECT_FALSE(LangModule::CheckIsChinaPhone());
    SystemLanguage(1);
    // The region and the language both match again, but the flag was cleared by the call before
    // and is not raised again.
    EXPECT_FALSE(LangModule::CheckIsChinaPhone());
}

TEST_F(LangModuleTest, ChinaPhoneNeedsBothTheSystemAndTheLanguage) {
    SystemLanguage(1);
    LangModule::LangTypeStatic = ELangType::ZH_TW;
    // The system answer alone is not enough: Traditional Chinese does not count as Simplified.
    EXPECT_FALSE(LangModule::CheckIsChinaPhone());
    EXPECT_TRUE(log->Contains("是否为简体语言：False"));
}

TEST_F(LangModuleTest, TextsByKeyWithLineBreaksDuplicatesAndUnknownKeys) {
    LoadConfig();
    Locale(0);
    // The library must include RU and ZH_CN, or the language changes further down would fall back
    // to the default.
    lang->SetLocalLangLibrary(L::ZH_CN | L::EN | L::RU, ELangType::ZH_CN);
    ASSERT_EQ(lang->LangType(), ELangType::EN);
    EXPECT_EQ(lang->Get("hello"), "Hello") << "the first of two rows with one key wins";
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "表[语言表]中有相同键(hello)"));
    // Rows are counted from 0, so the fourth row, whose id is a number, is row 3.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "row 3 of LanguageConfig has no text id"));
    EXPECT_TRUE(LangLine("Lang:设置多语言数据"));
    EXPECT_EQ(lang->Get("lines"), "one\ntwo\n");
    EXPECT_EQ(lang->Get("missing"), "missing");
    EXPECT_EQ(lang->Get("say\\nhi"), "say\nhi") << "a key answering itself follows the line-break rule too";
    EXPECT_EQ(lang->Get(""), "");

    lang->LangType(ELangType::RU);
    EXPECT_EQ(lang->Get("hello"), "Привет") << "columns are matched by their exact names";
    lang->LangType(ELangType::ZH_CN);
    // The line-break rule is applied to the text of whichever language is current, not only to the
    // English one.
    EXPECT_EQ(lang->Get("lines"), "一\n二");
    EXPECT_EQ(lang->Get("hello"), "你好");
}

TEST_F(LangModuleTest, WithoutTheConfigurationPackageKeysAnswerThemselvesUntilItLoads) {
    EXPECT_EQ(lang->Get("hello"), "hello");
    // A failed image lookup still gives two entries, both empty, and not an empty list.
    EXPECT_EQ(lang->GetImageData("logo"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Lang:配置文件AB资源为null"));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Effect:配置文件AB资源为null"));

    LoadConfig();
    // A failed load is not remembered as an empty table, so a package that arrives late is still
    // used.
    EXPECT_EQ(lang->Get("hello"), "你好") << "a later lookup loads the table";
    EXPECT_EQ(lang->GetImageData("logo"), (std::vector<std::string>{"common", "logo_cn"}));
}

TEST_F(LangModuleTest, ImagesByKey) {
    LoadConfig();
    // Set directly, without a language choice, so that the change to EN below finds its language
    // in the library.
    LangModule::LangLibrary = L::ZH_CN | L::EN | L::JA;
    EXPECT_EQ(lang->GetImageData("logo"), (std::vector<std::string>{"common", "logo_cn"}));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "表[多语言图片表]中有相同键(logo)"));
    EXPECT_TRUE(LangLine("Lang:设置多语言数据图片"));
    lang->LangType(ELangType::EN);
    // The first "logo" row wins here too, or the answer would be "other".
    EXPECT_EQ(lang->GetImageData("logo"), (std::vector<std::string>{"common", "logo_en"}));
    EXPECT_EQ(lang->GetImageData("unknown"), (std::vector<std::string>{"", ""}));
}

TEST_F(LangModuleTest, ImagesAlwaysAnswerAnAtlasAndASprite) {
    // Callers index both names; a row whose column is missing, short or long must not make them read past.
    LoadConfig();
    LangModule::LangLibrary = L::ZH_CN | L::EN | L::JA | L::KO;
    struct Case {
        ELangType lang;
        const char* key;
        std::vector<std::string> expected;
        bool warned;
    };
    // A single name is filled up with an empty one, and three are cut to the first two; both cases
    // warn. An empty or absent column gives two empty names without a warning.
    const Case cases[] = {
        {ELangType::ZH_CN, "short", {"common", ""}, true},
        {ELangType::EN, "short", {"", ""}, false},  // an empty column is as good as none
        {ELangType::JA, "short", {"a", "b"}, true},
        {ELangType::KO, "short", {"", ""}, false},  // no column for the language at all
        {ELangType::JA, "logo", {"", ""}, false},
        {ELangType::EN, "logo", {"common", "logo_en"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + ToString(c.lang));
        lang->LangType(c.lang);
        // Cleared after the language change, so that only lines from the lookup itself count.
        log->Clear();
        EXPECT_EQ(lang->GetImageData(c.key), c.expected);
        EXPECT_EQ(log->Contains(Engine::LogLevel::Warning, "instead of an atlas and a sprite"), c.warned);
    }
}

TEST_F(LangModuleTest, AMalformedTableLogsAndAnswersKeys) {
    // The text table is valid JSON but an object where a list is needed, and the image table is
    // not valid JSON at all. Both must behave like tables without rows.
    LoadConfig("{\"id\": \"not a list\"}", "[");
    EXPECT_EQ(lang->Get("hello"), "hello");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "table LanguageConfig is not a JSON list of rows"));
    EXPECT_EQ(lang->GetImageData("logo"), (std::vector<std::string>{"", ""}));
}

class LangChangeTest : public LangModuleTest {
protected:
    void SetUp() override {
        LangModuleTest::SetUp();
        // Loaded before the first refresh, so that the components get real texts and not their
        // keys.
        LoadConfig();
        ui = GameFrameEntry::GetModule<UIModule>();
        GameFrameEntry::Initialize(ui, nullptr);
        // Builds a small tree: Panel under the UI root with an active component, Hidden under
        // Panel with an inactive one, and Outside with no UI parent.
        auto* panel = Engine::GameObject::Create<Engine::RectTransform>("Panel", ui->UIRoot());
        active = panel->AddComponent<CountingLang>();
        active->key = "hello";
        auto* hidden = Engine::GameObject::Create<Engine::RectTransform>("Hidden", panel->transform());
        inactive = hidden->AddComponent<CountingLang>();
        inactive->key = "hello";
        hidden->SetActive(false);
        outside = Engine::GameObject::Create("Outside")->AddComponent<CountingLang>();
        // Starts in ZH_CN with EN as the default. A change to EN is then a real change, and a
        // fallback to the default can be told from keeping the current language.
        Locale(1);
        lang->SetLocalLangLibrary(L::ZH_CN | L::EN, ELangType::EN);
        ASSERT_EQ(lang->LangType(), ELangType::ZH_CN);
    }
    std::shared_ptr<UIModule> ui;
    // The game objects own these components, so a pointer must not be used after its component is
    // destroyed.
    CountingLang* active = nullptr;
    CountingLang* inactive = nullptr;
    CountingLang* outside = nullptr;
};

TEST_F(LangChangeTest, AChangeRefreshesEveryLocalizedComponentUnderTheUIAndSavesTheChoice) {
    lang->LangType(ELangType::EN);
    EXPECT_EQ(lang->LangType(), ELangType::EN);
    EXPECT_EQ(LangModule::LangTypeStatic, ELangType::EN);
    EXPECT_EQ(active->refreshes, 1);
    EXPECT_EQ(inactive->refreshes, 1) << "inactive components are refreshed too";
    EXPECT_EQ(inactive->value, "Hello");
    EXPECT_EQ(outside->refreshes, 0) << "only components under the UI module's canvas";
    // The choice is stored as the language's number, 2 for EN; -1 would mean that nothing was
    // saved.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("ELangType", -1), 2);
    EXPECT_TRUE(LangLine("主动设置语言=EN"));

    // The choice was saved to the store's file: a fresh read of the store sees it.
    const std::string file = Engine::PlayerPrefs::FilePath();
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("ELangType"), std::string::npos);

    lang->LangType(ELangType::EN);
    // The count stays at 1 from the first change, so a repeated value starts no second refresh.
    EXPECT_EQ(active->refreshes, 1) << "setting the current language again changes nothing";
}

TEST_F(LangChangeTest, ALanguageOutsideTheLibraryFallsBackToTheDefaultAndChangesNothingElse) {
    lang->LangType(ELangType::KO);
    EXPECT_EQ(lang->LangType(), ELangType::EN) << "the default language instead";
    // After the fallback the two differ: the module answers EN while the static keeps ZH_CN.
    // Nothing is saved and nothing is refreshed.
    EXPECT_EQ(LangModule::LangTypeStatic, ELangType::ZH_CN);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("ELangType"));
    EXPECT_EQ(active->refreshes, 0);
    EXPECT_EQ(inactive->refreshes, 0);
    EXPECT_TRUE(LangLine("当前选择的语言，本地没有相应的语言库，即将使用默认语言"));

    // The language is already EN from the first fallback, so this checks that an unknown number
    // does not replace it.
    lang->LangType(static_cast<ELangType>(40));
    EXPECT_EQ(lang->LangType(), ELangType::EN) << "a value that names no language is outside every library";
}

TEST_F(LangChangeTest, ARefreshThatDestroysAnotherComponentSkipsIt) {
    struct Destroyer : CountingLang {
        Engine::Component* victim = nullptr;
        void Refresh() override {
            CountingLang::Refresh();
            // DestroyImmediate removes the victim on the spot, in the middle of the refresh and
            // before the victim had its turn.
            if (victim) Engine::DestroyImmediate(victim);
        }
    };
    auto* first = Engine::GameObject::Create<Engine::RectTransform>("First", ui->UIRoot());
    // Puts First ahead of Panel among the root's children, so the destroyer stands before its
    // victim in the hierarchy.
    first->transform()->SetSiblingIndex(0);
    auto* destroyer = first->AddComponent<Destroyer>();
    destroyer->victim = active;
    lang->LangType(ELangType::EN);
    EXPECT_EQ(destroyer->refreshes, 1);
    // Only the component on Panel was destroyed, not Panel itself, so Hidden below it is still
    // refreshed. The pointer active is not read here, as its component no longer exists.
    EXPECT_EQ(inactive->refreshes, 1);
}

TEST_F(LangModuleTest, TheConfigurationPackageLoadsThroughTheResourcesModule) {
    auto services = std::make_shared<TableBundleServices>();
    auto resources = GameFrameEntry::GetModule<ResourcesModule>();
    GameFrameEntry::Initialize(resources, nullptr);
    resources->bundleServices = services;
    GameFrameEntry::Start();
    Engine::AssetPackageWriter writer("data/config/gameconfig.pelmor3d");
    writer.AddText("LanguageConfig.json", kLanguageRows);
    const auto path = (sandbox / "cfg.pkg").string();
    ASSERT_TRUE(writer.Write(path));
    // The entry is keyed by the same bundle name the writer was given, and its path points to the
    // file just written.
    services->entries["data/config/gameconfig.pelmor3d"] = {path, "", false, false};

    // Empty until the callback runs, which separates "not finished" from "finished with a
    // failure".
    std::optional<bool> loaded;
    ConfigRead::LoadConfigBundle([&](bool ok) { loaded = ok; });
    // The load does not finish inside the call, so the package is not ready yet.
    EXPECT_FALSE(ConfigRead::IsConfigBundleLoaded());
    // Limited to 20 rounds, so a load that never calls back fails at the check below and does not
    // hang the test.
    for (int i = 0; i < 20 && !loaded; ++i) {
        // The resources module is driven by its own update call, and Step then moves the player on
        // by a frame.
        GameFrameEntry::ResourcesModuleUpdate(1.0f / 60, 1.0f / 60);
        Step();
    }
    ASSERT_EQ(loaded, std::optional<bool>(true));
    EXPECT_TRUE(ConfigRead::IsConfigBundleLoaded());
    EXPECT_EQ(lang->Get("hello"), "你好");

    // An unloaded package no longer counts as loaded.
    ConfigRead::ConfigBundle()->Unload(false);
    EXPECT_FALSE(ConfigRead::IsConfigBundleLoaded());
}
