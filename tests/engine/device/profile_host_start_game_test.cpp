// The profile host's pages of the game collection: its game home and a game's collection page answer by
// asking the app to start the game the profile names, on the next frame, and only for the page asked for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/device/host_messages.h"
#include "engine/device/java_class.h"
#include "engine/device/profile_device_host.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
constexpr const char* kGameAct = "com.tessaly.game.GameActHelper";

class StartGameReceiver : public Component {
public:
    std::vector<std::string> received;
    void Awake() override {
        RegisterMessage("showPelmorGame", [this](const std::string& arg) { received.push_back(arg); });
    }
};

void GoHome() { JavaClass::Get(kGameAct).CallStatic("goUnionGameHomeStatic"); }
void ShowPage(int engineType, const char* game) {
    JavaClass::Get(kGameAct).CallStatic("showUnionGameStatic", engineType, std::string(game));
}
}  // namespace

class ProfileHostStartGameTest : public TestSupport::PlayerTest {
protected:
    std::shared_ptr<ProfileDeviceHost> Install(const std::string& profile) {
        auto host = ProfileDeviceHost::FromText(profile);
        DeviceHost::Install(host);
        receiver = GameObject::Create(ProfileDeviceHost::kCallbackObject)->AddComponent<StartGameReceiver>();
        return host;
    }
    StartGameReceiver* receiver = nullptr;
};

TEST_F(ProfileHostStartGameTest, EachPageStartsTheGameItsEntryNamesOnTheNextFrame) {
    auto host = Install(R"({"hostStartsGame": {"goUnionGameHomeStatic": "sample",
                                              "showUnionGameStatic": "sample2"}})");
    GoHome();
    EXPECT_TRUE(receiver->received.empty()) << "the host answers on a later frame, never inside the call";
    Step();
    EXPECT_EQ(receiver->received, (std::vector<std::string>{R"({"gameName":"sample"})"}));
    EXPECT_TRUE(
        log->Contains("ProfileDeviceHost: after goUnionGameHomeStatic the host starts the game \"sample\""));

    ShowPage(2, "puzzle");
    Step();
    EXPECT_EQ(receiver->received.back(), R"({"gameName":"sample2"})");
    // Other actions start nothing.
    JavaClass::Get(kGameAct).CallStatic("vornGameStart");
    Step();
    EXPECT_EQ(receiver->received.size(), 2u);
    EXPECT_EQ(host->Calls().size(), 3u);

    // The answers may change while the app runs: without an entry the page just shows.
    host->profile()["hostStartsGame"].erase("goUnionGameHomeStatic");
    GoHome();
    Step();
    EXPECT_EQ(receiver->received.size(), 2u);

    // The app may have the host ask for a game by itself.
    ProfileDeviceHost::StartGame("sample");
    EXPECT_EQ(HostMessages::PendingCount(), 1u);
    Step();
    EXPECT_EQ(receiver->received.back(), R"({"gameName":"sample"})");
}

TEST_F(ProfileHostStartGameTest, MissingOrMalformedEntriesStartNothing) {
    struct Case {
        const char* profile;
        const char* error;  // "" when the case is silent
    };
    const Case cases[] = {
        {R"({})", ""},
        {R"({"hostStartsGame": null})", ""},
        {R"({"hostStartsGame": {"goUnionGameHomeStatic": null}})", ""},
        {R"({"hostStartsGame": ["sample"]})",
         "ProfileDeviceHost: profile value hostStartsGame is not an object"},
        {R"({"hostStartsGame": {"goUnionGameHomeStatic": 7}})",
         "ProfileDeviceHost: profile value hostStartsGame.goUnionGameHomeStatic is not String: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        log->Clear();
        Install(c.profile);
        GoHome();
        Step();
        EXPECT_TRUE(receiver->received.empty());
        EXPECT_EQ(log->Contains(LogLevel::Error, "ProfileDeviceHost"), *c.error != '\0');
        if (*c.error) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        }
        Engine::Destroy(receiver->gameObject());
        Step();
    }
}

TEST_F(ProfileHostStartGameTest, AHostileNameIsPassedOnAsItIsForTheAppToJudge) {
    // The JSON payload keeps quotes and separators inside the one string value.
    Install(R"({"hostStartsGame": {"showUnionGameStatic": "../x\",\"gameName\":\"y"}})");
    ShowPage(1, "any");
    Step();
    ASSERT_EQ(receiver->received.size(), 1u);
    const auto payload = nlohmann::json::parse(receiver->received[0]);
    EXPECT_EQ(payload.size(), 1u);
    EXPECT_EQ(payload["gameName"], "../x\",\"gameName\":\"y");
}
