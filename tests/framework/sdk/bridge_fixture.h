// Fixture of the SDK bridge tests: a scripted device host, the game "Demo" on Android and the bridge's
// persistent object to put components on.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/device/device_host.h"
#include "framework/settings/app_setting.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"

class BridgeTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        host = TestSupport::ScriptedDeviceHost::Install();
        GameFramework::AppSetting::MineGameName("Demo");
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        bridge = Engine::GameObject::Create("VaroSDKManager");
    }

    const std::vector<Engine::JavaCall>& Calls() const { return host->Calls(); }
    // Calls of one method, in order.
    std::vector<Engine::JavaCall> CallsOf(std::string_view method) const {
        std::vector<Engine::JavaCall> out;
        for (const auto& c : host->Calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // A tagged-log line whose body (after the tag) is exactly body.
    bool HasLogLine(std::string_view tag, std::string_view body) const {
        const std::string tail = "[" + std::string(tag) + ":] </color>" + std::string(body);
        for (const auto& line : log->Lines())
            if (line.text.size() >= tail.size() && line.text.ends_with(tail)) return true;
        return false;
    }
    bool HasSDKLine(std::string_view body) const { return HasLogLine("SDK", body); }
    std::vector<std::string> SDKLines() const {
        std::vector<std::string> out;
        for (const auto& line : log->Lines())
            if (auto at = line.text.find("[SDK:] </color>"); at != std::string::npos)
                out.push_back(line.text.substr(at + std::string_view("[SDK:] </color>").size()));
        return out;
    }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
    Engine::GameObject* bridge = nullptr;
};
