// The bridge manager: start-up, function switches, button binding, host callbacks, back key and gesture.
#include "framework/sdk/varo_sdk_manager.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "engine/device/crash_reporter.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/core/persistent_component.h"
#include "framework/core/plain_name.h"
#include "framework/files/i_text_table.h"
#include "framework/log/c_log.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/host_callback.h"
#include "framework/sdk/i_varo_video_btn.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/sdk/util.h"
#include "framework/sdk/video_btn_manager.h"

namespace VaroSDK {

using GameFramework::CLog;
using GameFramework::MsgArgs;
using GameFramework::MsgDispatcher;
using GameFramework::SDK::BtnState;
using GameFramework::SDK::IVaroVideoBtn;
using F = SDKOpenFunction;

bool VaroSDKManager::CloseAdsTips = false;

namespace {
const bool kReset =
    Engine::Statics::OnReset([] { VaroSDKManager::CloseAdsTips = false; }, Engine::Statics::Layer::Framework);

// The click actions the start routine registers, in its order.
void AdsVideoFunction() {
    if (VaroSDKManager::CloseAdsTips ||
        VaroSDKManager::Instance()->GetSDKOpenFunctionState(F::VideoIsReady, false))
        return;
    SDKToolManager::ShowToast(
        Engine::Upcall<GameFramework::ITextTable>::Get().Text(VaroSDKManager::kNoAdsTips));
}
void ShowShareFunction() {}
void ShowLoginFunction() { AppUserManager::LoginComStatic(1); }
const std::pair<F, void (*)()> kClickActions[] = {
    {F::AdsVideo, AdsVideoFunction},
    {F::ShowShare, ShowShareFunction},
    {F::ShowLogin, ShowLoginFunction},
    {F::ShowFeedback, AppUserManager::ShowFeedback},
    {F::GDPRUser, AppUserManager::ShowGDPRDialogStatic},
    {F::ShowPolicy, SDKToolManager::GotoPrivacyPolicyStatic},
    {F::ShowUserProtocol, SDKToolManager::GotoTermsServiceStatic},
    {F::ShowGameBanHao, SDKToolManager::ShowGameBanHao},
    {F::ShowOppoGameCenter, SDKToolManager::OpenOppoGameCenterStatic},
    {F::DrawVideo, AdsManager::ShowDrawVideoStatic},
    {F::PrivacyRecall, AppInfoManager::OpenPrivacyRecallActStatic},
};
}  // namespace

VaroSDKManager::VaroSDKManager() : maxTouchPoint(static_cast<float>(Engine::Screen::height()) - 100) {}

VaroSDKManager* VaroSDKManager::Instance() {
    if (auto* manager = BridgeInstance<VaroSDKManager>::Get()) return manager;
    auto* manager = GameFramework::FindOrCreatePersistentComponent<VaroSDKManager>(adsObjName);
    BridgeInstance<VaroSDKManager>::Set(manager);
    manager->m_SdkObject = manager->gameObject();
    return manager;
}

bool VaroSDKManager::IsIgnoreSDK() { return BridgeCall::IsIgnoreSDK(); }

void VaroSDKManager::Awake() {
    RegisterMessage(HostSDK::HostCallback::showPelmorGame,
                    [this](const std::string& d) { showPelmorGame(d); });
    RegisterMessage("onBackPressedCallback", [this](const std::string& d) { onBackPressedCallback(d); });
    RegisterMessage("onBackPressedCallbackIOS",
                    [this](const std::string& d) { onBackPressedCallbackIOS(d); });
    RegisterMessage("notifyScreenSizeChanged", [this](const std::string& d) { notifyScreenSizeChanged(d); });
    RegisterMessage("applicationWillResignActive",
                    [this](const std::string&) { applicationWillResignActive(); });
    m_Switches = Engine::Upcall<GameFramework::IFunctionSwitches>::Install(*this);
    m_GameSwitchingBinding = Engine::Upcall<GameFramework::IGameSwitching>::Install(m_GameSwitching);
}

void VaroSDKManager::OnDestroy() {
    m_Switches.Reset();
    m_GameSwitchingBinding.Reset();
    BridgeInstance<VaroSDKManager>::Release(this);
}

void VaroSDKManager::InitSDK() {
    Engine::Debug::Log("初始化SDK");
    CloseAdsTips = false;
    GameFramework::SDK::VideoBtnManager::ClearLoaded();
    VaroSDKManager* manager = Instance();
    if (manager->IsInstance) {
        if (auto* reports = ReportManager::Instance()) reports->InitReportManager();
        if (auto* ads = AdsManager::Instance()) ads->IsOpenAdsRepory = false;
        if (auto* user = AppUserManager::Instance()) user->driveEvaluate = nullptr;
        return;
    }
    Engine::CrashReporter::EnableExceptionHandler();
    manager->InitVaroSDK();
    manager->IsInstance = true;
}

template <class T>
void VaroSDKManager::AddBridgeComponent() {
    Engine::GameObject* object = m_SdkObject.Get();
    if (!object) {
        Engine::Debug::LogError(kNotFound);
        return;
    }
    if (!object->GetComponent<T>()) object->AddComponent<T>();
}

void VaroSDKManager::InitVaroSDK() {
    AddBridgeComponent<AdsManager>();
    AddBridgeComponent<ReportManager>();
    AddBridgeComponent<AppInfoManager>();
    AddBridgeComponent<AppUserManager>();
    AddBridgeComponent<SDKToolManager>();
    StartCoroutine(InitSDKOpenFunction());
}

Engine::Routine VaroSDKManager::InitSDKOpenFunction() {
    co_await Engine::WaitForEndOfFrame();
    for (const auto& [function, action] : kClickActions) dicFunctionAction[function] = action;
}

bool VaroSDKManager::GetSDKOpenFunctionState(SDKOpenFunction function, bool IsRefresh) {
    if (!IsRefresh)
        if (auto it = dicFunctionState.find(function); it != dicFunctionState.end()) return it->second;
    const bool state = GetState(function);
    SetSDKFunctionState(function, state);
    return state;
}

void VaroSDKManager::SetSDKFunctionState(SDKOpenFunction function, bool state) {
    dicFunctionState[function] = state;
}

bool VaroSDKManager::GetState(SDKOpenFunction function) {
    switch (function) {
        case F::InstallVersion: return AppInfoManager::IsInstallVersion();
        case F::FirstStartVer: return AppInfoManager::IsFirstStartVer();
        case F::IsWifi: return AppInfoManager::IsWifi();
        case F::isRootSystem: return AppInfoManager::IsRootSystem();
        case F::ShowMoreGameStatic: return AppInfoManager::ShowMoreGameStatic();
        case F::AdsVideo: return AdsManager::IsCanShowVideo();
        case F::DesignMode: return AppInfoManager::GetDesignModeStatic() == 0;
        case F::ShowShare: return AppUserManager::IsShowShare_Override();
        case F::ShowLogin: return AppUserManager::ShowLogin_Override();
        case F::ShowFeedback: return AppUserManager::IsShowFeedback();
        case F::GDPRUser: return AppUserManager::IsRequestLocationInEeaOrUnknownStatic();
        case F::ShowPolicy:
        case F::ShowUserProtocol: return SDKToolManager::IsShowPolicy();
        case F::ShowRealName: return SDKToolManager::IsShowRealNameRegistration();
        case F::ShowContactInfo: return SDKToolManager::IsShowContactInformation();
        case F::VideoIsReady: return AdsManager::isVideoReady();
        case F::ShowEvaluate: return AppUserManager::IsShowEvaluate();
        case F::ShowGameBanHao: return SDKToolManager::GetGameBanHaoType() == 0;
        case F::ShowOppoGameCenter: return SDKToolManager::CanShowOppoGameCenterStatic();
        case F::DrawVideo: return AdsManager::GetDrawVideoButtonStatusStatic() == 1;
        case F::PrivacyRecall: return AppInfoManager::ShowPrivacyRecallStatic();
    }
    return false;
}

void VaroSDKManager::BindFunctionBtn(SDKOpenFunction function, const std::vector<Engine::Button*>& buttons,
                                     const std::vector<std::any>& /*Args*/) {
    dicFunctionBtns.try_emplace(function);
    for (Engine::Button* button : buttons) {
        if (!button || button->IsDestroyed()) continue;
        if (auto it = dicFunctionAction.find(function); it != dicFunctionAction.end())
            button->onClick.AddListener(it->second);
        dicFunctionBtns[function].push_back(button);
        button->gameObject()->SetActive(GetSDKOpenFunctionState(function, false));
    }
    CheckNull(function);
}

void VaroSDKManager::ReshsdkFunctionBtnState(SDKOpenFunction function) {
    const auto buttons = dicFunctionBtns[function];  // showing a button may bind more
    for (const auto& ref : buttons)
        if (Engine::Button* button = ref.Get())
            button->gameObject()->SetActive(GetSDKOpenFunctionState(function, false));
}

void VaroSDKManager::CheckNull(SDKOpenFunction function) {
    auto& buttons = dicFunctionBtns[function];
    for (size_t i = buttons.size(); i-- > 0;)
        if (!buttons[i]) buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(i));
}

