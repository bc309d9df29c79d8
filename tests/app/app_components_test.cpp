// The built hgame-app run into the sample game's showcase: the scene components of "MineGameMain" at work
// as the app's log tells it, on the app's own device profile and on devices and screens that change what
// they do.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/app_process.h"
#include "tests/support/player_fixture.h"

namespace {

// The app's device profile as shipped (app/device_profile.json); the cases change single answers.
constexpr const char* kDeviceProfile = R"({
  "packageName": "com.example.sample", "versionName": "1.0.0", "debug": false,
  "videoReady": true, "drawVideoButtonStatus": 1, "showVideo": true, "videoResult": "0",
  "languageCode": 1, "systemLanguage": 1,
  "onlineParams": {"NetDType": ""},
  "cdnRoots": {"cdn-hz": "${server}", "cdn-xjp": "${server}", "marrowinapposs": "${server}"}
})";

constexpr const char* kNotice =
    "抵制不良游戏,拒绝盗版游戏.注意自我保护,谨防受骗上当.适度游戏益脑,沉迷游戏伤身.合理安排时间,"
    "享受健康生活。"
    "本游戏适合8周岁(含)以上的用户使用，为了您的健康，请合理控制游戏时间。";

using AppTests::AppResult;

// The showcase's own lines of a run, in order.
std::vector<std::string> ShowcaseLines(const AppResult& run) {
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("Showcase: "); at != std::string::npos) lines.push_back(line.substr(at));
    return lines;
}

class AppComponentsTest : public TestSupport::PlayerTest {
protected:
    // hgame-app with args, staying in the game until its showcase ends the run (a time limit of its own,
    // and one around it).
    static AppResult App(const std::string& args) { return AppTests::RunApp("--play 30 " + args); }
    // A device profile: the shipped one with the changes merged in.
    std::string Device(const nlohmann::json& changes) const {
        auto profile = nlohmann::json::parse(kDeviceProfile);
        profile.merge_patch(changes);
        const auto path = sandbox / "device.json";
        TestSupport::WriteTestFile(path, profile.dump());
        return "--device '" + path.string() + "'";
    }
};

TEST_F(AppComponentsTest, TheShowcaseShowsEveryComponentAtWorkAndEndsTheRun) {
    const auto run = App(Device(nlohmann::json::object()));
    ASSERT_EQ(run.status, 0) << run.output;

    // Each component's lines, in the tour's order, and no line of a step that failed.
    const std::vector<std::string> expected = {
        "Showcase: loading the game's configuration package",
        "Showcase: the configuration package is loaded",
        "Showcase: language ZH_CN",
        "Showcase: localized text \"Showcase_Title\" (ZH_CN) shows \"组件展示\"",
        "Showcase: localized image \"Showcase_Badge\" (ZH_CN) shows sprite \"badge_zh_cn\" of atlas "
        "\"showcase\", sized 256x128",
        "Showcase: video button shown True, following readiness: the device reports a video ready True",
        "Showcase: pressing the video button: a tap at (",
        "Showcase: the video button took the press while Active: it asks for a video",
        "Showcase: reward granted: the video was watched to the end",
        std::string("Showcase: age notice shows: \"") + kNotice + "\"",
        "Showcase: age notice scrolls: its text moved from x ",
        "Showcase: screen adapter: screen 1080x1920 on a design of 1080x1920 (portrait True): the scaler "
        "matches 0 (0 width, 1 height), the fitter is WidthControlsHeight at ratio 0.5625",
        "Showcase: every component has been seen at work; the tour ends",
    };
    const auto lines = ShowcaseLines(run);
    ASSERT_EQ(lines.size(), expected.size()) << run.output;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i];

    // The video: the button's press asks the device, whose result grants the reward once.
    const size_t press = run.At("Showcase: the video button took the press");
    const size_t request = run.At("调用安卓showVideoStatic:  flag[0]");
    const size_t result = run.At("Ads:解析视频回调：videoFlag[0] result[0]");
    const size_t reward = run.At("Showcase: reward granted");
    ASSERT_NE(request, std::string::npos) << run.output;
    ASSERT_NE(result, std::string::npos) << run.output;
    EXPECT_LT(press, request);
    EXPECT_LT(request, result);
    EXPECT_LT(result, reward);
    EXPECT_TRUE(run.Has("key[video_success]"));
    EXPECT_FALSE(run.Has("key[video_fail]"));

    // The notice's text moves left, towards fully past the left edge of the 1080-pixel screen.
    std::smatch scroll;
    ASSERT_TRUE(std::regex_search(run.output, scroll,
                                  std::regex("moved from x (\\S+) to x (\\S+) on its way to x (\\S+)")));
    const double from = std::stod(scroll[1]), to = std::stod(scroll[2]), end = std::stod(scroll[3]);
    EXPECT_LT(to, from);
    EXPECT_GT(to, end);
    EXPECT_LT(end, -1080 - 1000) << "the notice's text is a long line";

    // The adapter's own print, a second after the scene came in.
    EXPECT_TRUE(
        run.Has("DesignResolutionInfo:{designWidth=1080, designHeight=1920 , scaleX=0，scaleY=0，"
                "scaleWidth=1080, scaleHeight=1920}"));
    EXPECT_LT(run.At("DesignResolutionInfo:"), run.At("Showcase: every component"));
    EXPECT_TRUE(run.Has("hgame-app: the game ended the run"));
}

