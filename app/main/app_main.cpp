// hgame-app: the runnable app. Runs the engine at 60 frames a second on the real clock with the start-up
// hooks and the launcher scene, patches from a content server (its own embedded one when none is given)
// and exits once the game's main scene runs (or, asked to, once the game has played a while).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/main/console_view.h"
#include "app/main/embedded_server.h"
#include "app/main/switch_demo.h"
#include "components/component_types.h"
#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/device_host.h"
#include "engine/device/profile_device_host.h"
#include "engine/player/player.h"
#include "framework/core/plain_name.h"
#include "framework/files/file_crypto.h"
#include "framework/manifest/patch_manifest.h"
#include "launcher/built_in_scenes.h"
#include "launcher/game_start.h"
#include "launcher/h_net_error_ui.h"
#include "launcher/hub_scene.h"
#include "launcher/launcher_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = R"(usage: hgame-app [options]

Runs the app: the launcher scene patches the game's content from a content server, loads the game's
signed code module and enters its main scene "MineGameMain"; the app then exits with 0, a few frames
later or, with --play, once the game ends itself or has played that long.

options:
  --server URL      the content server's root, an http:// or https:// URL (the device's content-server
                    root, without a final "/");
                    default: an embedded loopback server serving --content
  --content DIR     the content tree the embedded server serves (default: the build's demo server tree,
                    )" HGAME_APP_DEMO_DIR R"(/server)
  --data DIR        the app's data folder (default: the build's demo data, )" HGAME_APP_DEMO_DIR R"(/data)
  --sandbox DIR     the app's persistent folder, kept between runs (default: a fresh temporary folder,
                    removed when the app ends)
  --device FILE     the device profile the device host answers from (default: the app's
                    )" HGAME_APP_DEVICE_PROFILE R"()
  --game NAME       the game's name, a folder of the data folder's assets/Android (default: sample)
  --retries N       how often the app answers the network-error dialog's retry by itself before it gives
                    up, a whole number from 0 to 1000 (default: 2)
  --timeout SECONDS give up when the game has not started by then (with --switch-demo: when the last
                    switch has not arrived by then) (default: 120)
  --fps N           frames per second, from 1 to 1000 (default: 60)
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

The sandbox holds a lock while the app runs (the file ".hgame-app.lock"): one app per sandbox.

exit status: 0 the game runs (with --switch-demo: every switch arrived); 1 the content could not be patched
or the game's code or main scene not loaded (the last lines name the dialog and the cause); 2 a usage
error, a bad file, a data folder that lacks what the app needs, or a sandbox that cannot be made or is
held by another app; 3 the time ran out before any failure was known; 4 a switch of
--switch-demo found no button to press.
)";

// What the app's exit status means (the last lines of --help).
enum class ExitStatus {
    GameRuns = 0,
    Failed = 1,        // the content could not be patched or the game's code not loaded
    Usage = 2,         // a usage error, a bad file, an unusable data folder or sandbox
    TimedOut = 3,      // the game did not start (or the switch demo end) within --timeout
    SwitchFailed = 4,  // a switch of --switch-demo found no button
};

int Code(ExitStatus status) { return static_cast<int>(status); }

