// The built app against the packer's output on a real nginx and on its embedded server: a fresh sandbox, a
// second start that downloads nothing, and a new content version that downloads only its changed package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/local_file.h"
#include "tests/app/app_process.h"
#include "tests/patch/nginx_server.h"
#include "tests/support/player_fixture.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

namespace {

namespace fs = std::filesystem;
using AppTests::AppResult;

enum class Server { Nginx, Embedded };
std::string Name(Server server) { return server == Server::Nginx ? "Nginx" : "EmbeddedServer"; }
void PrintTo(Server server, std::ostream* out) { *out << Name(server); }

struct LoggedRequest {
    std::string target;  // without the leading "/"
    int status = 0;
};

// nginx's access log in its default format: ... "GET /target HTTP/1.1" status size ...
std::vector<LoggedRequest> AccessLog(const fs::path& file) {
    std::vector<LoggedRequest> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto get = line.find("\"GET /");
        if (get == std::string::npos) continue;
        const auto from = get + 6, space = line.find(' ', from), quote = line.find('"', space);
        if (space == std::string::npos || quote == std::string::npos) continue;
        out.push_back({line.substr(from, space - from), std::atoi(line.c_str() + quote + 2)});
    }
    return out;
}

class AppContentVersionTest : public TestSupport::PlayerTest, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        served = sandbox / "served";
        fs::copy(AppTests::DemoDir() / "server", served, fs::copy_options::recursive);
        fs::copy(AppTests::DemoDir() / "src", sandbox / "src", fs::copy_options::recursive);
        description =
            nlohmann::json::parse(Engine::ReadFile(sandbox / "src/description.json").value_or("{}"));
        if (GetParam() == Server::Embedded) {
            serverArgs = "--content " + served.string();
            return;
        }
        if (PatchTests::NginxServer::Binary().empty())
            GTEST_SKIP() << "nginx is not installed (scripts/setup-deps installs it)";
        nginx = std::make_unique<PatchTests::NginxServer>(served, sandbox / "nginx");
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
        std::string root = nginx->Url("");
        root.pop_back();
        serverArgs = "--server " + root;
    }
    void TearDown() override {
        nginx.reset();
        PlayerTest::TearDown();
    }

    AppResult Start() { return AppTests::RunApp(serverArgs + " --sandbox " + (sandbox / "app").string()); }

    // The served version record's folder of the core packages ("core/2").
    std::string CoreFolder() const {
        for (const auto& f : fs::recursive_directory_iterator(served))
            if (f.path().filename() == "AppVersionInfo.txt") {
                const auto record = nlohmann::json::parse(Engine::ReadFile(f.path()).value_or("{}"));
                return record.value("CoreResURL", "") + std::to_string(record.value("CoreResVersion", 0));
            }
        return {};
    }

    // Packs the next core version into the served tree with one package changed (an entry added to the
    // package that holds the main scene); returns that package's name.
    std::string PackNewVersion() {
        std::string changed;
        for (auto& package : description["packages"])
            for (const auto& entry : package["entries"])
                if (entry.value("name", "") == "Scenes/MineGameMain.scene") changed = package["name"];
        EXPECT_FALSE(changed.empty()) << "no package holds the main scene";
        description["core"]["version"] = description["core"]["version"].get<int>() + 1;
        for (auto& package : description["packages"])
            if (package["name"] == changed)
                package["entries"].push_back(
                    {{"name", "edition"}, {"text", "edition " + description["core"]["version"].dump()}});
        Repack();
        return changed;
    }
    // Packs the description into the served tree again.
    void Repack() {
        ContentPacker::PackOptions packing;
        packing.source = sandbox / "src";
        packing.server = served;
        packing.privateKey = AppTests::DemoDir() / "keys/code.pem";
        ContentPacker::Pack(ContentPacker::ParseDescription(description, sandbox / "src"), packing);
    }
    // Whether the code module of the code package is signed when packed.
    void SignCode(bool sign) {
        for (auto& package : description["packages"])
            for (auto& entry : package["entries"])
                if (entry.value("name", "") == "acs.bytes") entry["sign"] = sign;
    }

    // Package requests in nginx's log so far (everything but the version record and the manifests).
    std::vector<LoggedRequest> PackageRequests() const {
        std::vector<LoggedRequest> out;
        if (!nginx) return out;
        for (const auto& r : AccessLog(sandbox / "nginx/access.log"))
            if (!r.target.ends_with(".txt")) out.push_back(r);
        return out;
    }

    // The sandbox's copy of a stored package, when it holds one.
    std::optional<std::string> SandboxPackage(const std::string& stored) const {
        for (const auto& f : fs::recursive_directory_iterator(sandbox / "app"))
            if (f.path().filename() == stored) return Engine::ReadFile(f.path());
        return std::nullopt;
    }

    fs::path served;
    nlohmann::json description;
    std::string serverArgs;
    std::unique_ptr<PatchTests::NginxServer> nginx;
};

