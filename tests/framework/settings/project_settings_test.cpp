// The project settings file's reader and writer, and the language check that decides whether the language
// module takes its values.
#include "framework/settings/project_settings.h"

#include <gtest/gtest.h>

#include "tests/support/player_fixture.h"

using namespace GameFramework;
using L = LocalELangLibrary;

class ProjectSettingsTest : public TestSupport::PlayerTest {};

TEST_F(ProjectSettingsTest, TheLanguageCheckNeedsBothValuesAndTheDefaultInTheLibrary) {
    struct Case {
        const char* text;
        bool hasFields;
        bool verified;
    };
    const Case cases[] = {
        {R"({})", false, false},
        {R"({"DefaultLang": "EN", "LangLibrary": ["ZH_CN", "EN"]})", true, true},
        {R"({"DefaultLang": "JA", "LangLibrary": ["ZH_CN", "EN"]})", true, false},
        {R"({"DefaultLang": "EN"})", true, false},
        {R"({"LangLibrary": ["EN"]})", true, false},
        {R"({"DefaultLang": "ZH_CN", "LangLibrary": []})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto settings = ProjectSettings::Parse(c.text, error);
        ASSERT_TRUE(settings) << error;
        const auto fields = settings->LangFields();
        EXPECT_EQ(fields.has_value(), c.hasFields);
        EXPECT_EQ(settings->VerifyLangValue(), c.verified);
        if (fields) {
            EXPECT_EQ(fields->VerifyLangValue, c.verified);
        }
    }
}

TEST_F(ProjectSettingsTest, WhatIsWrittenReadsBackAndBadFilesAreRefusedWithTheReason) {
    ProjectSettings settings;
    settings.DefaultLang = ELangType::Po;
    settings.LangLibrary = L::Po | L::EN | L::Ni;
    settings.CodeSigningPublicKey = std::string(32, 'a') + std::string(32, 'F');
    std::string error;
    auto back = ProjectSettings::Parse(settings.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->DefaultLang, ELangType::Po);
    EXPECT_EQ(back->LangLibrary, L::Po | L::EN | L::Ni);
    EXPECT_EQ(back->CodeSigningPublicKey, settings.CodeSigningPublicKey);

    struct Bad {
        const char* text;
        const char* reason;
    };
    const Bad bad[] = {
        {"", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {R"({"DefaultLang": 2})", "DefaultLang: 2 names no language"},
        {R"({"DefaultLang": "en"})", "names no language"},
        {R"({"LangLibrary": ["EN", "Mars"]})", "LangLibrary: \"Mars\" names no language"},
        {R"({"LangLibrary": {"EN": true}})", "must be a list"},
        {R"({"CodeSigningPublicKey": 5})", "64 hexadecimal digits"},
        {R"({"CodeSigningPublicKey": "zz"})", "64 hexadecimal digits"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        std::string why;
        EXPECT_FALSE(ProjectSettings::Parse(b.text, why));
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }

    // A member a newer packer might write is skipped, not fatal.
    std::string why;
    auto newer = ProjectSettings::Parse(R"({"DefaultLang": "KO", "Theme": "dark"})", why);
    ASSERT_TRUE(newer) << why;
    EXPECT_EQ(newer->DefaultLang, ELangType::KO);
    EXPECT_TRUE(
        log->Contains(Engine::LogLevel::Warning, "ProjectSettings: unknown member \"Theme\" skipped"));
}
