// The launcher's start chain: modules, loading screen, patch runs with restarts and the dialog, the code
// load and the hand-over to the game's main scene.
#include "launcher/game_start.h"

#include <exception>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/lang/lang_module.h"
#include "framework/log/c_log.h"
#include "framework/resources/assetbundle_module.h"
#include "framework/resources/res_load_helper.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "framework/sdk/ads_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/game_path.h"
#include "framework/settings/global_data.h"
#include "framework/ui/transition_anima.h"
#include "framework/ui/ui_module.h"
#include "launcher/code_module_load.h"
#include "launcher/h_manager.h"
#include "patch/patch_helper.h"

namespace HotGameStart {

using CommonGameModule::Patch::PatchManager;
using CommonGameModule::Patch::PatchProcess;
using GameFramework::CLog;
using GameFramework::GameFrameEntry;

std::string GameStart::LanTestServerRoot = "http://192.168.1.10/";
bool GameStart::SetUpDownPatch = false;
bool GameStart::LoadDllFinished = false;
bool GameStart::PatchUpdateSuccess = false;
std::string GameStart::RemoteClientVersion;
std::string GameStart::RemoteAppVersion;

namespace {
// A process's statics: tests start each case as a fresh process.
const bool kReset = Engine::Statics::OnReset(
    [] {
        GameStart::LanTestServerRoot = "http://192.168.1.10/";
        GameStart::SetUpDownPatch = false;
        GameStart::LoadDllFinished = false;
        GameStart::PatchUpdateSuccess = false;
        GameStart::RemoteClientVersion.clear();
        GameStart::RemoteAppVersion.clear();
    },
    Engine::Statics::Layer::Launcher);
}  // namespace

void GameStart::Register() {
    // The languages are the scene's, as the game's name is: a flag set and an enum, stored as their numbers.
    Engine::ComponentRegistry::Register<GameStart>(kFullTypeName)
        .Field("appName", &GameStart::appName)
        .Field("langLibrary", &GameStart::langLibrary)
        .Field("appDefaultLangType", &GameStart::appDefaultLangType);
}

std::string GameStart::LanTestBaseUrl(const std::string& game) {
    return LanTestServerRoot + "app-3/Test/" + game + "/" + "Android";
}

void GameStart::Start() {
    Engine::Debug::Log("GameStart:热更新启动场景");
    GameFramework::AppSetting::MineGameName(appName);
    if (appName.empty()) Engine::Debug::LogError("appName is null");
    Engine::Ref<GameStart> self(this);
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<GameFramework::VersionMondule>(), [self] {
        if (self) self->VersionMonduleInitOver();
    });
}

void GameStart::Update() {
    if (IsInitOver)
        GameFrameEntry::ResourcesModuleUpdate(static_cast<float>(Engine::Time::deltaTime()),
                                              static_cast<float>(Engine::Time::unscaledDeltaTime()));
}

void GameStart::VersionMonduleInitOver() {
    Engine::Debug::Log("GameStart:VersionMondule初始化完成");
    Engine::Ref<GameStart> self(this);
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<GameFramework::AssetbundleModule>(), [self] {
        if (self) self->AssetbundleModuleInitOver();
    });
}

void GameStart::AssetbundleModuleInitOver() {
    Engine::Debug::Log("GameStart:资源模块初始化完成，开始初始化其他次级模块");
    Engine::Ref<GameStart> self(this);
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<GameFramework::ResourcesModule>(), [self] {
        if (self) self->ResourcesInitOver();
    });
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<GameFramework::LangModule>(), nullptr);
}

void GameStart::ResourcesInitOver() {
    IsInitOver = true;
    GameFrameEntry::Start();
    Engine::Debug::Log("GameStart:核心模块初始化完成");
    EnterPatch();
}