void VaroSDKManager::CheckVideoIsReady() {
    if (GetSDKOpenFunctionState(F::AdsVideo, false)) ChangeVideoBtnState(AdsManager::isVideoReady());
}

void VaroSDKManager::ChangeVideoBtnState(bool IsReady) {
    if (!GetSDKOpenFunctionState(F::AdsVideo, false)) return;
    SetSDKFunctionState(F::VideoIsReady, IsReady);
    CheckNull(F::AdsVideo);
    const auto buttons = dicFunctionBtns[F::AdsVideo];  // a button's state change may bind or destroy buttons
    for (const auto& ref : buttons)
        if (auto* video = dynamic_cast<IVaroVideoBtn*>(ref.Get()))
            video->SetButtonState(IsReady ? BtnState::Active : BtnState::ActiveNotClick);
}

void VaroSDKManager::SetButtonGay(Engine::Button* /*btn*/, bool /*i*/) {}

void VaroSDKManager::AdddStartGameAction(StartGameAction action) { StartGame = std::move(action); }

void VaroSDKManager::Shutdown() {
    IsInstance = false;
    BridgeInstance<VaroSDKManager>::Release(this);
    // The object goes at the end of the frame; until then nothing below may reach this bridge.
    m_Switches.Reset();
    m_GameSwitchingBinding.Reset();
    // Inactive at once, so an Instance asked before the end of the frame builds a new object.
    if (Engine::GameObject* object = m_SdkObject.Get()) {
        if (auto* reports = object->GetComponent<ReportManager>()) reports->ReleaseUpcalls();
        if (auto* tool = object->GetComponent<SDKToolManager>()) tool->ReleaseUpcalls();
        object->SetActive(false);
        Engine::Destroy(object);
    }
}

