// hgame-app: the runnable app. Runs the engine at 60 frames a second on the real clock with the start-up
// hooks and the launcher scene, patches from a content server (its own embedded one when none is given)
// and exits once the game's main scene runs (or, asked to, once the game has played a while).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/main/console_view.h"
#include "app/main/embedded_server.h"
#include "app/main/switch_demo.h"
#include "components/component_types.h"
#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device_host.h"
#include "engine/device/profile_device_host.h"
#include "engine/player/player.h"
#include "launcher/built_in_scenes.h"
#include "launcher/game_start.h"
#include "launcher/h_net_error_ui.h"
#include "launcher/hub_scene.h"
#include "launcher/launcher_scene.h"

namespace {

constexpr const char* kUsage = R"(usage: hgame-app [options]

Runs the app: the launcher scene patches the game's content from a content server, loads the game's
signed code module and enters its main scene "MineGameMain"; the app then exits with 0, a few frames
later or, with --play, once the game ends itself or has played that long.

options:
  --server URL      the content server's root (the device's content-server root, without a final "/");
                    default: an embedded loopback server serving --content
  --content DIR     the content tree the embedded server serves (default: the build's demo server tree,
                    )" HGAME_APP_DEMO_DIR R"(/server)
  --data DIR        the app's data folder (default: the build's demo data, )" HGAME_APP_DEMO_DIR R"(/data)
  --sandbox DIR     the app's persistent folder, kept between runs (default: a fresh temporary folder,
                    removed when the app ends)
  --device FILE     the device profile the device host answers from (default: the app's
                    )" HGAME_APP_DEVICE_PROFILE R"()
  --game NAME       the game's name (default: sample)
  --retries N       how often the app answers the network-error dialog's retry by itself before it gives
                    up (default: 2)
  --timeout SECONDS give up when the game has not started by then (with --switch-demo: when the last
                    switch has not arrived by then) (default: 120)
  --fps N           frames per second (default: 60)
  --switch-demo     once the game runs, press its switch buttons in place of a player: the same game
                    again, then the other sample game, then the game menu, each through the hub scene
                    "GameFrameworkLoad"; the app exits with 0 once the last one arrived
  --play SECONDS    stay in the game up to SECONDS after its main scene loaded, so its components are
                    seen at work (the sample game's showcase ends the run itself once it has shown them);
                    default: 0, end a few frames after the game starts
  --screen WxH      the screen's size in pixels, e.g. 1536x2048 (default: 1080x1920)
  --plain           plain lines even on a terminal (no colours, no progress bar)
  --quiet           only warnings, errors and the app's own lines
  --help            this text

exit status: 0 the game runs (with --switch-demo: every switch arrived); 1 the content could not be patched
or the game's code not loaded; 2 a usage error or a bad file; 3 the time ran out; 4 a switch of
--switch-demo found no button to press.
)";

struct Options {
    std::string server;
    std::filesystem::path content = HGAME_APP_DEMO_DIR "/server";
    std::filesystem::path data = HGAME_APP_DEMO_DIR "/data";
    std::filesystem::path sandbox;
    std::filesystem::path device = HGAME_APP_DEVICE_PROFILE;
    std::string game = "sample";
    int retries = 2;
    double timeout = 120;
    double fps = 60;
    double play = 0;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool plain = false;
    bool quiet = false;
    bool switchDemo = false;
};