void GameStart::EnterPatch() {
    try {
        GameFramework::GamePath::Instance().FindMineGamePath();
    } catch (const std::exception& error) {
        // The sandbox cannot hold the game's folders (read-only, full, not a folder): nothing can be
        // patched, so the user is asked as after a failed run; OK tries the folders again.
        Engine::Debug::LogError(std::string("GameStart: the game's folders cannot be made in the sandbox: ") +
                                error.what());
        ShowDialog([this] { EnterPatch(); });
        return;
    }
    GameFrameEntry::GetModule<GameFramework::LangModule>()->SetLocalLangLibrary(langLibrary,
                                                                                appDefaultLangType);

    if (SetUpDownPatch) {
        // The second pass: cover what the first one staged, no loading screen, no wait for the LAN panel.
        patchProcess = PatchProcess::V1;
        StartPatchManager(PatchProcess::V1);
        return;
    }
    auto* screens = HManager::Instance();
    if (screens) screens->SetUp();
    if (GameFramework::GlobalData::IsReleaseVersion()) {
        patchProcess = PatchProcess::V2;
        StartPatchManager(PatchProcess::V2);
        return;
    }
    if (!screens) {
        Engine::Debug::LogError("GameStart: no HManager to wait for the LAN panel's start on");
        return;
    }
    Engine::Ref<GameStart> self(this);
    screens->SetStartCall([self] {
        if (!self) return;
        self->patchProcess = PatchProcess::V2;
        self->StartPatchManager(PatchProcess::V2);
    });
}

bool GameStart::IsLanTestMode() const {
    return !GameFramework::GlobalData::IsReleaseVersion() && Engine::PlayerPrefs::GetInt(LanTestMode, 0) == 1;
}

void GameStart::StartPatchManager(PatchProcess process) {
    ManagerPtr manager;
    try {
        if (IsLanTestMode()) {
            manager = PatchManager::Create(LanTestBaseUrl(appName), process);
            CommonGameModule::Patch::PatchHelper::OssBaseUrl = LanTestServerRoot;
        } else {
            manager = PatchManager::Create(GameFramework::TeamType::Team3, process);
        }
    } catch (const std::exception& error) {
        // No run can start (the state-machine module is gone, say): the user is asked, as after a failure.
        Engine::Debug::LogError(std::string("GameStart: the patch manager could not be built: ") +
                                error.what());
        AskUser(nullptr);
        return;
    }
    manager->PatchUpdateOverEventHandler.Add({this, &GameStart::PatchUpdateOverEventHandler});
    if (process == PatchProcess::V2)
        manager->StartBackDownPatch();
    else
        manager->CoverPatch();
}

void GameStart::ReStartPatchManager(const ManagerPtr& oldManager) {
    if (auto* screens = HManager::Instance()) screens->ResetLoading();
    if (oldManager) oldManager->DestroyAllFsm();
    StartPatchManager(patchProcess);
}

void GameStart::AskUser(const ManagerPtr& manager) {
    std::weak_ptr<PatchManager> weak = manager;
    ShowDialog([this, weak] { ReStartPatchManager(weak.lock()); });
}

void GameStart::ShowDialog(std::function<void()> onOk) {
    AutoAttempteCount = 0;
    // A failed second pass sits under the black overlay of ReStart: lift it so the dialog can be seen.
    if (patchProcess == PatchProcess::V1) GameFramework::TransitionAnima::I()->Show(nullptr);
    auto* screens = HManager::Instance();
    if (!screens) {
        Engine::Debug::LogError("GameStart: no HManager to show the network-error dialog");
        return;
    }
    // OK runs only while this component lives.
    Engine::Ref<GameStart> self(this);
    screens->ShowNetErrorUI([self, onOk = std::move(onOk)] {
        if (self) onOk();
    });
}