struct Options {
    std::string server;
    fs::path content = HGAME_APP_DEMO_DIR "/server";
    fs::path data = HGAME_APP_DEMO_DIR "/data";
    fs::path sandbox;
    fs::path device = HGAME_APP_DEVICE_PROFILE;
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
    bool help = false;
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

// The whole text as a finite number, or nothing ("3x", "nan", "inf" and "" are none).
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The options that take a value, and what each allows.
struct ValueOption {
    const char* name;
    std::function<std::optional<std::string>(Options&, const std::string&)> take;  // the problem, if any
};

const std::vector<ValueOption>& ValueOptions() {
    using Problem = std::optional<std::string>;
    static const std::vector<ValueOption> options = {
        {"--server",
         [](Options& o, const std::string& v) -> Problem {
             const auto scheme = v.find("://");
             if ((!v.starts_with("http://") && !v.starts_with("https://")) || v.size() <= scheme + 3 ||
                 v[scheme + 3] == '/')
                 return "--server takes an http:// or https:// URL, not \"" + v + "\"";
             o.server = v;
             while (o.server.back() == '/') o.server.pop_back();
             return std::nullopt;
         }},
        {"--content",
         [](Options& o, const std::string& v) -> Problem { return o.content = v, std::nullopt; }},
        {"--data", [](Options& o, const std::string& v) -> Problem { return o.data = v, std::nullopt; }},
        {"--sandbox",
         [](Options& o, const std::string& v) -> Problem { return o.sandbox = v, std::nullopt; }},
        {"--device", [](Options& o, const std::string& v) -> Problem { return o.device = v, std::nullopt; }},
        {"--game",
         [](Options& o, const std::string& v) -> Problem {
             // The name becomes a folder of the data folder and of the sandbox.
             if (!GameFramework::IsPlainName(v))
                 return "--game takes a plain folder name (no \"/\", \"\\\", \"..\"), not \"" + v + "\"";
             o.game = v;
             return std::nullopt;
         }},
        {"--retries",
         [](Options& o, const std::string& v) -> Problem {
             const auto n = Number(v);
             if (!n || v.find_first_not_of("0123456789") != std::string::npos || *n > 1000)
                 return "--retries takes a whole number from 0 to 1000, not \"" + v + "\"";
             o.retries = static_cast<int>(*n);
             return std::nullopt;
         }},
        {"--timeout",
         [](Options& o, const std::string& v) -> Problem {
             const auto n = Number(v);
             if (!n || *n <= 0 || *n > 1e6)
                 return "--timeout takes a positive number of seconds (at most 1000000), not \"" + v + "\"";
             o.timeout = *n;
             return std::nullopt;
         }},
        {"--fps",
         [](Options& o, const std::string& v) -> Problem {
             const auto n = Number(v);
             if (!n || *n < 1 || *n > 1000) return "--fps takes a number from 1 to 1000, not \"" + v + "\"";
             o.fps = *n;
             return std::nullopt;
         }},
        {"--play",
         [](Options& o, const std::string& v) -> Problem {
             const auto n = Number(v);
             if (!n || *n < 0) return "--play takes a number of seconds from 0, not \"" + v + "\"";
             o.play = *n;
             return std::nullopt;
         }},
        {"--screen",
         [](Options& o, const std::string& v) -> Problem {
             if (!ParseScreen(v, o.screenWidth, o.screenHeight))
                 return "--screen takes WIDTHxHEIGHT in pixels (each 1 to 16384), not \"" + v + "\"";
             return std::nullopt;
         }},
    };
    return options;
}

// Parses the command line; prints the problem and returns nothing for a usage error.
std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    const auto fail = [](const std::string& problem) -> std::optional<Options> {
        std::cerr << "hgame-app: " << problem << " (see --help)\n";
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
        if (a == "--plain" || a == "--quiet" || a == "--switch-demo") {
            (a == "--plain" ? o.plain : a == "--quiet" ? o.quiet : o.switchDemo) = true;
            continue;
        }
        const auto& options = ValueOptions();
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const ValueOption& known) { return a == known.name; });
        if (option == options.end())
            return fail(a.starts_with("-") ? "unknown option " + a : "unexpected argument \"" + a + "\"");
        if (i + 1 >= argc) return fail(a + " needs a value");
        if (auto problem = option->take(o, argv[++i])) return fail(*problem);
    }
    return o;
}