void VaroSDKManager::showPelmorGame(const std::string& data) {
    Engine::Debug::Log("收到平台层启动游戏需求:" + data);
    const std::string gameName = Util::DataParse(data).Get("gameName");
    if (!StartGame) {
        Engine::Debug::Log("没有启动游戏的回调");
        return;
    }
    // The name becomes a folder of the sandbox.
    if (!GameFramework::IsPlainName(gameName)) {
        Engine::Debug::LogError("showPelmorGame: refused the game name \"" + gameName +
                                "\"; it is not a plain name");
        return;
    }
    Engine::Debug::Log("平台层通知启动Vorn游戏===" + gameName);
    const StartGameAction action = StartGame;  // the action may replace itself
    action(gameName);
}

void VaroSDKManager::onBackPressedCallback(const std::string& data) {
    const auto parsed = Util::DataParse(data);
    Engine::Debug::Log("解析的PressedCallbackdic为:" + parsed.ToString());
    const std::string code = parsed.Get(VideoCallBackCode);
    Engine::Debug::Log("PressedCallback Code: " + code);
    if (code.empty()) {
        Engine::Debug::Log("callback data invalid");
        return;
    }
    BackPressed.Invoke(code);
}

void VaroSDKManager::notifyScreenSizeChanged(const std::string& data) {
    Engine::Debug::Log("notifyScreenSizeChanged:" + data);
    if (auto* ads = AdsManager::Instance()) ads->NotifyScreenSizeChanged();
}

void VaroSDKManager::applicationWillResignActive() {
    MsgDispatcher::SendMessage(kApplicationWillResignActive);
}

void VaroSDKManager::OtherPlatformSdk(std::shared_ptr<ISDK> sdk) {
    otherPlatformSdk = std::move(sdk);
    CLog::DefaultLog("设置其他渠道SDK：" +
                     (otherPlatformSdk ? otherPlatformSdk->ToString() : std::string("null")));
}

void VaroSDKManager::Update() {
    if (!IsInstance) return;
    if (!IsIgnoreBackKey && Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
        MsgDispatcher::SendMessage(kAndroidBackKey);
        SDKToolManager::ShowExitDialog();
    }
    CheckTestMode();
}

void VaroSDKManager::CheckTestMode() {
    if (Engine::Input::touchCount() > 0) {
        const Engine::Touch touch = Engine::Input::GetTouch(0);
        if (touch.phase == Engine::TouchPhase::Began) touchPointY = touch.position.y;
    }
    // Real time both sets and tests the window, so a slowed or paused game clock cannot stretch it.
    const double now = Engine::Time::realtimeSinceStartup();
    if (now >= ClearTimer) {
        ClearTimer = now + kTestModeWindow;
        EffectiveClick = 0;
    }
    if (touchPointY <= 0) return;
    if (touchPointY <= minTouchPoint || touchPointY >= maxTouchPoint) {
        if (EffectiveClick == 0) ClearTimer = now + kTestModeWindow;
        if (++EffectiveClick >= kTestModeTaps) {
            EffectiveClick = 0;
            Engine::Debug::Log("触发测试模式：");
            MsgDispatcher::SendMessage(kAppChangeTestMode, MsgArgs::Of(1));
        }
    } else {
        EffectiveClick = 0;
    }
    touchPointY = 0;
}

}  // namespace VaroSDK
