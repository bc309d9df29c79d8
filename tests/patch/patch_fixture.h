// Fixture of the patch tests: content made by the packer, published on the loopback content server, a
// scripted device host that hands out the server's roots and records the analytics reports, the game
// "demo" on Android with its sandbox folders, and patch managers whose completion events are recorded.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "framework/core/game_frame_entry.h"
#include "framework/files/file_manager.h"
#include "framework/fsm/fsm_manager.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/game_path.h"
#include "patch/patch_cache.h"
#include "patch/patch_define.h"
#include "patch/patch_manager.h"
#include "tests/support/content_server.h"
#include "tests/support/scripted_device_host.h"
#include "tests/tools/packer_fixture.h"

namespace PatchTests {

using namespace CommonGameModule::Patch;
using Engine::LogLevel;

// One analytics report as the device SDK received it.
struct Report {
    std::string key;
    nlohmann::json body;
    std::string Text(const char* property) const {
        return body.contains(property) ? body[property].get<std::string>() : std::string();
    }
};

// What a completion handler sees of its manager: the state at the end of the run, before the teardown.
struct Snapshot {
    int code = -1;
    ErrorCode cover = ErrorCode::None, down = ErrorCode::None;
    AppVersionInfo remote;
    std::shared_ptr<GameFramework::PatchManifest> app, core, common, tempCore, tempCommon;
    std::string tempCoreTxt, tempCommonTxt;
    std::shared_ptr<PatchCache> cache, tempCache;
    bool coverFsm = false, downFsm = false;
};

// The game "demo" on Android with its sandbox folders computed; returns whether they were.
inline bool PrepareGame() {
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    GameFramework::AppSetting::MineGameName("demo");
    return GameFramework::GamePath::Instance().FindMineGamePath();
}

// Readers of the captured log lines, for any fixture that captures them.
template <class Base>
class WithPatchLog : public Base {
protected:
    // Bodies of the tagged lines of one tag, in order.
    std::vector<std::string> TaggedLines(std::string_view tag = "Patch") const {
        const std::string marker = "[" + std::string(tag) + ":] </color>";
        std::vector<std::string> found;
        for (const auto& line : this->log->Lines())
            if (auto at = line.text.find(marker); at != std::string::npos)
                found.push_back(line.text.substr(at + marker.size()));
        return found;
    }
    bool HasPatchLine(std::string_view body) const {
        for (const auto& line : TaggedLines())
            if (line == body) return true;
        return false;
    }
    // An untagged line of that level whose text after the time prefix is exactly body.
    int CountLines(LogLevel level, std::string_view body) const {
        int n = 0;
        for (const auto& line : this->log->Lines())
            if (line.level == level && line.text.ends_with(std::string("]") + std::string(body))) ++n;
        return n;
    }
    bool HasWarning(std::string_view body) const { return CountLines(LogLevel::Warning, body) > 0; }
    // Position of the first log line holding fragment, or -1.
    int LineIndex(std::string_view fragment) const {
        const auto& lines = this->log->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

// The sandbox alone: for the cache and path tests.
class SandboxTest : public WithPatchLog<TestSupport::PlayerTest> {
protected:
    void SetUp() override {
        WithPatchLog::SetUp();
        ASSERT_TRUE(PrepareGame());
        manifests = PatchDefine::PrePatchMainfestPath();
        packages = PatchDefine::PrePatchAseetsPath();
    }
    std::string manifests, packages;
};

class PatchTest : public WithPatchLog<PackerTest> {
protected:
    void SetUp() override {
        WithPatchLog::SetUp();
        host = TestSupport::ScriptedDeviceHost::Install();
        ASSERT_TRUE(PrepareGame());
        description["versionRoot"] = "version";
        description["cdnRoot"] = "cdn";
        Engine::GameObject::Create("VaroSDKManager")->AddComponent<VaroSDK::ReportManager>();
        manifests = PatchDefine::PrePatchMainfestPath();
        packages = PatchDefine::PrePatchAseetsPath();
    }

    // Packs the description into the app's data folder and the server tree, serves the tree, and has the
    // device host answer with the app's names and the server's content root.
    void Publish() {
        Pack();
        http = std::make_unique<TestSupport::ContentServer>(server());
        using VaroSDK::HostSDK::GameActHelper;
        host->Answer(GameActHelper::kClassName, "getPackageName", Engine::JavaString("com.example.demo"));
        host->Answer(GameActHelper::kClassName, "getVersionName", Engine::JavaString("1.2.0"));
        host->Answer(GameActHelper::kClassName, "getGameCDNDomainStatic",
                     Engine::JavaString(ServerUrl("cdn")));
    }
    // The URL of a path of the published tree (the loopback server unless a test serves it otherwise).
    virtual std::string ServerUrl(std::string_view path) const { return http->Url(path); }
    std::string VersionPath() const { return "version/com.example.demo/1.2.0/AppVersionInfo.txt"; }
    // Replaces the published version record.
    void ServeVersion(const nlohmann::json& record) { http->AddFile(VersionPath(), record.dump()); }
    // Publishes core version 8, in which only the hub scene changed, in out/server8.
    void PublishHubVersion8() {
        TestSupport::WriteTestFile(source / "ui/hub.scene.json", R"({"roots": [{"name": "UICanvas2"}]})");
        description["core"]["version"] = 8;
        description["core"]["packages"][1]["version"] = 8;
        Pack(std::nullopt, out / "server8");
        http->ServeFolder(out / "server8");
        ServeVersion(Record(8, 3));
    }
    // The plain text of a cache file of these records (name, stored name, MD5).
    struct CacheRow {
        const char *name, *stored, *md5;
    };
    static std::string CacheRecords(std::initializer_list<CacheRow> records) {
        std::string out = "[";
        for (const auto& r : records) {
            if (out.size() > 1) out += ",";
            out += std::string(R"({"EName":")") + r.name + R"(","ObfuscatorName":")" + r.stored +
                   R"(","MD5":")" + r.md5 + R"(","Size":10,"Version":1,"IsEncrypAB":false})";
        }
        return out + "]";
    }
    nlohmann::json Record(int core, int common) const {
        return {{"Platform", "Android"},      {"AppVersion", "1.2.0"},     {"ClientVersion", "120"},
                {"IsForcedUpdate", false},    {"CoreResVersion", core},    {"CoreResURL", "core/"},
                {"CommonResVersion", common}, {"CommonResURL", "common/"}, {"AppDownloadURL", ""}};
    }

