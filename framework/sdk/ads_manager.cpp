// The ads component: host calls, the rewarded-video request and its result, and the video callbacks.
#include "framework/sdk/ads_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/log/c_log.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/host_ads_manager.h"
#include "framework/sdk/host_callback.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/util.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"

namespace VaroSDK {

using GameFramework::AppSetting;
using GameFramework::CLog;
using GameFramework::GlobalData;
using GameFramework::LogTAG;
using GameFramework::MsgArgs;
using GameFramework::MsgDispatcher;
using T = HostSDK::AdsManagerTemplate;

AdsManager* AdsManager::Instance() { return BridgeInstance<AdsManager>::Get(); }

void AdsManager::Awake() {
    BridgeInstance<AdsManager>::Set(this);
    RegisterMessage(HostSDK::HostCallback::afterVideo, [this](const std::string& data) { afterVideo(data); });
    RegisterMessage(HostSDK::HostCallback::setVideoButtonStatus,
                    [this](const std::string& data) { setVideoButtonStatus(data); });
}

void AdsManager::OnDestroy() { BridgeInstance<AdsManager>::Release(this); }

void AdsManager::HideBanner() { BridgeCall::Do(LogTAG::Ads, "hideBannerStatic", T::hideBannerStatic); }
bool AdsManager::IsShowVideoStatic() {
    return BridgeCall::Get(LogTAG::Ads, "isShowVideoStatic", T::isShowVideoStatic);
}
bool AdsManager::IsVideoReadyStatic() {
    return BridgeCall::Get(LogTAG::Ads, "isVideoReadyStatic", T::isVideoReadyStatic);
}
void AdsManager::ShowVideoStatic(int flag) {
    BridgeCall::Do(
        LogTAG::Ads, "showVideoStatic", [flag] { T::showVideoStatic(flag); },
        " flag[" + std::to_string(flag) + "]");
}
int AdsManager::GetDrawVideoButtonStatusStatic() {
    const int status = BridgeCall::Get(LogTAG::Ads, "getDrawVideoButtonStatusStatic",
                                       HostSDK::AdsManager::getDrawVideoButtonStatusStatic);
    CLog::AdsLog("调用代理层getDrawVideoButtonStatusStatic: 结果为:[" + std::to_string(status) + "]");
    return status;
}
void AdsManager::ShowDrawVideoStatic() {
    BridgeCall::Do(LogTAG::Ads, "showDrawVideoStatic", HostSDK::AdsManager::showDrawVideoStatic);
    CLog::AdsLog("调用代理层showDrawVideoStatic:");
}

bool AdsManager::IsCanShowVideo() { return AppSetting::IsVersionPackage || IsShowVideoStatic(); }

bool AdsManager::isVideoReady() {
    if (AppSetting::IsVersionPackage) return true;
    if (!VaroSDKManager::Instance()->GetSDKOpenFunctionState(SDKOpenFunction::DesignMode, false))
        return false;
    return IsVideoReadyStatic();
}

void AdsManager::ShowVide(VideFlag videFlag, VideoResultHandler CallBack, const Engine::Object* owner) {
    // A dropped request must not take over the handler of the request whose result is still due.
    const double now = Engine::Time::realtimeSinceStartup();
    if (now < ShowVideoInterval) return;
    ShowVideoInterval = now + kShowVideoGuard;
    videoPlayAction =
        PendingVideo{++lastRequest_, videFlag, false, owner != nullptr, owner, std::move(CallBack)};
    StartCoroutine(PlayVideo(videFlag, lastRequest_));
}

Engine::Routine AdsManager::PlayVideo(VideFlag videFlag, std::uint64_t request) {
    co_await Engine::WaitForSecondsRealtime(wait2);
    MsgDispatcher::SendMessage(kShowAdsVideo);
    const int flag = static_cast<int>(videFlag);
    const bool ours = videoPlayAction && videoPlayAction->request == request;
    if (AppSetting::IsVersionPackage) {
        ShowVideoInterval = Engine::Time::realtimeSinceStartup();
        if (ours) Deliver(std::to_string(flag), true);
        co_return;
    }
    if (!GlobalData::IsReleaseVersion() && GlobalData::JumpVideo()) {
        if (ours) Deliver(std::to_string(flag), true);
        co_return;
    }
    GlobalData::IsLookVideo = true;
    if (ours) videoPlayAction->askedHost = true;
    ShowVideoStatic(flag);
}

void AdsManager::Deliver(const std::string& videoFlag, bool success) {
    PendingVideo pending = std::move(*videoPlayAction);
    videoPlayAction.reset();
    if (pending.owned && !pending.owner) {
        CLog::AdsLog("Ads: the button that asked for the video is gone; its result is dropped");
        return;
    }
    if (pending.handler) pending.handler(videoFlag, success);
}

void AdsManager::afterVideo(const std::string& data) {
    GlobalData::IsLookVideo = false;
    const auto parsed = Util::DataParse(data);
    const std::string videoFlag = parsed.Get("videoFlag");
    const std::string result = parsed.Get("result");
    Engine::Debug::Log("Ads:解析视频回调：videoFlag[" + videoFlag + "] result[" + result + "] ");
    const bool success = result == "0";
    if (success && IsOpenAdsRepory) ReportManager::ReportVideo(videoFlag);
    MsgDispatcher::SendMessage(kAdsPlayCallBack, MsgArgs::Of(success));
    if (!videoPlayAction || !videoPlayAction->askedHost) {
        CLog::AdsLog("Ads: no video request awaits this result; nothing is granted");
        return;
    }
    // A late result of an earlier request whose answer never came must neither reward the pending request
    // nor use up its handler, or that request's own result would then find nothing to deliver to.
    if (ParseVideFlag(videoFlag) != videoPlayAction->flag) {
        CLog::AdsLog("Ads: the result for videoFlag[" + videoFlag +
                     "] matches no pending request (awaiting " +
                     std::to_string(static_cast<int>(videoPlayAction->flag)) + "); nothing is granted");
        return;
    }
    Deliver(videoFlag, success);
}

void AdsManager::setVideoButtonStatus(const std::string& data) {
    const std::string status = Util::DataParse(data).Get("status");
    Engine::Debug::Log("Ads:收到插件视频按钮状态：status[" + status + "]");
    VaroSDKManager* manager = VaroSDKManager::Instance();
    if (!manager->IsInstance || AppSetting::IsVersionPackage ||
        !manager->GetSDKOpenFunctionState(SDKOpenFunction::DesignMode, false))
        return;
    Engine::Debug::Log("发送按钮状态到业务层：status[" + status + "]");
    manager->ChangeVideoBtnState(status == "2");
    MsgDispatcher::SendMessage(kVideoButtonStatus, MsgArgs::Of(status));
}

}  // namespace VaroSDK