void ExpectGameEntered(const AppResult& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Count("GameStart:补丁更新完成结果:1"), 1);
    EXPECT_EQ(run.Count("GameStart:补丁更新完成结果:0"), 0);
    EXPECT_EQ(run.Count("SampleGame: MineGameMain runs"), 1);
    // The start-time bench reads this line.
    EXPECT_EQ(run.Count("hgame-app: MineGameMain loaded "), 1);
}

TEST_P(AppContentVersionTest, AFreshSandboxPatchesASecondStartDownloadsNothingANewVersionOnlyWhatChanged) {
    const auto fresh = Start();
    ExpectGameEntered(fresh);
    if (nginx) {
        const auto requests = AccessLog(sandbox / "nginx/access.log");
        EXPECT_FALSE(requests.empty()) << "the app fetched nothing from nginx";
        for (const auto& r : requests) EXPECT_EQ(r.status, 200) << r.target;
    }
    const auto packagesAfterFresh = PackageRequests().size();

    const auto second = Start();
    ExpectGameEntered(second);
    EXPECT_EQ(second.Downloads(), std::vector<std::string>{}) << second.output;
    EXPECT_EQ(PackageRequests().size(), packagesAfterFresh) << "the second start fetched packages again";

    const std::string oldCore = CoreFolder();
    const std::string changed = PackNewVersion();
    const std::string newCore = CoreFolder();
    ASSERT_NE(newCore, oldCore);
    const std::string stored = ContentPacker::DerivedStoredName(changed);
    // The packer's view of the change: the changed package's file alone differs between the two versions.
    for (const auto& f : fs::directory_iterator(served / newCore)) {
        const auto name = f.path().filename().string();
        if (name == "ABFiles.txt") continue;
        EXPECT_EQ(Engine::ReadFile(f.path()) != Engine::ReadFile(served / oldCore / name), name == stored)
            << name;
    }

    const auto updated = Start();
    ExpectGameEntered(updated);
    EXPECT_EQ(updated.Downloads(), std::vector<std::string>{changed}) << updated.output;
    EXPECT_EQ(SandboxPackage(stored), Engine::ReadFile(served / newCore / stored));
    if (nginx) {
        const auto requests = PackageRequests();
        ASSERT_EQ(requests.size(), packagesAfterFresh + 1);
        EXPECT_EQ(requests.back().target, newCore + "/" + stored);
        EXPECT_EQ(requests.back().status, 200);
    }

    const auto again = Start();
    ExpectGameEntered(again);
    EXPECT_EQ(again.Downloads(), std::vector<std::string>{});
    if (nginx) {
        EXPECT_EQ(PackageRequests().size(), packagesAfterFresh + 1);
    }
}

// A sandbox that lost a package file is repaired by the next start, not served from the app's older copy.
TEST_P(AppContentVersionTest, ASandboxWhosePackageFileWasDeletedFetchesItAgainOnTheNextStart) {
    ExpectGameEntered(Start());
    const std::string changed = PackNewVersion();
    const std::string stored = ContentPacker::DerivedStoredName(changed);
    ExpectGameEntered(Start());
    for (const auto& f : fs::recursive_directory_iterator(sandbox / "app"))
        if (f.path().filename() == stored) fs::remove(f.path());
    ASSERT_FALSE(SandboxPackage(stored));

    const auto repaired = Start();
    ExpectGameEntered(repaired);
    EXPECT_EQ(repaired.Downloads(), std::vector<std::string>{changed}) << repaired.output;
    EXPECT_EQ(SandboxPackage(stored), Engine::ReadFile(served / CoreFolder() / stored));
}

// A code package the server served unsigned is refused; once the server is repaired at the same version,
// the next start no longer trusts the refused copy and enters the game.
TEST_P(AppContentVersionTest, ACodePackageTamperedOnTheServerThenRepairedEntersOnTheNextStart) {
    ExpectGameEntered(Start());
    description["core"]["version"] = description["core"]["version"].get<int>() + 1;
    SignCode(false);
    Repack();
    const auto refused = Start();
    EXPECT_EQ(refused.Count("SampleGame: MineGameMain runs"), 0) << refused.output;
    EXPECT_GE(refused.Count("carries no signature"), 1) << refused.output;

    SignCode(true);
    Repack();
    ExpectGameEntered(Start());
}

INSTANTIATE_TEST_SUITE_P(Servers, AppContentVersionTest, ::testing::Values(Server::Nginx, Server::Embedded),
                         [](const auto& paramInfo) { return Name(paramInfo.param); });

}  // namespace