    // A manager on the server's version root whose completion codes go to codes. The machines of the
    // manager built before are destroyed first, as the launcher does before it builds the next one.
    std::shared_ptr<PatchManager> NewManager(PatchProcess process) {
        if (const auto previous = lastManager.lock()) previous->DestroyAllFsm();
        auto manager = PatchManager::Create(ServerUrl("version"), process);
        lastManager = manager;
        manager->PatchUpdateOverEventHandler.Add(
            {this, "record",
             [this](const std::shared_ptr<PatchManager>& sender, const CoverPatchOverEventArgs& e) {
                 codes.push_back(e.Code);
                 senders.push_back(sender.get());
                 Snapshot& v = seen.emplace_back();
                 v.code = e.Code;
                 v.cover = sender->CoverPatchResult;
                 v.down = sender->DownPatchResult;
                 v.remote = sender->RemoteVersion;
                 v.app = sender->AppPatchManifest;
                 v.core = sender->CorePatchManifest;
                 v.common = sender->CommonMainfest;
                 v.tempCore = sender->TempCorePatchManifest;
                 v.tempCommon = sender->TempCommonMainfest;
                 v.tempCoreTxt = sender->TempCorePatchTxt;
                 v.tempCommonTxt = sender->TempCommonPatchTxt;
                 v.cache = sender->PatchCache;
                 v.tempCache = sender->TempPatchCache;
                 v.coverFsm = sender->CoverPatchFsm() != nullptr;
                 v.downFsm = sender->DownPatchFsm() != nullptr;
             }});
        return manager;
    }
    // Starts the run as the launcher does and steps until its completion event, then a while longer so
    // that a second event would show.
    std::shared_ptr<PatchManager> RunToEnd(PatchProcess process) {
        auto manager = NewManager(process);
        if (process == PatchProcess::V2)
            manager->StartBackDownPatch();
        else
            manager->CoverPatch();
        WaitForEnd();
        return manager;
    }
    void WaitForEnd(size_t events = 1) {
        const bool ended = StepUntilReal([&] { return codes.size() >= events; });
        EXPECT_TRUE(ended) << "no completion event";
        if (!ended && std::getenv("HGAME_DUMP_LOG"))
            for (const auto& line : log->Lines()) std::fprintf(stderr, "%s\n", line.text.c_str());
        StepFrames(20);
    }

