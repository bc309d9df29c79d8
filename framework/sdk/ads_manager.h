// The ads component of the SDK bridge: whether rewarded videos may be shown and are ready, the rewarded-video
// request with its 4-second guard and its result, the banner and draw-video calls, and the host's video
// callbacks "afterVideo" and "setVideoButtonStatus".
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "framework/sdk/vide_flag.h"

namespace VaroSDK {

class AdsManager : public Engine::Component {
public:
    // The result of a video request: the flag's number as text, and whether the video was watched.
    using VideoResultHandler = std::function<void(const std::string& videoFlag, bool success)>;

    static constexpr const char* kShowAdsVideo = "GF_ShowAdsVideo";
    static constexpr const char* kAdsPlayCallBack = "GF_AdsPlayCallBack";
    static constexpr const char* kVideoButtonStatus = "VideoButtonStatus";
    // Real seconds after an accepted request during which further requests are dropped.
    static constexpr double kShowVideoGuard = 4;

    // The live component, or null (none created yet, or destroyed).
    static AdsManager* Instance();

    std::string GameName = "SDKTest";
    // Send the reward statistics after a successful video.
    bool IsOpenAdsRepory = false;
    float FirstInterstTimes = 0;
    std::function<void()> m_InterstPlayCallBack, m_InterstCloseCallBack;
    Engine::Ref<Engine::GameObject> eventSystem;
    // Real time (realtimeSinceStartup) before which a video request is dropped.
    double ShowVideoInterval = 0;
    // Real seconds between an accepted request and the host call.
    double wait2 = 0.2;
    std::array<int, 3> TitleColor{}, ActionBackgroundColor{}, ActionColor{};
    int InformationFlowscene = 2;
    int InformationFlowID = 99;
    bool isUseNewInfoFlow = false;
    int currInformationFlowId = -1;
    Engine::Ref<Engine::RectTransform> LstInformationFlowRoot;

    // Host calls (false, 0 or nothing when the SDK is ignored); they need no component.
    static void HideBanner();
    static bool IsShowVideoStatic();
    static bool IsVideoReadyStatic();
    static void ShowVideoStatic(int flag);
    // Also logs "调用代理层getDrawVideoButtonStatusStatic: 结果为:[...]" when the SDK is ignored.
    static int GetDrawVideoButtonStatusStatic();
    // Also logs "调用代理层showDrawVideoStatic:" when the SDK is ignored.
    static void ShowDrawVideoStatic();

    // The AdsVideo switch: true in a version package, else the host's isShowVideoStatic.
    static bool IsCanShowVideo();
    // The VideoIsReady switch: true in a version package, false while DesignMode is off (cached), else the
    // host's isVideoReadyStatic.
    static bool isVideoReady();

    // Requests a rewarded video of that kind. A request within kShowVideoGuard real seconds of the last
    // accepted one is dropped and changes nothing. An accepted one stays outstanding until its one result
    // reaches its handler: at once in a version package or a debug build that skips videos, otherwise
    // from the host's "afterVideo". The host echoes only the kind, so a result goes to the oldest
    // outstanding request of the kind it names that the host was asked for; every request keeps its own
    // handler, so a late result never rewards, or uses up, another request.
    void ShowVide(VideFlag videFlag, VideoResultHandler CallBack);
    // Requests accepted whose result has not been delivered yet.
    std::size_t PendingVideoCount() const { return videoPlayAction.size(); }
    bool HasPendingVideo() const { return !videoPlayAction.empty(); }

    // Host callbacks.
    void afterVideo(const std::string& data);
    void setVideoButtonStatus(const std::string& data);
    // Re-places a shown native feed ad; this build shows none, so there is nothing to move.
    void NotifyScreenSizeChanged() {}

    void Awake() override;
    void OnDestroy() override;

private:
    struct PendingVideo {
        std::uint64_t request = 0;
        VideFlag flag = VideFlag::Flag1;
        // The host was asked; only then can an "afterVideo" be this request's result.
        bool askedHost = false;
        VideoResultHandler handler;
    };
    Engine::Routine PlayVideo(VideFlag videFlag, std::uint64_t request);
    // Takes the outstanding request out and calls its handler.
    void Deliver(std::deque<PendingVideo>::iterator pending, const std::string& videoFlag, bool success);

    // The accepted requests whose result is due, oldest first.
    std::deque<PendingVideo> videoPlayAction;
    std::uint64_t lastRequest_ = 0;
};

}  // namespace VaroSDK