// "1080x1920": both sizes whole positive numbers of pixels (at most 16384).
bool ParseScreen(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    const auto whole = [](const std::string& part, int& out) {
        if (part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(part);
        return out > 0 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// Parses the command line; prints the problem and returns nothing for a usage error.
std::optional<Options> Parse(int argc, char** argv, bool& help) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return o;
        }
        if (a == "--plain") {
            o.plain = true;
            continue;
        }
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--switch-demo") {
            o.switchDemo = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "hgame-app: " << a << (a.starts_with("--") ? " needs a value" : ": unknown argument")
                      << " (see --help)\n";
            return std::nullopt;
        }
        const std::string v = argv[++i];
        try {
            if (a == "--server")
                o.server = v;
            else if (a == "--content")
                o.content = v;
            else if (a == "--data")
                o.data = v;
            else if (a == "--sandbox")
                o.sandbox = v;
            else if (a == "--device")
                o.device = v;
            else if (a == "--game")
                o.game = v;
            else if (a == "--retries")
                o.retries = std::stoi(v);
            else if (a == "--timeout")
                o.timeout = std::stod(v);
            else if (a == "--fps")
                o.fps = std::stod(v);
            else if (a == "--play")
                o.play = std::stod(v);
            else if (a == "--screen") {
                if (!ParseScreen(v, o.screenWidth, o.screenHeight)) {
                    std::cerr << "hgame-app: --screen takes WIDTHxHEIGHT in pixels, not \"" << v << "\"\n";
                    return std::nullopt;
                }
            } else {
                std::cerr << "hgame-app: unknown option " << a << " (see --help)\n";
                return std::nullopt;
            }
        } catch (const std::exception&) {
            std::cerr << "hgame-app: " << a << " takes a number, not \"" << v << "\"\n";
            return std::nullopt;
        }
    }
    while (!o.server.empty() && o.server.back() == '/') o.server.pop_back();
    if (o.retries < 0 || o.timeout <= 0 || o.fps <= 0 || !(o.play >= 0)) {
        std::cerr
            << "hgame-app: --timeout and --fps take positive numbers, --retries and --play numbers from 0\n";
        return std::nullopt;
    }
    return o;
}

// The device profile, its "${server}" texts naming the content server in use.
std::shared_ptr<Engine::ProfileDeviceHost> LoadDevice(const std::filesystem::path& file,
                                                      const std::string& server) {
    auto text = Engine::ReadFile(file);
    if (!text) throw std::runtime_error("cannot read the device profile " + file.string());
    auto profile = nlohmann::json::parse(*text, nullptr, false);
    if (!profile.is_object())
        throw std::runtime_error("the device profile " + file.string() + " is no JSON object");
    // Within the profile's texts only: the URL never becomes part of its structure.
    const std::function<void(nlohmann::json&)> substitute = [&](nlohmann::json& value) {
        if (value.is_structured()) {
            for (auto& item : value) substitute(item);
        } else if (value.is_string()) {
            auto s = value.get<std::string>();
            for (auto at = s.find("${server}"); at != std::string::npos;
                 at = s.find("${server}", at + server.size()))
                s.replace(at, 9, server);
            value = s;
        }
    };
    substitute(profile);
    return std::make_shared<Engine::ProfileDeviceHost>(std::move(profile));
}