void GameStart::PatchUpdateOverEventHandler(const ManagerPtr& sender,
                                            const CommonGameModule::Patch::CoverPatchOverEventArgs& e) {
    SetUpDownPatch = true;
    CLog::Log("GameStart:补丁更新完成结果:" + std::to_string(e.Code));
    PatchUpdateSuccess = e.Code == 1;
    if (e.Code != 1) {
        if (AutoAttempteCount < AutoMaxCount) {
            ++AutoAttempteCount;
            ReStartPatchManager(sender);
        } else {
            AskUser(sender);
        }
        return;
    }
    RemoteClientVersion = sender->RemoteVersion.ClientVersion.value_or("");
    RemoteAppVersion = sender->RemoteVersion.AppVersion.value_or("");
    CLog::Log("res:" + RemoteClientVersion);
    if (LoadDllFinished) {
        ShowMineGameMain();
        return;
    }
    Engine::Ref<GameStart> self(this);
    std::weak_ptr<PatchManager> weak = sender;
    GameFramework::ResLoadHelper::LoadAsset(
        CodeModuleLoad::kPackagePath,
        [self, weak](const std::shared_ptr<GameFramework::ResourcesInfo>& info) {
            if (self) self->loadDLLOver(info, weak.lock());
        });
}

void GameStart::loadDLLOver(const std::shared_ptr<GameFramework::ResourcesInfo>& info,
                            const ManagerPtr& manager) {
    bool refused = false;
    const bool loaded = CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey(), &refused);
    // The code has been read out of its package (or refused): the package need not stay held.
    if (info) info->Release();
    if (!loaded) {
        // The game is not entered; the user may try again, which patches and loads anew.
        Engine::Debug::LogError("GameStart: the game's code did not load; the game is not entered");
        if (refused) {
            // The refused bytes must not answer again: the package is unloaded and its sandbox copy goes, so
            // the retry (or the next start) fetches it again or falls back to the app's shipped copy.
            const std::string bundle =
                GameFramework::ResourcesModule::AssetBundleNameOf(CodeModuleLoad::kPackagePath);
            if (const auto resources = GameFrameEntry::HaveModule<GameFramework::ResourcesModule>())
                resources->UnloadBundle(bundle);
            if (manager) manager->DiscardPackage(bundle);
        }
        AskUser(manager);
        return;
    }
    LoadDllFinished = true;
    ShowMineGameMain();
}

void GameStart::ShowMineGameMain() {
    // This component is gone once the main scene replaces the launcher's: the callback keeps what it needs.
    const PatchProcess process = patchProcess;
    Engine::Ref<GameStart> self(this);
    GameFramework::ResLoadHelper::LoadScene(
        kMainSceneName,
        [process, self](const std::shared_ptr<GameFramework::ResourcesInfo>& info) {
            if (!info) {
                // The launcher scene still stands: the user is asked, and OK tries the scene again.
                Engine::Debug::LogError(std::string("GameStart: the main scene ") + kMainSceneName +
                                        " did not load; the game is not entered");
                if (self) self->ShowDialog([self] { self->ShowMineGameMain(); });
                return;
            }
            // The scene stands built: its package need not stay held for it.
            info->Release();
            if (process == PatchProcess::V1) GameFramework::TransitionAnima::I()->Show(nullptr);
        },
        false, nullptr);
}

void GameStart::ReStart() {
    GameFramework::TransitionAnima::I()->Hide([] {
        GameFrameEntry::GameMenuSceneName = kSceneName;
        GameFramework::MsgDispatcher::SendMessage("ReadyExitGame");
        if (VaroSDK::AdsManager::Instance()) VaroSDK::AdsManager::HideBanner();
        GameFrameEntry::IsGoGameMenu = true;
        GameFramework::GlobalData::MineAppName = GameFramework::AppSetting::MineGameName();
        if (auto ui = GameFrameEntry::HaveModule<GameFramework::UIModule>()) ui->CloseAllNow();
        GameFrameEntry::Shutdown();
        Engine::SceneManager::LoadScene(GameFrameEntry::GameMenuSceneName, Engine::LoadSceneMode::Single);
    });
}

}  // namespace HotGameStart
