// The built hgame-app run as a user runs it, as a child process with a time limit: with its embedded server,
// against the loopback content server serving the same demo tree (whose requests show what was fetched),
// against a server that is down, and with a code module its key does not vouch for.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/local_file.h"
#include "tests/app/app_process.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"
#include "tools/code_signing.h"

namespace {

using AppTests::AppResult;

// Runs the app through the shell and judges it by three things: its exit status, how often certain
// log lines appear, and, in one test, the requests a loopback server recorded. The expected
// statuses are 0 when the game was entered, 1 when it could not be, and 2 for an unknown option.
// Runs within a test that pass the same Sandbox() share what earlier ones left on disk, which the
// second-start test depends on.
class AppRunTest : public TestSupport::PlayerTest {
protected:
    // Keeps RunApp's default of 60 s for the game, inside its 90 s kill; a killed run gives -1,
    // which matches no status expected here.
    static AppResult App(const std::string& args) { return AppTests::RunApp(args); }
    std::string Sandbox() const { return (sandbox / "app-sandbox").string(); }
    static std::filesystem::path Demo() { return AppTests::DemoDir(); }
    // Requests for packages (everything but the version record and the manifests).
    static int PackageRequests(const TestSupport::ContentServer& http) {
        int n = 0;
        // The negated test adds 1 for a path not ending in ".txt" and 0 otherwise: two ".txt"
        // requests and three others give 3.
        for (const auto& r : http.AllRequests()) n += !r.path.ends_with(".txt");
        return n;
    }
};

TEST_F(AppRunTest, HelpListsEveryOption) {
    const auto run = App("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--server", "--content", "--data", "--sandbox", "--device", "--game",
                               "--retries", "--timeout", "--fps", "--plain", "--quiet", "--help"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    EXPECT_EQ(App("--no-such-option").status, 2);
}

TEST_F(AppRunTest, AFreshSandboxPatchesFromTheEmbeddedServerAndEntersTheGame) {
    const auto run = App("--sandbox " + Sandbox());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Count("GameStart:补丁更新完成结果:1"), 1) << run.output;
    EXPECT_EQ(run.Count("HotUpdateModuleLoaded, acs"), 1);
    EXPECT_EQ(run.Count("SampleGame: MineGameMain runs"), 1);
    EXPECT_NE(run.output.find("(embedded)"), std::string::npos);
    EXPECT_NE(run.output.find("hgame-app: MineGameMain runs (client version \"100\""), std::string::npos);
}

TEST_F(AppRunTest, ASecondStartOnTheSameSandboxDownloadsNothing) {
    TestSupport::ContentServer http(Demo() / "server");
    std::string root = http.Url("");
    // Url("") ends in a slash, and the root is passed without one.
    root.pop_back();
    const auto first = App("--server " + root + " --sandbox " + Sandbox());
    ASSERT_EQ(first.status, 0) << first.output;
    // The server's request list keeps growing over both runs, so this count is the baseline the
    // second start must leave unchanged.
    const int afterFirst = PackageRequests(http);

    const auto second = App("--server " + root + " --sandbox " + Sandbox());
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.Count("SampleGame: MineGameMain runs"), 1);
    EXPECT_EQ(PackageRequests(http), afterFirst) << "the second start fetched packages again";
}

TEST_F(AppRunTest, AServerThatIsDownEndsWithAClearMessageAfterTheDialogsRetries) {
    const std::string root = AppTests::GoneServerRoot();
    const auto run = App("--server " + root + " --retries 1 --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 1) << run.output;
    // One retry allows a second series, and each series makes four patch runs: (1 + 1) * 4 = 8
    // failure lines.
    EXPECT_EQ(run.Count("GameStart:补丁更新完成结果:0"), 8) << "two series of four failed runs";
    EXPECT_EQ(run.Count("answering \"retry\""), 1);
    EXPECT_NE(run.output.find("hgame-app: could not patch the game's content from " + root),
              std::string::npos);
    EXPECT_EQ(run.Count("SampleGame: MineGameMain runs"), 0);
}

TEST_F(AppRunTest, ACodeModuleTheAppsKeyDoesNotVouchForIsRefused) {
    const auto data = sandbox / "app-data";
    // The key is changed in a copy, so the demo data the other tests run on keeps its own.
    std::filesystem::copy(Demo() / "data", data, std::filesystem::copy_options::recursive);
    const auto settings = data / "assets/Android/ProjectSettings.json";
    auto json = nlohmann::json::parse(Engine::ReadFile(settings).value_or("{}"));
    // Only the public key in the settings changes; the packed code module keeps its signature from
    // the demo's key pair, so the two no longer match.
    json["CodeSigningPublicKey"] =
        ContentPacker::SigningKey::Generate(sandbox / "other.pem", sandbox / "other.pub");
    TestSupport::WriteTestFile(settings, json.dump());

    // Without --server the embedded server is used, so patching can work and the refusal comes
    // from the key; zero retries ends the run at the first failure.
    const auto run = App("--data " + data.string() + " --retries 0 --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.Count("HotUpdateModuleLoaded"), 0);
    EXPECT_EQ(run.Count("SampleGame: MineGameMain runs"), 0);
    EXPECT_GE(run.Count("GameStart: the game's code did not load"), 1);
}

}  // namespace