    // The sandbox before a cover: the current core and its records, the staged core and its records, and
    // the packages named, written before the records that name them, as a download writes them.
    void SeedCover(std::initializer_list<const char*> files, const std::string& current,
                   const std::string& staged, const std::string& records, const std::string& stagedRecords) {
        for (const char* f : files) TestSupport::WriteTestFile(packages + f, f);
        WriteSandbox("Mainfest.fest", current);
        WriteSandbox("Temp/Mainfest.fest", staged);
        WriteSandbox("Common.fest", "3|m\nz|z1|mz|10|3\n");
        WriteSandbox("PatchCache.Cache", records);
        WriteSandbox("Temp/PatchCache.Cache", stagedRecords);
    }
    // Writes an enciphered sandbox file below the manifest folder.
    void WriteSandbox(const std::string& tail, const std::string& text) {
        ASSERT_TRUE(GameFramework::FileManager::Instance().SaveFileByEncrypt(manifests + tail, text));
    }
    std::string ReadSandbox(const std::string& tail) {
        return GameFramework::FileManager::Instance().ReadFilByEncrypt(manifests + tail);
    }
    bool SandboxHas(const std::string& tail) const { return std::filesystem::exists(manifests + tail); }
    // The sandbox's manifest and package folders as relative path -> content; a cache file as its sorted
    // records, since packages verify in the order their transfers end.
    std::map<std::string, std::string> Sandbox() {
        std::map<std::string, std::string> found;
        for (const auto& root : {manifests, packages}) {
            if (!std::filesystem::exists(root)) continue;
            for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
                if (!f.is_regular_file()) continue;
                const std::string rel =
                    (root == manifests ? "M/" : "A/") + std::filesystem::relative(f.path(), root).string();
                if (f.path().filename() == "PatchCache.Cache") {
                    std::vector<std::string> keys;
                    for (const auto& r : PatchCache::LoadCache(f.path().string())->DicPatchInfo())
                        keys.push_back(r.GetFileString() + "/" + r.MD5);
                    std::sort(keys.begin(), keys.end());
                    for (const auto& k : keys) found[rel] += k + "\n";
                } else {
                    found[rel] = Read(f.path());
                }
            }
        }
        return found;
    }

    std::shared_ptr<GameFramework::FsmManager> Fsms() const {
        return GameFramework::GameFrameEntry::GetModule<GameFramework::FsmManager>();
    }
    bool HasCoverFsm() const { return Fsms()->HasFsm<PatchManager>(PatchManager::kCoverPatchFsmName); }
    bool HasDownFsm() const { return Fsms()->HasFsm<PatchManager>(PatchManager::kDownPatchFsmName); }

    // The reports the device SDK received, in order; only those of key when given.
    std::vector<Report> Reports(std::string_view key = {}) const {
        std::vector<Report> found;
        for (const auto& call : host->Calls()) {
            if (call.className != VaroSDK::HostSDK::BaseActivityHelper::kClassName ||
                call.method != "onNewEvent")
                continue;
            const auto& k = std::get<std::string>(call.args.at(0));
            if (!key.empty() && k != key) continue;
            const auto& json = std::get<std::string>(call.args.at(1));
            found.push_back({k, json.empty() ? nlohmann::json::object() : nlohmann::json::parse(json)});
        }
        return found;
    }
    // "key:activity_name/activity_mode1/activity_param1" of every activity report, for whole-run checks.
    std::vector<std::string> ActivityReports() const {
        std::vector<std::string> found;
        for (const auto& r : Reports())
            if (r.key.starts_with("activity_"))
                found.push_back(r.key + ":" + r.Text("activity_name") + "/" + r.Text("activity_mode1") + "/" +
                                r.Text("activity_param1"));
        return found;
    }
    // Forgets what earlier runs left to look at: their completion codes and snapshots, the device SDK's
    // calls and the log.
    void ForgetRuns() {
        codes.clear();
        seen.clear();
        host->ClearCalls();
        log->Clear();
    }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
    std::unique_ptr<TestSupport::ContentServer> http;
    std::string manifests, packages;
    std::vector<int> codes;
    std::vector<const PatchManager*> senders;
    std::vector<Snapshot> seen;
    std::weak_ptr<PatchManager> lastManager;
};

}  // namespace PatchTests
