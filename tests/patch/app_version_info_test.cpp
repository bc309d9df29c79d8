// The version record read from its JSON text: what gives no record, what is refused, how members map.
#include <gtest/gtest.h>

#include <functional>

#include "patch/app_version_info.h"

namespace CommonGameModule::Patch {
namespace {

TEST(AppVersionInfoTest, AFullRecordFillsEveryMember) {
    const auto info =
        AppVersionInfo::FromJson(R"({"Platform":"Android","AppVersion":"1.2.0","ClientVersion":"120",
        "IsForcedUpdate":true,"CoreResVersion":7,"CoreResURL":"core/","CommonResVersion":3,
        "CommonResURL":"common/","AppDownloadURL":"https://example.com/app"})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Platform, "Android");
    EXPECT_EQ(info->AppVersion, "1.2.0");
    EXPECT_EQ(info->ClientVersion, "120");
    EXPECT_TRUE(info->IsForcedUpdate);
    EXPECT_EQ(info->CoreResVersion, 7);
    EXPECT_EQ(info->CoreResURL, "core/");
    EXPECT_EQ(info->CommonResVersion, 3);
    EXPECT_EQ(info->CommonResURL, "common/");
    EXPECT_EQ(info->AppDownloadURL, "https://example.com/app");
}

TEST(AppVersionInfoTest, EmptyTextAndNullGiveNoRecord) {
    for (const char* text : {"", " ", "\r\n\t ", "null", "  null\n"})
        EXPECT_FALSE(AppVersionInfo::FromJson(text)) << "[" << text << "]";
}

TEST(AppVersionInfoTest, MembersMapByExactNameAndMissingOnesKeepTheirDefaults) {
    struct Case {
        const char* text;
        std::function<void(const AppVersionInfo&)> check;
    };
    const std::vector<Case> cases = {
        {"{}",
         [](const AppVersionInfo& i) {
             EXPECT_FALSE(i.Platform || i.AppVersion || i.ClientVersion || i.CoreResURL || i.CommonResURL ||
                          i.AppDownloadURL);
             EXPECT_EQ(i.CoreResVersion, 0);
             EXPECT_EQ(i.CommonResVersion, 0);
             EXPECT_FALSE(i.IsForcedUpdate);
         }},
        {R"({"CoreResVersion":7,"CoreResURL":"core/"})",
         [](const AppVersionInfo& i) { EXPECT_FALSE(i.CommonResURL) << "no text, not the empty text"; }},
        {R"({"CommonResURL":null,"AppVersion":""})",
         [](const AppVersionInfo& i) {
             EXPECT_FALSE(i.CommonResURL);
             EXPECT_EQ(i.AppVersion, "");
         }},
        {R"({"coreresversion":5,"Unknown":{"a":[1,{"b":null}]},"CoreResVersion":-1})",
         [](const AppVersionInfo& i) { EXPECT_EQ(i.CoreResVersion, -1) << "names are case-sensitive"; }},
        {R"({"CoreResVersion":1,"CoreResVersion":2})",
         [](const AppVersionInfo& i) { EXPECT_EQ(i.CoreResVersion, 2); }},
        {R"({"CoreResVersion":2147483647,"CommonResVersion":-2147483648})",
         [](const AppVersionInfo& i) {
             EXPECT_EQ(i.CoreResVersion, 2147483647);
             EXPECT_EQ(i.CommonResVersion, -2147483648);
         }},
        {R"( {"ClientVersion":"\u8D44\uD83D\uDE00\n"} )",
         [](const AppVersionInfo& i) { EXPECT_EQ(i.ClientVersion, "资\xF0\x9F\x98\x80\n"); }},
        {"{\"Platform\":\"\xE5\xB9\xB3\"}", [](const AppVersionInfo& i) { EXPECT_EQ(i.Platform, "平"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto info = AppVersionInfo::FromJson(c.text);
        ASSERT_TRUE(info);
        c.check(*info);
    }
}

TEST(AppVersionInfoTest, TextThatIsNoRecordIsRefused) {
    for (const char* text : {
             "\xEF\xBB\xBF{\"CoreResVersion\":7}",  // a byte-order mark
             "\xEF\xBB\xBFnull",
             " \xEF\xBB\xBF{}",
             "[]",
             "[{\"CoreResVersion\":7}]",
             "7",
             "\"text\"",
             "true",
             "{",
             "{\"CoreResVersion\":}",
             "{} {}",
             "{}x",
             "/* comment */ {}",
             "{'CoreResVersion':7}",
             "{\"CoreResVersion\":2147483648}",
             "{\"CoreResVersion\":-2147483649}",
             "{\"CoreResVersion\":7.0}",
             "{\"CoreResVersion\":7e0}",
             "{\"CoreResVersion\":\"7\"}",
             "{\"CoreResVersion\":null}",
             "{\"IsForcedUpdate\":1}",
             "{\"IsForcedUpdate\":\"true\"}",
             "{\"IsForcedUpdate\":null}",
             "{\"CoreResURL\":5}",
             "{\"CoreResURL\":[\"core/\"]}",
             "{\"Platform\":\"\\uD83D\"}",  // a lone surrogate
             "{\"Platform\":\"\xFF\"}",     // not UTF-8
         }) {
        EXPECT_THROW(AppVersionInfo::FromJson(text), AppVersionInfoException) << "[" << text << "]";
    }
}

}  // namespace
}  // namespace CommonGameModule::Patch
