// The hub's branches, its module queue and the start of the game's main scene.
#include "launcher/game_framework_load.h"

#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/plain_name.h"
#include "framework/log/c_log.h"
#include "framework/resources/assetbundle_module.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "framework/ui/ui_module.h"

namespace HotGameStart {

using GameFramework::AppSetting;
using GameFramework::CLog;
using GameFramework::GameFrameEntry;
using GameFramework::GlobalData;

// Decides where the player goes when the hub scene opens, and brings up the framework for a game
// when one is to start. Start shuts the old framework down and then branches on IsGoGameMenu and
// MineAppName; a host request can also start a game later through OnHostStartGame. StartVornGame
// fills the queue, and from there control alternates: InitializeNextModule starts a module, its
// callback sets a flag, and Update acts on that flag in a later frame. Once the queue is empty,
// StartMineGame starts the framework and asks for the main scene.
bool GameFrameworkLoad::IsFirstEnterLoadScene = true;

namespace {
// The constant exists for its initialiser, which registers the reset hook during static
// initialisation.
const bool kReset = Engine::Statics::OnReset([] { GameFrameworkLoad::IsFirstEnterLoadScene = true; },
                                             Engine::Statics::Layer::Launcher);
}  // namespace

void GameFrameworkLoad::Awake() {
    if (auto ui = GameFrameEntry::HaveModule<GameFramework::UIModule>()) ui->CloseAllNow();
}

void GameFrameworkLoad::Start() {
    // The bridge keeps one action, so the host always reaches the newest hub; an older hub's action that is
    // still called once its scene is gone does nothing.
    Engine::Ref<GameFrameworkLoad> self(this);
    VaroSDK::VaroSDKManager::Instance()->AdddStartGameAction([self](const std::string& gameName) {
        if (auto* hub = self.Get()) return hub->OnHostStartGame(gameName);
        CLog::Warning("GameFrameworkLoad: the hub scene is gone; the host's start of \"" + gameName +
                      "\" is ignored");
    });
    CLog::Log("进入到GameFrameworkLoad场景");
    // Has to come before the branches: StartVornGame requests its modules anew, after the previous
    // game's framework is down.
    GameFrameEntry::Shutdown();

    const std::string& app = GlobalData::MineAppName;
    // The menu request wins over a game name: with IsGoGameMenu set, a name other than "-1" leads
    // to the menu scene and starts nothing.
    if (GameFrameEntry::IsGoGameMenu) {
        if (app == kNoGame) {
            VaroSDK::SDKToolManager::GoUnionGameHomeStatic();
        } else if (!GameFrameEntry::GameMenuSceneName.empty()) {
            Engine::SceneManager::LoadScene(GameFrameEntry::GameMenuSceneName, Engine::LoadSceneMode::Single);
        } else {
            CLog::Error("游戏菜单场景是空的");
        }
        return;
    }
    // With "-1" the first entry in the process just waits for the host, while a later one opens
    // the host's page for the game.
    if (app != kNoGame) {
        StartVornGame();
    } else if (IsFirstEnterLoadScene) {
        // The host starts the game through the action registered above.
        IsFirstEnterLoadScene = false;
    } else {
        VaroSDK::SDKToolManager::ShowUnionGameStatic(GlobalData::EngineType, GlobalData::GameName);
    }
}

// The name is checked before it is stored, so a refused request leaves MineAppName untouched.
// StartVornGame checks again because Start also calls it directly.
void GameFrameworkLoad::OnHostStartGame(const std::string& gameName) {
    if (!MayStart(gameName)) return;
    GlobalData::MineAppName = gameName;
    StartVornGame();
}

bool GameFrameworkLoad::MayStart(const std::string& gameName) const {
    // m_StartedGame is never cleared in this class, so the first accepted name blocks further
    // starts for the life of this hub.
    if (!m_StartedGame.empty()) {
        CLog::Warning("GameFrameworkLoad: the game \"" + m_StartedGame +
                      "\" is already starting; the start of \"" + gameName + "\" is ignored");
        return false;
    }
    // The name becomes the game's folders in the sandbox and the name of its package manifest.
    if (!GameFramework::IsPlainName(gameName)) {
        CLog::Error("GameFrameworkLoad: refused the game name \"" + gameName +
                    "\"; it is not a plain name, the hub stays");
        return false;
    }
    return true;
}

void GameFrameworkLoad::StartVornGame() {
    const std::string game = GlobalData::MineAppName;
    if (!MayStart(game)) return;
    m_StartedGame = game;
    IsStartInitialize = false;
    AppSetting::MineGameName(game);
    // The three calls are made for their effect, their results being dropped: the modules must
    // exist before GetAllModule builds the queue.
    GameFrameEntry::GetModule<GameFramework::VersionMondule>();
    GameFrameEntry::GetModule<GameFramework::AssetbundleModule>();
    GameFrameEntry::GetModule<GameFramework::ResourcesModule>();
    queue = GameFrameEntry::GetAllModule();
    IsStartInitialize = true;
    InitializeNextModule();
}

// Needs a non-empty queue: StartVornGame has just filled it, and Update checks it before calling.
void GameFrameworkLoad::InitializeNextModule() {
    auto module = std::move(queue.front());
    queue.pop_front();
    const std::uint64_t serial = ++m_ModuleSerial;
    // Set before Initialize, so that a module calling back from inside that call is counted too.
    // For the first module the serial is 1; its callback sets the awaited value to 0, and a
    // repeated callback then finds 0 instead of 1 and is dropped.
    m_AwaitedSerial = serial;
    Engine::Ref<GameFrameworkLoad> self(this);
    GameFrameEntry::Initialize(module, [self, serial] {
        auto* hub = self.Get();
        if (!hub || hub->m_AwaitedSerial != serial) return;
        hub->m_AwaitedSerial = 0;
        hub->OneGameFrameModuleInitializeOver();
    });
}

// Only takes note of the callback. Starting the next module from here would nest Initialize calls
// whenever modules call back at once.
void GameFrameworkLoad::OneGameFrameModuleInitializeOver() {
    InitializeNextGameFrameModule = true;
    m_CallbackFrame = Engine::Time::frameCount();
}

void GameFrameworkLoad::Update() {
    if (!IsStartInitialize || !InitializeNextGameFrameModule) return;
    // Also a callback that came earlier in this frame (before this step) waits for the next frame.
    if (Engine::Time::frameCount() <= m_CallbackFrame) return;
    // Cleared before the next module starts, since that module may call back at once and set the
    // flag again; clearing it afterwards would lose that callback and stall the queue.
    InitializeNextGameFrameModule = false;
    if (!queue.empty()) {
        InitializeNextModule();
        return;
    }
    IsStartInitialize = false;
    GameFrameInitOver();
}

void GameFrameworkLoad::GameFrameInitOver() {
    CLog::Log("模块Initialize完成");
    StartMineGame();
}

void GameFrameworkLoad::StartMineGame() {
    GameFrameEntry::Start();
    // The module can be used here because StartVornGame requested it and the queue has been worked
    // off.
    GameFrameEntry::GetModule<GameFramework::ResourcesModule>()->LoadScene(kMainSceneName, nullptr, false,
                                                                           nullptr);
    // The load begins on this frame.
    GameFrameEntry::ResourcesModuleUpdate(static_cast<float>(Engine::Time::deltaTime()),
                                          static_cast<float>(Engine::Time::unscaledDeltaTime()));
}

}  // namespace HotGameStart