// The device profile, its "${server}" texts naming the content server in use.
std::shared_ptr<Engine::ProfileDeviceHost> LoadDevice(const fs::path& file, const std::string& server) {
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

// The app's persistent folder, held for this process by an advisory lock on a file in it (the kernel
// drops the lock when the process ends, however it ends); a temporary one goes with the app.
class Sandbox {
public:
    static constexpr const char* kLockName = ".hgame-app.lock";

    // Makes (or takes) the folder and locks it; nothing, with problem saying why, when it cannot.
    static std::unique_ptr<Sandbox> Open(fs::path folder, std::string& problem) {
        std::unique_ptr<Sandbox> box(new Sandbox());
        if (folder.empty()) {
            std::error_code temp;
            const fs::path root = fs::temp_directory_path(temp);
            if (temp) {
                const char* env = std::getenv("TMPDIR");
                problem = "cannot make a temporary sandbox in " +
                          std::string(env ? env : "the temporary folder") + ": " + temp.message() +
                          " (give --sandbox)";
                return nullptr;
            }
            std::string pattern = (root / "hgame-app-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                problem = "cannot make a temporary sandbox " + pattern + ": " + std::strerror(errno);
                return nullptr;
            }
            folder = pattern;
            box->temporary_ = true;
        }
        box->path_ = folder;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            problem = "cannot make the sandbox " + folder.string() + ": " + ec.message();
            return nullptr;
        }
        const fs::path lock = folder / kLockName;
        box->fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (box->fd_ < 0) {
            problem = "cannot use the sandbox " + folder.string() + ": cannot create " + lock.string() +
                      ": " + std::strerror(errno);
            return nullptr;
        }
        if (::flock(box->fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            std::string holder;
            if (auto text = Engine::ReadFile(lock); text && !text->empty())
                holder = " (process " + *text + ")";
            problem = error == EWOULDBLOCK
                          ? "the sandbox " + folder.string() + " is in use by another hgame-app" + holder +
                                "; one app runs on a sandbox at a time"
                          : "cannot lock " + lock.string() + ": " + std::strerror(error);
            return nullptr;
        }
        // Who holds it, for the message of a second app; the lock itself is what counts.
        const std::string pid = std::to_string(::getpid());
        if (::ftruncate(box->fd_, 0) != 0 || !Engine::WriteAll(box->fd_, pid)) {
            problem = "cannot use the sandbox " + folder.string() + ": cannot write " + lock.string() + ": " +
                      std::strerror(errno);
            return nullptr;
        }
        return box;
    }

    ~Sandbox() {
        std::error_code ec;
        if (temporary_) fs::remove_all(path_, ec);
        if (fd_ >= 0) ::close(fd_);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const fs::path& path() const { return path_; }

private:
    Sandbox() = default;
    fs::path path_;
    bool temporary_ = false;
    int fd_ = -1;
};

// What the data folder lacks of what the app reads at start (the launcher scene's screens, the built-in
// resources, the project settings and the game's shipped manifest); empty when nothing.
std::vector<std::string> MissingData(const Options& o) {
    std::vector<std::string> missing;
    const fs::path android = o.data / "assets/Android";
    std::vector<fs::path> needs = {o.data / "HGameStart.scene.json", o.data / "Resources.pkg",
                                   android / "ProjectSettings.json"};
    // A name table ("buildpackege") ships the game under another folder's name: the launcher finds it.
    std::error_code ec;
    if (!fs::is_regular_file(android / "buildpackege", ec)) needs.push_back(android / o.game / "ABFiles.txt");
    for (const auto& need : needs)
        if (!fs::is_regular_file(need, ec)) missing.push_back(need.string());
    return missing;
}

// Why the app cannot read the game's shipped manifest as the launcher does (enciphered: the launcher starts a
// release app), if it cannot: the launcher would stop before it patches and wait for ever.
std::optional<std::string> UnreadableManifest(const Options& o) {
    std::error_code ec;
    if (fs::is_regular_file(o.data / "assets/Android/buildpackege", ec)) return std::nullopt;
    const fs::path file = o.data / "assets/Android" / o.game / "ABFiles.txt";
    const auto bytes = Engine::ReadFile(file);
    if (!bytes) return "cannot read " + file.string();
    try {
        GameFramework::PatchManifest manifest(GameFramework::FileCrypto::DecryptText(*bytes));
    } catch (const std::exception& error) {
        return "the manifest " + file.string() +
               " is not one the app reads (enciphered, as \"encipherManifests\" packs it): " + error.what();
    }
    return std::nullopt;
}

// The games the data folder ships, for the message about one it lacks.
std::string ShippedGames(const fs::path& data) {
    std::string names;
    std::error_code ec;
    for (fs::directory_iterator it(data / "assets/Android", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory()) names += (names.empty() ? "" : ", ") + it->path().filename().string();
    return names.empty() ? "none" : names;
}

HotGameStart::HNetErrorUI* OpenDialog() {
    for (auto* go : Engine::World::Current().AllObjects())
        if (!go->IsDestroyed())
            if (auto* dialog = go->GetComponent<HotGameStart::HNetErrorUI>()) return dialog;
    return nullptr;
}

// What a failure report names as its cause: the first failed request, warning or error of the last patch
// run (or of what followed its result: the code load, the main scene), without colour markup. The later lines
// of a run are the run's own consequences ("...不进行V2后续流程"), the first one is what went wrong.
class FailureCause {
public:
    FailureCause()
        : sink_(Engine::Debug::AddSink([this](Engine::LogLevel level, const std::string& text) {
              if (text.find(kRunResult) != std::string::npos) {
                  runText_ = text_.empty() ? runText_ : text_;
                  text_.clear();
              } else if (text_.empty() && (level != Engine::LogLevel::Info || FailedRequest(text))) {
                  text_ = Engine::RenderColorMarkup(text, false);
                  // Without the log's time stamp and tag ("[21:21:52:516-23][Patch:] ").
                  for (int prefix = 0;
                       prefix < 2 && text_.starts_with("[") && text_.find(']') != std::string::npos; ++prefix)
                      text_.erase(0, text_.find_first_not_of(' ', text_.find(']') + 1));
              }
          })) {}
    ~FailureCause() { Engine::Debug::RemoveSink(sink_); }
    FailureCause(const FailureCause&) = delete;
    FailureCause& operator=(const FailureCause&) = delete;
    // Since the last run's result, else that run's.
    const std::string& text() const { return text_.empty() ? runText_ : text_; }

private:
    static constexpr const char* kRunResult = "GameStart:补丁更新完成结果:";
    // The patch run's line for a request that failed: "PatchSystem:" + why + the URL (at info level).
    static bool FailedRequest(const std::string& text) {
        const auto at = text.find("PatchSystem:");
        return at != std::string::npos && text.find("://", at) != std::string::npos;
    }
    std::string text_, runText_;
    Engine::Debug::SinkId sink_;
};

// How the frames ended.
struct Outcome {
    ExitStatus status = ExitStatus::Failed;
    bool decided = false;
    int answered = 0;
    std::string dialogTitle, dialogMessage;
};

// The per-frame policy: answer the dialog up to --retries, end once the game runs (or the demo is done), or
// when the time is out.
class FramePolicy {
public:
    FramePolicy(const Options& o, HGameApp::ConsoleView& view, HGameApp::SwitchDemo* demo)
        : o_(o),
          view_(view),
          demo_(demo),
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(o.timeout))) {}

    void Entered() {
        entered_ = true;
        enteredAt_ = std::chrono::steady_clock::now();
    }
    bool entered() const { return entered_; }
    Outcome& outcome() { return outcome_; }

    // One frame; false ends the run.
    bool Frame() {
        view_.Listen();
        view_.Frame();
        const auto now = std::chrono::steady_clock::now();
        if (demo_) {
            const auto state = demo_->Frame();
            if (state != HGameApp::SwitchDemo::State::Running)
                return End(state == HGameApp::SwitchDemo::State::Done ? ExitStatus::GameRuns
                                                                      : ExitStatus::SwitchFailed);
        } else if (entered_ && ++framesInGame_ > 3 &&
                   now - enteredAt_ >= std::chrono::duration<double>(o_.play)) {
            return End(ExitStatus::GameRuns);
        }
        if (!AnswerDialog()) return false;
        // The time limit is for getting into the game (and through the switch demo); playing it is --play's.
        if ((!entered_ || demo_) && now > deadline_) return End(ExitStatus::TimedOut);
        return true;
    }

private:
    bool End(ExitStatus status) {
        outcome_.status = status;
        outcome_.decided = true;
        return false;
    }

    // A dialog is answered once; the next one comes after frames without one.
    bool AnswerDialog() {
        auto* dialog = OpenDialog();
        if (!dialog) lastDialog_ = nullptr;
        if (!dialog || dialog == lastDialog_) return true;
        lastDialog_ = dialog;
        outcome_.dialogTitle = dialog->_titleTxt;
        outcome_.dialogMessage = dialog->_contentTxt;
        if (outcome_.answered >= o_.retries) return End(ExitStatus::Failed);
        ++outcome_.answered;
        view_.Say("hgame-app: the network-error dialog is up; answering \"retry\" (" +
                  std::to_string(outcome_.answered) + " of " + std::to_string(o_.retries) + ")");
        dialog->OnClickOk();
        return true;
    }

    const Options& o_;
    HGameApp::ConsoleView& view_;
    HGameApp::SwitchDemo* demo_;
    std::chrono::steady_clock::time_point deadline_;
    bool entered_ = false;
    int framesInGame_ = 0;
    std::chrono::steady_clock::time_point enteredAt_;
    const HotGameStart::HNetErrorUI* lastDialog_ = nullptr;
    Outcome outcome_;
};

// A time as --timeout took it ("0.001", "120").
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The app's last lines, which say how the run ended, and its exit status.
int Report(const Outcome& outcome, const Options& o, HGameApp::ConsoleView& view, const FailureCause& cause,
           const HGameApp::SwitchDemo* demo) {
    switch (outcome.status) {
        case ExitStatus::GameRuns:
            if (demo)
                view.Say("hgame-app: the switch demo is done; the scene \"" +
                         Engine::SceneManager::ActiveSceneName() + "\" stands");
            else
                view.Say("hgame-app: MineGameMain runs (client version \"" +
                         HotGameStart::GameStart::RemoteClientVersion + "\", app version \"" +
                         HotGameStart::GameStart::RemoteAppVersion + "\")");
            break;
        case ExitStatus::Failed:
            if (!outcome.decided) {
                view.Say("hgame-app: the app quit before the game started", true);
                break;
            }
            view.Say("hgame-app: the dialog \"" + outcome.dialogTitle + "\" (\"" + outcome.dialogMessage +
                         "\") came up again after " + std::to_string(outcome.answered) +
                         " retries; giving up",
                     true);
            view.Say(
                "hgame-app: could not patch the game's content from " + o.server +
                    " or load its code: " + (cause.text().empty() ? "no error was logged" : cause.text()),
                true);
            break;
        case ExitStatus::SwitchFailed:
            view.Say("hgame-app: the switch demo stopped: " + demo->failure(), true);
            break;
        case ExitStatus::TimedOut:
            view.Say(std::string(demo ? "hgame-app: the switch demo did not end within "
                                      : "hgame-app: the game did not start within ") +
                         Seconds(o.timeout) + " s; giving up" +
                         (cause.text().empty() ? "" : " (the last error: " + cause.text() + ")"),
                     true);
            break;
        case ExitStatus::Usage: break;
    }
    return Code(outcome.status);
}

// The engine, the launcher and the game's frames, from the first to the last.
int Run(Options& o, HGameApp::ConsoleView& view, nlohmann::json screens,
        std::shared_ptr<Engine::ProfileDeviceHost> host, std::chrono::steady_clock::time_point started) {
    const FailureCause cause;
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
    Engine::DeviceHost::Install(std::move(host));
    HotGameStart::RegisterLauncherScene(std::move(screens), o.game);
    // The hub scene and the game menu come with the app's built-in resources.
    HotGameStart::RegisterHubComponentTypes();
    HotGameStart::RegisterBuiltInScenes();
    std::unique_ptr<HGameApp::SwitchDemo> demo;
    if (o.switchDemo) demo = std::make_unique<HGameApp::SwitchDemo>(view);

    FramePolicy policy(o, view, demo.get());
    Engine::SceneManager::AddSceneLoaded([&](const std::string& name) {
        if (name != HotGameStart::GameStart::kMainSceneName || policy.entered()) return;
        policy.Entered();
        // The start-up time as the user sees it: the bench of the app's start reads this line.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f",
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        view.Say(std::string("hgame-app: MineGameMain loaded ") + seconds + " s after the start (frame " +
                 std::to_string(Engine::Time::frameCount()) + ")");
    });
    player.Run([&] { return policy.Frame(); }, o.fps);
    view.Finish();
    Outcome& outcome = policy.outcome();
    // The game may end the run itself once it is in.
    if (!outcome.decided && policy.entered() && Engine::Application::quitRequested()) {
        view.Say("hgame-app: the game ended the run");
        outcome.status = ExitStatus::GameRuns;
        outcome.decided = true;
    }
    return Report(outcome, o, view, cause, demo.get());
}

// The run from its arguments to its exit status.
int RunApp(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    auto parsed = Parse(argc, argv);
    if (!parsed) return Code(ExitStatus::Usage);
    Options o = *parsed;
    if (o.help) {
        std::cout << kUsage;
        return Code(ExitStatus::GameRuns);
    }
    const bool terminal = !o.plain && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
    HGameApp::ConsoleView view(terminal, o.quiet);
    const auto usage = [&view](const std::string& problem) {
        view.Say("hgame-app: " + problem, true);
        return Code(ExitStatus::Usage);
    };

    if (const auto missing = MissingData(o); !missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        return usage(
            "the data folder " + o.data.string() + " lacks " + list +
            (fs::is_directory(o.data / "assets/Android" / o.game)
                 ? std::string(" (build the app, pack the game, or give --data)")
                 : " (the game \"" + o.game + "\" is not in it; it ships: " + ShippedGames(o.data) + ")"));
    }
    if (const auto problem = UnreadableManifest(o)) return usage(*problem);
    const auto scene = Engine::ReadFile(o.data / "HGameStart.scene.json");
    auto screens = nlohmann::json::parse(scene.value_or(""), nullptr, false);
    if (screens.is_discarded()) return usage((o.data / "HGameStart.scene.json").string() + " is not JSON");

    std::string problem;
    const auto sandbox = Sandbox::Open(o.sandbox, problem);
    if (!sandbox) return usage(problem);
    o.sandbox = sandbox->path();

    std::unique_ptr<HGameApp::EmbeddedServer> embedded;
    std::shared_ptr<Engine::ProfileDeviceHost> host;
    try {
        if (o.server.empty()) {
            embedded = std::make_unique<HGameApp::EmbeddedServer>(o.content);
            o.server = embedded->Root();
        }
        host = LoadDevice(o.device, o.server);
    } catch (const std::exception& error) {
        return usage(error.what());
    }
    view.Say("hgame-app: content server " + o.server + (embedded ? " (embedded)" : "") + ", sandbox " +
             o.sandbox.string());
    return Run(o, view, std::move(screens), std::move(host), started);
}

}  // namespace

// What no phase catches (memory running out, a fault of the app itself) still ends the run with its cause
// and a failure status once the sandbox and the embedded server are let go, rather than in an abort.
int main(int argc, char** argv) {
    try {
        return RunApp(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "hgame-app: stopped by an unexpected error: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "hgame-app: stopped by an unexpected error\n";
    }
    return Code(ExitStatus::Failed);
}