// Devices and screens on which the components act otherwise.
struct Variant {
    const char* name;
    const char* device;  // changes to the device profile
    const char* args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class AppComponentsVariantTest : public AppComponentsTest, public testing::WithParamInterface<Variant> {};

TEST_P(AppComponentsVariantTest, TheComponentsFollowTheDeviceAndTheScreen) {
    const Variant& v = GetParam();
    const auto run = App(Device(nlohmann::json::parse(v.device)) + " " + v.args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.Has("Showcase: every component has been seen at work; the tour ends")) << run.output;
    for (const auto& fragment : v.present) EXPECT_TRUE(run.Has(fragment)) << fragment << "\n" << run.output;
    for (const auto& fragment : v.absent) EXPECT_FALSE(run.Has(fragment)) << fragment << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AppComponentsVariantTest,
    testing::Values(
        Variant{"Tablet",
                "{}",
                "--screen 1536x2048",
                {"Showcase: screen adapter: screen 1536x2048 on a design of 1080x1920 (portrait True): the "
                 "scaler matches 1 (0 width, 1 height), the fitter is HeightControlsWidth at ratio 0.75",
                 "scaleWidth=1536, scaleHeight=2048}", "Showcase: reward granted"},
                {"WidthControlsHeight"}},
        Variant{"NoVideoReady",
                R"({"videoReady": false})",
                "",
                {"the device reports a video ready False",
                 "Showcase: the video button took the press while not ready: no video is asked for",
                 // The bridge's no-video tip, from the framework's text table.
                 "调用安卓showToast: msg[暂无可播放的视频，请稍后再试]", "Showcase: age notice shows"},
                {"showVideoStatic", "Ads:解析视频回调", "Showcase: reward granted", "no reward",
                 "msg[Sdk_NoAdsTips]"}},
        Variant{"VideosSwitchedOff",
                R"({"showVideo": false})",
                "",
                {"Showcase: video button shown False",
                 "Showcase: video button hidden: the device's rewarded videos are switched off; nothing to "
                 "press",
                 "Showcase: age notice shows"},
                {"key[video_show]", "key[video_click]", "showVideoStatic", "Showcase: pressing"}},
        Variant{"VideoNotWatched",
                R"({"videoResult": "1"})",
                "",
                {"Ads:解析视频回调：videoFlag[0] result[1]",
                 "Showcase: no reward: the video was not watched to the end", "key[video_fail]"},
                {"Showcase: reward granted", "key[video_success]"}},
        Variant{"EnglishPhone",
                R"({"languageCode": 0, "systemLanguage": 0})",
                "",
                {"Showcase: language EN", "(EN) shows \"Component showcase\"",
                 "shows sprite \"badge_en\" of atlas \"showcase\", sized 240x96",
                 "Showcase: age notice stays hidden: it shows only on Simplified Chinese phones, and this is "
                 "none"},
                {"Showcase: age notice shows"}}),
    [](const testing::TestParamInfo<Variant>& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(AppComponentsTest, HelpNamesTheNewOptionsAndBadValuesAreRefused) {
    const auto help = App("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--play SECONDS", "--screen WxH"}) EXPECT_TRUE(help.Has(option)) << option;

    for (const char* bad :
         {"--screen 1080", "--screen x1920", "--screen 1080x", "--screen 0x1920", "--screen 1080x-5",
          "--screen 99999x1920", "--screen 10.5x20", "--play -1", "--play soon"}) {
        const auto run = App(bad);
        EXPECT_EQ(run.status, 2) << bad << "\n" << run.output;
        EXPECT_FALSE(run.Has("MineGameMain runs")) << bad;
    }
}

}  // namespace
