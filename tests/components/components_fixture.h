// Fixture of the scene-component tests: the component types registered, a scripted device host on Android,
// the game "Demo", a configuration package with the video-button and language tables, and helpers to start
// the SDK bridge and read the reports it sends.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/component_types.h"
#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/device/device_host.h"
#include "framework/resources/config_read.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"

namespace ComponentsTest {

inline constexpr const char* kAds = VaroSDK::HostSDK::AdsManagerTemplate::kClassName;
inline constexpr const char* kGame = VaroSDK::HostSDK::GameActHelper::kClassName;
inline constexpr const char* kActivity = VaroSDK::HostSDK::BaseActivityHelper::kClassName;

// Rows of "VideoBtnConfig": 1 a single-show reward, 2 a condition row without sound, 3 a multiple-show row
// without label, 4 a row whose video kind names no member.
inline constexpr const char* kVideoRows = R"([
    {"id": 1, "videFlag": 0, "showType": 1, "AudioId": 7, "Video_param1": "p1", "Video_param2": "p2",
     "ReportLable": "revive"},
    {"id": 2, "videFlag": 1, "showType": 0, "AudioId": -1, "Video_param1": "c1", "Video_param2": "c2",
     "ReportLable": "cond"},
    {"id": 3, "videFlag": 2, "showType": 2, "AudioId": 3, "ReportLable": ""},
    {"id": 4, "videFlag": 7, "showType": 1, "AudioId": 4, "ReportLable": "odd"},
    {"id": 5, "videFlag": 1, "showType": 1, "AudioId": -1, "Video_param1": "q1", "ReportLable": "other"}
])";
inline constexpr const char* kLanguageRows = R"([
    {"id": "title", "zh_cn": "标题", "en": "Title"},
    {"id": "ok", "zh_cn": "好", "en": "OK\\nthen"}
])";
inline constexpr const char* kImageRows = R"([
    {"id": "logo", "zh_cn": ["common", "logo_cn"], "en": ["common", "logo_en"]},
    {"id": "blank", "zh_cn": ["common", ""], "en": ["common", ""]},
    {"id": "short", "zh_cn": ["common"], "en": []}
])";

class Fixture : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        host = TestSupport::ScriptedDeviceHost::Install();
        GameFramework::AppSetting::MineGameName("Demo");
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        Engine::Screen::SetResolution(1080, 1920);
        GameFramework::RegisterComponentTypes();
        LoadConfig();
    }

    // Writes the configuration package with the tables and makes it the loaded one.
    void LoadConfig(const char* videoRows = kVideoRows) {
        Engine::AssetPackageWriter writer("data/config/gameconfig.pelmor3d");
        writer.AddText("VideoBtnConfig.json", videoRows)
            .AddText("LanguageConfig.json", kLanguageRows)
            .AddText("MLanguageImageConfig.json", kImageRows);
        const auto path = (sandbox / "config.pkg").string();
        std::string error;
        ASSERT_TRUE(writer.Write(path, {}, &error)) << error;
        config = Engine::AssetPackage::LoadFromFile(path);
        ASSERT_TRUE(config);
        GameFramework::ConfigRead::SetConfigBundle(config);
    }

    // The host's AdsVideo switch and readiness, then the bridge started and its first frame run (which
    // registers the bridge's click actions).
    void StartBridge(bool adsVideo = true, bool ready = true) {
        host->Answer(kAds, "isShowVideoStatic", adsVideo);
        SetReady(ready);
        VaroSDK::VaroSDKManager::InitSDK();
        Step(0.25);  // a step of exact binary length keeps the clocks exact for the cool-down tests
    }
    void SetReady(bool ready) { host->Answer(kAds, "isVideoReadyStatic", ready); }

    // The reports sent since the last ClearReports, in order: "track N" for a video track code, the new
    // event's name ("video_show"), "event KEY|LABEL|N" for an old event.
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        const auto& calls = host->Calls();
        for (std::size_t i = reportsFrom; i < calls.size(); ++i) {
            const Engine::JavaCall& call = calls[i];
            if (call.method == "trackVideoStatic" && call.args.size() == 1)
                out.push_back("track " + std::to_string(std::get<int>(call.args[0])));
            else if (call.method == "onNewEvent" && !call.args.empty())
                out.push_back(std::get<std::string>(call.args[0]));
            else if (call.method == "onEvent" && call.args.size() >= 2)
                out.push_back(
                    "event " + std::get<std::string>(call.args[0]) + "|" +
                    std::get<std::string>(call.args[1]) +
                    (call.args.size() > 2 ? "|" + std::to_string(std::get<int>(call.args[2])) : ""));
        }
        return out;
    }
    // The JSON body of the last new event of that name, "" when none was sent.
    std::string LastEventBody(std::string_view name) const {
        const auto& calls = host->Calls();
        for (std::size_t i = calls.size(); i-- > reportsFrom;)
            if (calls[i].method == "onNewEvent" && calls[i].args.size() == 2 &&
                std::get<std::string>(calls[i].args[0]) == name)
                return std::get<std::string>(calls[i].args[1]);
        return "";
    }
    void ClearReports() { reportsFrom = host->Calls().size(); }
    std::size_t VideoRequests() const {
        std::size_t n = 0;
        for (const auto& call : host->Calls())
            if (call.method == "showVideoStatic") ++n;
        return n;
    }
    // The host's result of the pending video (videoFlag echoes the requested kind's number).
    void AfterVideo(int videoFlag, bool success) {
        TestSupport::ScriptedDeviceHost::Post(VaroSDK::VaroSDKManager::adsObjName, "afterVideo",
                                              R"({"videoFlag":")" + std::to_string(videoFlag) +
                                                  R"(","result":")" + (success ? "0" : "1") + R"("})");
        Step();
    }
    // A tagged-log line (any tag) whose body is exactly body.
    bool HasTaggedLine(std::string_view body) const {
        for (const auto& line : log->Lines())
            if (line.text.ends_with("</color>" + std::string(body))) return true;
        return false;
    }
    // The number that follows prefix in the last log line holding prefix; NaN when there is none.
    double LoggedNumber(std::string_view prefix) const {
        for (auto line = log->Lines().rbegin(); line != log->Lines().rend(); ++line)
            if (auto at = line->text.find(prefix); at != std::string::npos)
                return std::strtod(line->text.c_str() + at + prefix.size(), nullptr);
        return std::nan("");
    }
    int CountLines(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : log->Lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
    std::shared_ptr<Engine::AssetPackage> config;
    std::size_t reportsFrom = 0;
};

}  // namespace ComponentsTest
