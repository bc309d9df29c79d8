// The ads component: host calls, the rewarded-video request and its result, and the video callbacks.
#include "framework/sdk/ads_manager.h"

#include <algorithm>
#include <optional>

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

// Carries a rewarded-video request from the game to the host and its result back. ShowVide queues
// the request and starts PlayVideo, which after a short wait either answers it locally or asks the
// host; the host's answer arrives in afterVideo, which finds the matching request and passes it to
// Deliver. The queue videoPlayAction is the shared state, and requests are looked up afresh after
// each wait or message because handlers may change it. The remaining methods forward single host
// calls or pass on the video button's status.
AdsManager* AdsManager::Instance() { return BridgeInstance<AdsManager>::Get(); }

// The message handlers capture this, so they are registered on the component that becomes the live
// instance here.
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

// In a version package the host is not asked at all, because the left side already decides.
bool AdsManager::IsCanShowVideo() { return AppSetting::IsVersionPackage || IsShowVideoStatic(); }

bool AdsManager::isVideoReady() {
    if (AppSetting::IsVersionPackage) return true;
    if (!VaroSDKManager::Instance()->GetSDKOpenFunctionState(SDKOpenFunction::DesignMode, false))
        return false;
    return IsVideoReadyStatic();
}

void AdsManager::ShowVide(VideFlag videFlag, VideoResultHandler CallBack) {
    // A dropped request must not take over the handler of a request whose result is still due.
    const double now = Engine::Time::realtimeSinceStartup();
    // With the 4-second guard, a request accepted at 10.0 moves the limit to 14.0: one at 12.0 is
    // dropped without a call to its handler, one at exactly 14.0 is accepted.
    if (now < ShowVideoInterval) return;
    ShowVideoInterval = now + kShowVideoGuard;
    // Queued before the routine starts, under a new number that PlayVideo uses to find it again.
    // The kind would not do, as two requests of the same kind can be outstanding.
    videoPlayAction.push_back(PendingVideo{++lastRequest_, videFlag, false, std::move(CallBack)});
    StartCoroutine(PlayVideo(videFlag, lastRequest_));
}

Engine::Routine AdsManager::PlayVideo(VideFlag videFlag, std::uint64_t request) {
    // Waits in real time, like the guard, so a paused or slowed game clock does not delay the
    // request.
    co_await Engine::WaitForSecondsRealtime(wait2);
    MsgDispatcher::SendMessage(kShowAdsVideo);
    const int flag = static_cast<int>(videFlag);
    // A handler of the message may have destroyed the bridge; its requests went with it.
    const auto ours = std::find_if(videoPlayAction.begin(), videoPlayAction.end(),
                                   [request](const PendingVideo& p) { return p.request == request; });
    if (ours == videoPlayAction.end()) co_return;
    if (AppSetting::IsVersionPackage) {
        // Ends the guard at once, since no video plays. It must happen before Deliver so that a
        // handler asking for the next video is not dropped.
        ShowVideoInterval = Engine::Time::realtimeSinceStartup();
        Deliver(ours, std::to_string(flag), true);
        co_return;
    }
    if (!GlobalData::IsReleaseVersion() && GlobalData::JumpVideo()) {
        // Here the guard stays in force, so a new request made inside the handler is still dropped
        // until it runs out.
        Deliver(ours, std::to_string(flag), true);
        co_return;
    }
    GlobalData::IsLookVideo = true;
    // Set before the host call, so that an answer arriving during that call would already match
    // this request.
    ours->askedHost = true;
    ShowVideoStatic(flag);
}

void AdsManager::Deliver(std::deque<PendingVideo>::iterator pending, const std::string& videoFlag,
                         bool success) {
    // Out of the queue before the call: the handler may ask for the next video.
    VideoResultHandler handler = std::move(pending->handler);
    videoPlayAction.erase(pending);
    if (handler) handler(videoFlag, success);
}

void AdsManager::afterVideo(const std::string& data) {
    GlobalData::IsLookVideo = false;
    const auto parsed = Util::DataParse(data);
    const std::string videoFlag = parsed.Get("videoFlag");
    const std::string result = parsed.Get("result");
    Engine::Debug::Log("Ads:解析视频回调：videoFlag[" + videoFlag + "] result[" + result + "] ");
    // Only the text "0" means the video was watched; any other result reaches the handler as a
    // failure.
    const bool success = result == "0";
    if (success && IsOpenAdsRepory) ReportManager::ReportVideo(videoFlag);
    // Sent whether or not a request matches. The search comes afterwards because a listener may
    // call ShowVide, and adding to the deque invalidates its iterators.
    MsgDispatcher::SendMessage(kAdsPlayCallBack, MsgArgs::Of(success));
    const std::optional<VideFlag> kind = ParseVideFlag(videoFlag);
    // With asked requests of kinds A, B and A in the queue, a result for A goes to the first and
    // one for B to the second. A flag text that names no kind matches nothing.
    const auto pending =
        std::find_if(videoPlayAction.begin(), videoPlayAction.end(),
                     [&](const PendingVideo& p) { return p.askedHost && kind && p.flag == *kind; });
    if (pending == videoPlayAction.end()) {
        CLog::AdsLog("Ads: the result for videoFlag[" + videoFlag +
                     "] matches no outstanding video request; nothing is granted");
        return;
    }
    Deliver(pending, videoFlag, success);
}

void AdsManager::setVideoButtonStatus(const std::string& data) {
    const std::string status = Util::DataParse(data).Get("status");
    Engine::Debug::Log("Ads:收到插件视频按钮状态：status[" + status + "]");
    VaroSDKManager* manager = VaroSDKManager::Instance();
    // The status is ignored without an SDK instance, in a version package, or while DesignMode is
    // off.
    if (!manager->IsInstance || AppSetting::IsVersionPackage ||
        !manager->GetSDKOpenFunctionState(SDKOpenFunction::DesignMode, false))
        return;
    Engine::Debug::Log("发送按钮状态到业务层：status[" + status + "]");
    // Only "2" switches the button state to true. The manager is updated before the message goes
    // out, so listeners that ask it see the new state; they receive the raw status text.
    manager->ChangeVideoBtnState(status == "2");
    MsgDispatcher::SendMessage(kVideoButtonStatus, MsgArgs::Of(status));
}

}  // namespace VaroSDK
