// The project settings file: the packer writes it into the app's data with the signing key's public key,
// where the version module's start-up reads it and installs it for the language module while it lives.
#include <gtest/gtest.h>

#include "engine/core/upcall.h"
#include "framework/core/game_frame_entry.h"
#include "framework/resources/version_mondule.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/i_project_lang_settings.h"
#include "framework/settings/project_settings.h"
#include "tests/tools/packer_fixture.h"

using namespace ContentPacker;
using GameFramework::ELangType;
using GameFramework::IProjectLangSettings;
using GameFramework::VersionMondule;
using Json = nlohmann::json;
using L = GameFramework::LocalELangLibrary;

class ProjectSettingsPackTest : public PackerTest {
protected:
    // The base SetUp assigns the whole description, so the settings can only be added after it.
    void SetUp() override {
        PackerTest::SetUp();
        // The outer braces become a JSON object because each element is a pair that starts with a
        // string; the three language names become an array.
        description["projectSettings"] = {{"DefaultLang", "EN"}, {"LangLibrary", {"ZH_CN", "EN", "JA"}}};
        GameFramework::AppSetting::MineGameName("demo");
    }
    // Initialises the version module and steps until its start-up routine is done.
    std::shared_ptr<VersionMondule> StartVersionModule() {
        auto version = GameFramework::GameFrameEntry::GetModule<VersionMondule>();
        bool ready = false;
        // The callback only sets the flag; stepping does the work. A start that does not finish is
        // recorded as a failure, and the module is returned all the same.
        GameFramework::GameFrameEntry::Initialize(version, [&] { ready = true; });
        EXPECT_TRUE(StepUntilReal([&] { return ready; }));
        return version;
    }
};

TEST_F(ProjectSettingsPackTest, TheVersionModuleReadsWhatThePackerWroteAndAnswersWhileItLives) {
    const auto result = Pack();
    const auto file = dataPath / "assets/Android/ProjectSettings.json";
    const auto written = Json::parse(Read(file));
    // Comparing whole objects also rules out extra members. The public key is not in the
    // description's settings: the packer adds it from the signing key.
    EXPECT_EQ(written, Json({{"DefaultLang", "EN"},
                             {"LangLibrary", {"ZH_CN", "EN", "JA"}},
                             {"CodeSigningPublicKey", publicKey}}));
    bool listed = false;
    for (const auto& f : result.files) listed |= f.path == file;
    EXPECT_TRUE(listed);

    auto version = StartVersionModule();
    // Stops the test here when no settings were read, since the next line dereferences them.
    ASSERT_TRUE(version->projectSettings());
    EXPECT_EQ(version->projectSettings()->CodeSigningPublicKey, publicKey);
    ASSERT_TRUE(Engine::Upcall<IProjectLangSettings>::IsInstalled());
    const auto fields = Engine::Upcall<IProjectLangSettings>::Get().LangFields();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->DefaultLang, ELangType::EN);
    // The list of names arrives as bit flags joined into one value, so the order in the file does
    // not matter.
    EXPECT_EQ(fields->LangLibrary, L::ZH_CN | L::EN | L::JA);
    EXPECT_TRUE(fields->VerifyLangValue);

    // The module's shutdown ends the answer, whoever still holds the module.
    GameFramework::GameFrameEntry::Shutdown();
    // The local version still holds the module at this point, so the answer must end with the
    // shutdown and not with the module's destruction.
    EXPECT_FALSE(Engine::Upcall<IProjectLangSettings>::IsInstalled());
}

TEST_F(ProjectSettingsPackTest, WithoutASigningKeyTheFileHoldsNoKeyAndThePackerSaysWhatThatMeans) {
    description.erase("signing");
    // This entry is the only one marked for signing, so after both edits nothing in the
    // description refers to a key, and Pack passes none either.
    description["packages"][0]["entries"][1].erase("sign");
    const auto result = Pack();
    const auto written = Json::parse(Read(dataPath / "assets/Android/ProjectSettings.json"));
    EXPECT_FALSE(written.contains("CodeSigningPublicKey"));
    bool warned = false;
    // Searches each warning for a fragment, so other warnings and their order do not disturb the
    // test.
    for (const auto& w : result.warnings) warned |= w.find("refuse every code module") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(ProjectSettingsPackTest, AnAppWithoutTheFileOrWithADamagedOneHasNoProjectSettings) {
    struct Case {
        const char* what;
        // Without a value the file is deleted and not replaced; otherwise the text takes the place
        // of what the packer wrote.
        std::optional<std::string> file;
        const char* line;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "ProjectSettings: none at"},
        {"not JSON", "{DefaultLang", "not a JSON object"},
        {"an unknown language", R"({"DefaultLang": "Klingon"})",
         "DefaultLang: \"Klingon\" names no language"},
        {"a key that is no key", R"({"CodeSigningPublicKey": "abc"})", "64 hexadecimal digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the module that the previous case started before its data folder is deleted.
        GameFramework::GameFrameEntry::Shutdown();
        std::filesystem::remove_all(dataPath);
        // A full pack with just the settings file taken out or spoilt leaves the rest of the app's
        // data in place, so that file is the only difference.
        Pack();
        const auto file = dataPath / "assets/Android/ProjectSettings.json";
        std::filesystem::remove(file);
        if (c.file) TestSupport::WriteTestFile(file, *c.file);
        // Lines from packing or an earlier case are dropped, so a match below comes from this
        // start-up.
        log->Clear();
        // The helper expects start-up to finish, so a missing or damaged file must not stop the
        // module; it merely runs without settings and installs no answer.
        auto version = StartVersionModule();
        EXPECT_FALSE(version->projectSettings());
        EXPECT_FALSE(Engine::Upcall<IProjectLangSettings>::IsInstalled());
        EXPECT_TRUE(log->Contains(c.line));
    }
}

TEST_F(ProjectSettingsPackTest, TheDescriptionsSettingsAreCheckedAsTheAppWouldReadThem) {
    struct Case {
        const char* what;
        Json settings;
        std::string message;
    };
    // The last key is 64 hexadecimal digits and thus well formed, so it is refused for being given
    // at all and not for its shape.
    const Case cases[] = {
        {"not an object", Json::array(), "projectSettings: must be a JSON object"},
        {"misspelt member", {{"DefaultLanguage", "EN"}}, "projectSettings.DefaultLanguage: unknown key"},
        {"unknown language", {{"DefaultLang", "Elvish"}}, "names no language"},
        {"library not a list", {{"LangLibrary", "EN"}}, "LangLibrary: must be a list"},
        {"a key of its own",
         {{"CodeSigningPublicKey", std::string(64, 'a')}},
         "projectSettings.CodeSigningPublicKey: is written from signing.privateKey"},
    };
    for (const auto& c : cases) {
        Json j = description;
        // Each case replaces the settings in its own copy, so one bad value cannot hide another.
        j["projectSettings"] = c.settings;
        try {
            // Parsing alone must throw; no pack is started, so the mistake shows before any output
            // is touched.
            ParseDescription(j, sandbox);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
