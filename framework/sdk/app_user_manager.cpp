// The user component's host calls and the age notice it loads and drives.
#include "framework/sdk/app_user_manager.h"

#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/log/c_log.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/ui/ui_module.h"

namespace VaroSDK {

using GameFramework::AppSetting;
using GameFramework::CLog;
using GameFramework::IAntiAddiction;
using GameFramework::LogTAG;
using GameFramework::MsgDispatcher;
using H = HostSDK::GameActHelper;

namespace {
// Loads the age notice as a child of this component, shows and closes it on request, and forwards
// the user-related host calls. Awake creates the notice once; ShowAntiAddiction and
// CloseAntiAddiction then reach it through GetAntiAddiction, which gives null if loading failed or
// the notice has been destroyed. Both do nothing to the notice while the host reports the public
// information page.
constexpr const char* kHttpServerErrorCode = "GF_HttpServerErrorCode";
// The value of GetAppInfoPageVersion at which the age notice is neither shown nor closed.
constexpr int kPublicInfoPage = 2;
}  // namespace

AppUserManager* AppUserManager::Instance() { return BridgeInstance<AppUserManager>::Get(); }

void AppUserManager::Awake() {
    BridgeInstance<AppUserManager>::Set(this);
    LoadAntiAddiction();
    MsgDispatcher::AddEventListener(kHttpServerErrorCode, {this, &AppUserManager::OnHttpServerErrorCode});
}

void AppUserManager::OnDestroy() {
    // Names the same object and method as the registration in Awake, so that this listener is the
    // one removed and no message reaches a destroyed component.
    MsgDispatcher::RemoveEventListener(kHttpServerErrorCode, {this, &AppUserManager::OnHttpServerErrorCode});
    BridgeInstance<AppUserManager>::Release(this);
}

void AppUserManager::OnHttpServerErrorCode(const GameFramework::MsgArgs&) {}

// Each failure leaves antiAddiction unset and the component usable: later calls to show or close
// the notice log an error instead of using a missing object.
void AppUserManager::LoadAntiAddiction() {
    auto prefab = Engine::Resources::Load<Engine::Prefab>(kAntiAddictionAsset);
    if (!prefab) {
        CLog::Error(
            "AppUserManager: built-in asset \"AntiAddiction\" not found; the age notice is unavailable");
        return;
    }
    Engine::GameObject* notice = Engine::Instantiate(prefab, transform());
    if (!notice) return;  // Instantiate has logged why
    // Recorded before the component check, so the created object stays known even when it carries
    // no IAntiAddiction.
    AntiAddictionObject = notice;
    auto* component = notice->GetComponent<IAntiAddiction>();
    if (!component) {
        CLog::Error(
            "AppUserManager: \"AntiAddiction\" has no IAntiAddiction component; the age notice is "
            "unavailable");
        return;
    }
    // A cross-cast from the interface to the engine's component base, because the handle follows
    // engine objects and can tell when one has been destroyed. GetAntiAddiction casts back on each
    // use.
    antiAddiction = dynamic_cast<Engine::Component*>(component);
}

IAntiAddiction* AppUserManager::GetAntiAddiction() const {
    // dynamic_cast of a null pointer yields null, so an unset or destroyed notice needs no check
    // of its own here.
    return dynamic_cast<IAntiAddiction*>(antiAddiction.Get());
}

void AppUserManager::ShowAntiAddiction(bool IsTop, float OffsetY, const std::string& ContentCorlor,
                                       const std::string& txtContent) {
    if (SDKToolManager::GetAppInfoPageVersion() == kPublicInfoPage) {
        CLog::SDKLog("显示防沉迷失败----启用公共信息页");
        return;
    }
    IAntiAddiction* notice = GetAntiAddiction();
    if (!notice) {
        CLog::Error("AppUserManager: ShowAntiAddiction without an age notice; nothing shown");
        return;
    }
    // The registered UI module, never a new one: without its canvas there is nowhere to place the notice.
    const auto ui = GameFramework::GameFrameEntry::HaveModule<GameFramework::UIModule>();
    // Without a UI module both values stay empty, and the single test below covers a missing
    // module, layer or root.
    Engine::Transform* parent = ui ? ui->GetLayer(kNoticeLayer) : nullptr;
    const auto rect = ui ? ui->RootRect() : std::nullopt;
    if (!parent || !rect) {
        CLog::Error(
            "AppUserManager: ShowAntiAddiction without the UI module's \"UIMessage\" layer or root; nothing "
            "shown");
        return;
    }
    // Placed under the layer and given the root's rectangle first, then filled with its colour and
    // text and shown.
    notice->InitAntiAddiction(parent, *rect, IsTop, OffsetY);
    notice->ShowAntiAddiction(ContentCorlor, txtContent);
}

void AppUserManager::CloseAntiAddiction() {
    // Mirrors the refusal in ShowAntiAddiction, but silently.
    if (SDKToolManager::GetAppInfoPageVersion() == kPublicInfoPage) return;
    IAntiAddiction* notice = GetAntiAddiction();
    if (notice) {
        // Three cases are told apart: a live notice is closed, one that was loaded and since
        // destroyed gives a warning, and one that was never loaded gives an error.
        notice->CloseAntiAddiction();
    } else if (antiAddiction.Identity()) {
        // The notice was loaded and has been destroyed since: what its own close says of itself.
        CLog::Warning("CloseAntiAddiction, this = null");
    } else {
        CLog::Error("AppUserManager: CloseAntiAddiction without an age notice; nothing closed");
    }
}

int AppUserManager::GetUnderAgeLimitLevelStatic() {
    return BridgeCall::Get(LogTAG::SDK, "getUnderAgeLimitLevelStatic", H::getUnderAgeLimitLevelStatic);
}
bool AppUserManager::IsShowShare() { return BridgeCall::Get(LogTAG::SDK, "isShowShare", H::isShowShare); }
bool AppUserManager::ShowLogin() { return BridgeCall::Get(LogTAG::SDK, "showLogin", H::showLogin); }
// A version package answers false without asking the host; otherwise the host decides.
// ShowLogin_Override follows the same rule.
bool AppUserManager::IsShowShare_Override() { return !AppSetting::IsVersionPackage && IsShowShare(); }
bool AppUserManager::ShowLogin_Override() { return !AppSetting::IsVersionPackage && ShowLogin(); }
bool AppUserManager::IsShowFeedback() {
    return BridgeCall::Get(LogTAG::SDK, "isShowFeedback", H::isShowFeedback);
}
bool AppUserManager::IsRequestLocationInEeaOrUnknownStatic() {
    return BridgeCall::Get(LogTAG::SDK, "isRequestLocationInEeaOrUnknownStatic",
                           H::isRequestLocationInEeaOrUnknownStatic);
}
bool AppUserManager::IsShowEvaluate() {
    return BridgeCall::Get(LogTAG::SDK, "isShowEvaluate", H::isShowEvaluate);
}
// The lambda supplies the argument, since the bridge calls its function without any; the text
// after it hands the bridge the same value in readable form, such as "inOrOut[1]" for 1.
void AppUserManager::LoginComStatic(int inOrOut) {
    BridgeCall::Do(
        LogTAG::SDK, "loginComStatic", [&] { H::loginComStatic(inOrOut); },
        "inOrOut[" + std::to_string(inOrOut) + "]");
}
void AppUserManager::ShowFeedback() { BridgeCall::Do(LogTAG::SDK, "showFeedback", H::showFeedback); }
void AppUserManager::ShowGDPRDialogStatic() {
    BridgeCall::Do(LogTAG::SDK, "showGDPRDialogStatic", H::showGDPRDialogStatic);
}

}  // namespace VaroSDK