HotGameStart::HNetErrorUI* OpenDialog() {
    for (auto* go : Engine::World::Current().AllObjects())
        if (!go->IsDestroyed())
            if (auto* dialog = go->GetComponent<HotGameStart::HNetErrorUI>()) return dialog;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    bool help = false;
    auto parsed = Parse(argc, argv, help);
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    if (!parsed) return 2;
    Options o = *parsed;

    const bool terminal = !o.plain && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
    HGameApp::ConsoleView view(terminal, o.quiet);

    // The sandbox: a fresh temporary one unless one is given.
    bool removeSandbox = false;
    if (o.sandbox.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "hgame-app-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            view.Say("hgame-app: cannot make a temporary sandbox", true);
            return 2;
        }
        o.sandbox = pattern;
        removeSandbox = true;
    }
    struct SandboxRemover {
        std::filesystem::path path;
        bool on;
        ~SandboxRemover() {
            std::error_code ec;
            if (on) std::filesystem::remove_all(path, ec);
        }
    } remover{o.sandbox, removeSandbox};
    std::error_code ec;
    std::filesystem::create_directories(o.sandbox, ec);

    const auto scene = Engine::ReadFile(o.data / "HGameStart.scene.json");
    if (!scene) {
        view.Say("hgame-app: the app's data folder " + o.data.string() +
                     " holds no HGameStart.scene.json (build the app, or give --data)",
                 true);
        return 2;
    }
    auto screens = nlohmann::json::parse(*scene, nullptr, false);
    if (screens.is_discarded()) {
        view.Say("hgame-app: " + (o.data / "HGameStart.scene.json").string() + " is not JSON", true);
        return 2;
    }

    std::unique_ptr<HGameApp::EmbeddedServer> embedded;
    std::shared_ptr<Engine::ProfileDeviceHost> host;
    try {
        if (o.server.empty()) {
            embedded = std::make_unique<HGameApp::EmbeddedServer>(o.content);
            o.server = embedded->Root();
        }
        host = LoadDevice(o.device, o.server);
    } catch (const std::exception& error) {
        view.Say(std::string("hgame-app: ") + error.what(), true);
        return 2;
    }
    view.Say("hgame-app: content server " + o.server + (embedded ? " (embedded)" : "") + ", sandbox " +
             o.sandbox.string());

    Engine::PlayerOptions options;
    options.dataPath = o.data;
    options.persistentDataPath = o.sandbox;
    options.clock = std::make_shared<Engine::RealClock>();
    options.firstScene = HotGameStart::GameStart::kSceneName;
    // The game's scene and the bridge's age notice name the scene components; their types must be known
    // before the first frame builds anything from data.
    GameFramework::RegisterComponentTypes();
    Engine::Player player(options);
    Engine::Screen::SetResolution(o.screenWidth, o.screenHeight);
    Engine::DeviceHost::Install(host);
    HotGameStart::RegisterLauncherScene(std::move(screens), o.game);
    // The hub scene and the game menu come with the app's built-in resources.
    HotGameStart::RegisterHubComponentTypes();
    HotGameStart::RegisterBuiltInScenes();
    std::unique_ptr<HGameApp::SwitchDemo> demo;
    if (o.switchDemo) demo = std::make_unique<HGameApp::SwitchDemo>(view);

    bool entered = false;
    int framesInGame = 0;
    std::chrono::steady_clock::time_point enteredAt;
    Engine::SceneManager::AddSceneLoaded([&](const std::string& name) {
        if (name != HotGameStart::GameStart::kMainSceneName || entered) return;
        entered = true;
        enteredAt = std::chrono::steady_clock::now();
        // The start-up time as the user sees it: the bench of the app's start reads this line.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f",
                      std::chrono::duration<double>(enteredAt - started).count());
        view.Say(std::string("hgame-app: MineGameMain loaded ") + seconds + " s after the start (frame " +
                 std::to_string(Engine::Time::frameCount()) + ")");
    });

    int answered = 0;
    int status = -1;
    const HotGameStart::HNetErrorUI* lastDialog = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.timeout);
    player.Run(
        [&] {
            view.Listen();
            view.Frame();
            if (demo) {
                const auto state = demo->Frame();
                if (state != HGameApp::SwitchDemo::State::Running) {
                    status = state == HGameApp::SwitchDemo::State::Done ? 0 : 4;
                    return false;
                }
            } else if (entered && ++framesInGame > 3 &&
                       std::chrono::steady_clock::now() - enteredAt >=
                           std::chrono::duration<double>(o.play)) {
                status = 0;
                return false;
            }
            auto* dialog = OpenDialog();
            // A dialog is answered once; the next one comes after frames without one.
            if (!dialog) lastDialog = nullptr;
            if (dialog && dialog != lastDialog) {
                lastDialog = dialog;
                if (answered >= o.retries) {
                    status = 1;
                    return false;
                }
                ++answered;
                view.Say("hgame-app: the network-error dialog is up; answering \"retry\" (" +
                         std::to_string(answered) + " of " + std::to_string(o.retries) + ")");
                dialog->OnClickOk();
            }
            // The time limit is for getting into the game (and through the switch demo); playing it is
            // --play's.
            if ((!entered || demo) && std::chrono::steady_clock::now() > deadline) {
                status = 3;
                return false;
            }
            return true;
        },
        o.fps);
    view.Finish();
    // The game may end the run itself once it is in.
    if (status == -1 && entered && Engine::Application::quitRequested()) {
        view.Say("hgame-app: the game ended the run");
        status = 0;
    }

    switch (status) {
        case 0:
            if (demo) {
                view.Say("hgame-app: the switch demo is done; the scene \"" +
                         Engine::SceneManager::ActiveSceneName() + "\" stands");
                return 0;
            }
            view.Say("hgame-app: MineGameMain runs (client version \"" +
                     HotGameStart::GameStart::RemoteClientVersion + "\", app version \"" +
                     HotGameStart::GameStart::RemoteAppVersion + "\")");
            return 0;
        case 1:
            view.Say("hgame-app: could not patch the game's content from " + o.server +
                         " (or load its code): " + "the network-error dialog came up again after " +
                         std::to_string(answered) + " retries; giving up",
                     true);
            return 1;
        case 4: view.Say("hgame-app: the switch demo stopped: " + demo->failure(), true); return 4;
        case 3:
            view.Say(std::string(demo ? "hgame-app: the switch demo did not end within "
                                      : "hgame-app: the game did not start within ") +
                         std::to_string(static_cast<int>(o.timeout)) + " s; giving up",
                     true);
            return 3;
        default: view.Say("hgame-app: the app quit before the game started", true); return 1;
    }
}
