// Fixture of the hub-scene tests: two small games packed by the content packer into the app's data folder,
// the scripted device host, the hub scene registered in code, modules that call back at once, on later
// frames or twice, and a journal of module and hub events with the frame each happened in.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_module.h"
#include "framework/settings/global_data.h"
#include "launcher/game_framework_load.h"
#include "launcher/hub_scene.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

// What happened, in order, with the frame it happened in.
struct HubJournal {
    struct Entry {
        std::int64_t frame;
        std::string what;
    };
    void Add(std::string what) { entries.push_back({Engine::Time::frameCount(), std::move(what)}); }
    // The frame of the first entry named what, or -1.
    std::int64_t FrameOf(const std::string& what) const {
        for (const auto& e : entries)
            if (e.what == what) return e.frame;
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : entries) n += e.what == what;
        return n;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.what);
        return out;
    }
    std::vector<Entry> entries;
};

// A module of the test: how it answers Init is set per test; every Init and callback goes into the journal.
class ProbeModuleBase : public GameFramework::GameFrameModule {
public:
    enum class Reply {
        AtOnce,  // calls back before Init returns
        Later,   // calls back from the driver's Update, replyFrames frames after Init
        Twice,   // calls back at once, and again from the driver later
        Never,   // never calls back
    };
    void Init() override {
        if (IsInit) return FinishInit();
        Journal().Add(std::string(ModuleName()) + ".Init");
        ++inits;
        framesLeft = reply == Reply::AtOnce ? -1 : replyFrames;
        if (reply == Reply::AtOnce || reply == Reply::Twice) CallBack();
    }
    void Start() override { Journal().Add(std::string(ModuleName()) + ".Start"); }
    void Update(float, float) override {}
    void Shutdown() override {
        IsInit = false;
        Journal().Add(std::string(ModuleName()) + ".Shutdown");
    }
    // A frame of the driver: a waiting reply comes when its frames have passed.
    void Tick() {
        if (framesLeft < 0 || reply == Reply::Never) return;
        if (framesLeft-- > 0) return;
        framesLeft = -1;
        CallBack();
    }
    void CallBack() {
        Journal().Add(std::string(ModuleName()) + ".callback");
        FinishInit();
    }

    Reply reply = Reply::AtOnce;
    int replyFrames = 0;
    int inits = 0;
    int framesLeft = -1;

    static HubJournal& Journal() {
        static HubJournal journal;
        return journal;
    }
    // The probes alive, for the driver.
    static std::vector<std::weak_ptr<ProbeModuleBase>>& Live() {
        static std::vector<std::weak_ptr<ProbeModuleBase>> live;
        return live;
    }
};

template <int P, const char* Name>
class Probe : public ProbeModuleBase {
public:
    HGAME_MODULE_NAMES(Name, Name)
    int Priority() const override { return P; }
};

// Ticks the probes that reply later. Made before any hub, so its Update runs before the hub's in a frame:
// a reply from here comes earlier in the same frame as the hub's module-queue step.
class ProbeDriver : public Engine::Component {
public:
    void Update() override {
        auto live = ProbeModuleBase::Live();
        for (auto& weak : live)
            if (auto probe = weak.lock()) probe->Tick();
    }
};

class HubTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        PackGame("demo");
        PackGame("second");
        // The framework's own progress lines, with their frames.
        sink = Engine::Debug::AddSink([](Engine::LogLevel, const std::string& text) {
            for (const char* line : {"初始化VersionMondule完成", "AssetbundleModule初始化完成",
                                     "模块Initialize完成", "进入到GameFrameworkLoad场景"})
                if (text.find(line) != std::string::npos) ProbeModuleBase::Journal().Add(line);
        });
        Prepare();
    }
    // The process as it starts: every static reset, a new player; the packed games stay.
    void Fresh() {
        Engine::Statics::ResetAll();
        RestartPlayer();
        log->Clear();
        Prepare();
    }
    void Prepare() {
        ProbeModuleBase::Journal() = {};
        ProbeModuleBase::Live().clear();
        host = TestSupport::ScriptedDeviceHost::Install();
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        HotGameStart::RegisterHubScene();
        auto* driver = Engine::GameObject::Create("ProbeDriver");
        Engine::DontDestroyOnLoad(driver);
        driver->AddComponent<ProbeDriver>();
        Engine::SceneManager::AddSceneLoaded(
            [](const std::string& name) { ProbeModuleBase::Journal().Add("scene " + name); });
    }
    void TearDown() override {
        Engine::Debug::RemoveSink(sink);
        ProbeModuleBase::Live().clear();
        PlayerTest::TearDown();
    }

    // Packs a game whose main scene holds one root, "<game>-main"; extra packages go into the app too.
    void PackGame(const std::string& game, const nlohmann::json& extraPackages = nlohmann::json::array()) {
        const auto source = sandbox / "src";
        std::filesystem::create_directories(source);
        nlohmann::json packages = nlohmann::json::array();
        nlohmann::json appPackages = nlohmann::json::array();
        const nlohmann::json mainScene = {{"roots", {{{"name", game + "-main"}}}}};
        packages.push_back(
            {{"name", "scene/minegamemain.pelmor.pelmor3d"},
             {"entries",
              {{{"name", "Scenes/MineGameMain.scene"}, {"type", "Scene"}, {"text", mainScene.dump()}}}}});
        for (const auto& extra : extraPackages) packages.push_back(extra);
        for (const auto& p : packages) appPackages.push_back(p["name"]);
        const nlohmann::json description = {
            {"game", game},
            {"packageName", "com.example.hub"},
            {"versionName", "1.0.0"},
            {"packages", packages},
            {"app", {{"version", 1}, {"packages", appPackages}}},
            {"gameManifest", {"app"}},
        };
        const auto d = ContentPacker::ParseDescription(description, sandbox);
        ContentPacker::Pack(d, {source, dataPath, {}, std::nullopt});
    }
    // Where the packer put a package of a game in the app's data folder.
    std::filesystem::path PackedFile(const std::string& game, const std::string& package) const {
        return dataPath / "assets/Android" / game / ContentPacker::DerivedStoredName(package);
    }

    // A module of the test, registered now.
    template <class T>
    std::shared_ptr<T> AddProbe(ProbeModuleBase::Reply reply, int replyFrames = 0) {
        auto probe = GameFramework::GameFrameEntry::GetModule<T>();
        probe->reply = reply;
        probe->replyFrames = replyFrames;
        ProbeModuleBase::Live().push_back(probe);
        return probe;
    }

    // Loads the hub scene; its component starts in the next frame.
    void EnterHub() {
        Engine::SceneManager::LoadScene(HotGameStart::GameFrameworkLoad::kSceneName);
        Step();
    }
    HotGameStart::GameFrameworkLoad* Hub() const {
        auto* object = Engine::GameObject::Find(HotGameStart::GameFrameworkLoad::kSceneName);
        return object ? object->GetComponent<HotGameStart::GameFrameworkLoad>() : nullptr;
    }
    // The host asks the bridge to start a game (delivered at the start of the next frame).
    static void HostStartsGame(const std::string& gameName) {
        TestSupport::ScriptedDeviceHost::Post("VaroSDKManager", "showPelmorGame",
                                              nlohmann::json{{"gameName", gameName}}.dump());
    }
    // Steps until the game's main scene stands.
    bool WaitForMainScene(const std::string& game, double maxRealSeconds = 10) {
        return StepUntilReal(
            [&] {
                return Engine::SceneManager::ActiveSceneName() ==
                           HotGameStart::GameFrameworkLoad::kMainSceneName &&
                       Engine::GameObject::Find(game + "-main");
            },
            maxRealSeconds);
    }
    std::vector<Engine::JavaCall> CallsOf(std::string_view method) const {
        std::vector<Engine::JavaCall> out;
        for (const auto& c : host->Calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    static HubJournal& Journal() { return ProbeModuleBase::Journal(); }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
    Engine::Debug::SinkId sink = 0;
};

// Names of the probe modules (a probe type per name and priority).
inline constexpr char kTop[] = "Top";
inline constexpr char kTwice[] = "Twice";
inline constexpr char kSlow[] = "Slow";
inline constexpr char kQuick[] = "Quick";
inline constexpr char kLow[] = "Low";
inline constexpr char kMute[] = "Mute";
inline constexpr char kOld[] = "Old";
