// The shared flow of the rewarded-video buttons, built once for each engine base.
#include "components/video_btn_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/log/c_log.h"
#include "framework/log/log_text.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_extension.h"
#include "framework/sdk/sdk_open_function.h"
#include "framework/sdk/video_btn_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/ui/audio_composite_type.h"
#include "framework/ui/ui_audio_manager.h"

namespace GameFramework::Tools {

using SDK::BtnShowType;
using SDK::BtnState;
using VaroSDK::AdsManager;
using VaroSDK::ReportManager;
using VaroSDK::SDKOpenFunction;
using VaroSDK::VideFlag;

namespace {
// The engine's unscaled time, which the time scale does not slow.
float Now() { return static_cast<float>(Engine::Time::unscaledTime()); }

std::string SecondsText(float seconds) {
    std::string out;
    AppendLogText(out, seconds);
    return out;
}

// The old event key of a video kind; "" for a value outside the three.
std::string EventKeyOf(VideFlag flag) {
    switch (flag) {
        case VideFlag::Flag1: return "videoreward";
        case VideFlag::Flag2: return "videoalive";
        case VideFlag::Flag3: return "videounlock";
    }
    return "";
}
}  // namespace

template <class Base>
VideoBtnBehaviour<Base>::VideoBtnBehaviour() {
    // A function-local static is set up once for each engine base, so the reset is registered by
    // the first button and not again by later ones. The lambda captures nothing: the two play
    // fields are static, and the play cool-down is therefore shared between buttons.
    static const bool reset = Engine::Statics::OnReset(
        [] {
            m_isPlayVideo = false;
            m_PlayVideoTimer = 0;
        },
        Engine::Statics::Layer::Components);
    (void)reset;
}

template <class Base>
void VideoBtnBehaviour<Base>::GetVideoBtnData() {
    IsCanShowAdsVideo = SDKExtension::IsOpen(SDKOpenFunction::AdsVideo, false);
    // Under the lock only the switch above is read afresh; the row, the label and both parameters
    // stay as they are.
    if (m_islockVideoData) return;
    videoBtnData = SDK::VideoBtnManager::GetVideoBtnData(videoID);
    // An id without a row leaves videoBtnData null, which Awake, OnEnable and Start test, while
    // the label and parameters keep their former values.
    if (!videoBtnData) return;
    m_ReportLable = videoBtnData->ReportLable;
    m_Video_param1 = videoBtnData->Video_param1;
    m_Video_param2 = videoBtnData->Video_param2;
}

template <class Base>
void VideoBtnBehaviour<Base>::Hide() {
    if (auto* go = this->gameObject()) go->SetActive(false);
}

template <class Base>
void VideoBtnBehaviour<Base>::Awake() {
    Base::Awake();
    GetVideoBtnData();
    if (!videoBtnData) return;
    if (videoBtnData->showType == BtnShowType::Condition) Hide();  // waits for CheckCanShowVideo
}

template <class Base>
void VideoBtnBehaviour<Base>::OnEnable() {
    Base::OnEnable();
    if (!IsCanShowAdsVideo || !videoBtnData) {
        Hide();
        return;
    }
    if (AutoCallBtnShow) VideoBtnShow(true);
    // Condition rows are left out because CheckCanShowVideo sends their reports. The button is
    // tested again since the steps above may have hidden it, and a hidden button cannot run the
    // routine.
    if (videoBtnData->showType != BtnShowType::Condition && this->isActiveAndEnabled())
        this->StartCoroutine(DelayReport(1));
}

template <class Base>
void VideoBtnBehaviour<Base>::Start() {
    Base::Start();
    if (!IsCanShowAdsVideo || !videoBtnData) {
        Hide();
        return;
    }
    // A Condition button does not follow the bridge; CheckCanShowVideo sets its state and
    // visibility.
    if (videoBtnData->showType == BtnShowType::Condition) return;
    FollowReadiness();
}

template <class Base>
void VideoBtnBehaviour<Base>::Update() {
    Base::Update();
    // The cool-down flags are cleared here and not in RunClick, which only reads them.
    CheckClickVideoBtnCD();
}

template <class Base>
void VideoBtnBehaviour<Base>::OnDestroy() {
    if constexpr (kIsUIButton) {
        Base::OnDestroy();
        StopFollowingReadiness();
    } else {
        StopFollowingReadiness();
        Base::OnDestroy();
    }
    // Both events are null from here on, so the code that raises them has to test for null first.
    BtnOnClick.reset();
    VideoPlayCallBack.reset();
}

template <class Base>
void VideoBtnBehaviour<Base>::SetButtonState(BtnState btnState) {
    // A UI button without a row ignores the state altogether; a model button still takes it.
    if constexpr (kIsUIButton)
        if (!videoBtnData) return;
    btnstate = btnState;
    switch (btnState) {
        case BtnState::Active:
            SetGay(false);
            // The ready report follows a creation report once: Create becomes Ready, and a second
            // Active sends nothing. If Active comes before DelayReport has sent the creation
            // report, nothing is sent here and DelayReport asks for the readiness itself.
            if (btnReportState == BtnReportState::Create) VideoIsReadyReport();
            break;
        case BtnState::ActiveNotClick: SetGay(true); break;
        case BtnState::Hide: Hide(); break;
    }
}

template <class Base>
Engine::Routine VideoBtnBehaviour<Base>::DelayReport(int n) {
    co_await Engine::WaitForSeconds(n);
    CreateVideoReport();
    // Covers a button whose video is ready already. Otherwise the report state stays Create, and
    // the next SetButtonState(Active) sends the ready report.
    if (SDKExtension::IsOpen(SDKOpenFunction::VideoIsReady, false)) VideoIsReadyReport();
}

template <class Base>
void VideoBtnBehaviour<Base>::CreateVideoReport() {
    ReportManager::TrackVideo(1);
    btnReportState = BtnReportState::Create;
}

template <class Base>
void VideoBtnBehaviour<Base>::VideoIsReadyReport() {
    ReportManager::TrackVideo(2);
    btnReportState = BtnReportState::Ready;
}

template <class Base>
void VideoBtnBehaviour<Base>::VideoClickReport() {
    ReportManager::TrackVideo(3);
    if (auto* reports = ReportManager::Instance())
        reports->NewReportVideoClick(m_ReportLable, m_Video_param1, m_Video_param2);
}

// For a Condition row this call is what shows or hides the button and sends its creation and ready
// reports. Other rows only get the answer that they may be shown, with nothing changed or sent.
template <class Base>
bool VideoBtnBehaviour<Base>::CheckCanShowVideo() {
    if constexpr (kIsUIButton) GetVideoBtnData();
    if (!IsCanShowAdsVideo || !videoBtnData) return false;
    if (videoBtnData->showType != BtnShowType::Condition) return true;
    const auto keep = this->shared_from_this();  // becoming active runs the enabling at once
    CreateVideoReport();
    const bool ready = SDKExtension::IsOpen(SDKOpenFunction::VideoIsReady, true);
    if (auto* go = this->gameObject()) go->SetActive(ready);
    if (this->IsDestroyed()) return false;
    // Set directly and not through SetButtonState: the report state is Create here, so that method
    // would send the ready report, and the call below would send it a second time.
    btnstate = ready ? BtnState::Active : BtnState::ActiveNotClick;
    if (!ready) return false;
    VideoIsReadyReport();
    return true;
}

// An accepted click runs in a fixed order: sound, cool-down tests, click report, game listeners,
// the engine's own click, then the video request. Listeners and the engine's click also run when
// the button is not ready; only the request needs Active.
template <class Base>
void VideoBtnBehaviour<Base>::RunClick(const std::function<void()>& engineClick) {
    if constexpr (kIsUIButton) {
        if (!videoBtnData) return;
    } else {
        if (!IsCanShowAdsVideo || !videoBtnData) return;
    }
    const auto keep = this->shared_from_this();  // listeners below may destroy the button
    // Comes before the cool-down tests, so a refused click is heard too.
    PlayAudio();
    if (m_isPlayVideo) {
        CLog::Log("目前正处于视频播放CD中:" + SecondsText(m_PlayVideoTimer - Now()));
        return;
    }
    if (m_isClickVideo) {
        CLog::Log("目前正处于视频点击CD中" + SecondsText(m_ClickVideoTimer - Now()));
        return;
    }
    // Set before the listeners run, so a listener that clicks again is refused. With a CLICKBTNCD
    // of 1, a click at time 10 blocks further ones until the first Update after 11.
    m_isClickVideo = true;
    m_ClickVideoTimer = Now() + CLICKBTNCD;
    VideoClickReport();
    if (BtnOnClick) BtnOnClick->Invoke(btnstate == BtnState::Active);
    if (this->IsDestroyed()) return;
    if (engineClick) engineClick();
    // Asked after the listeners, which may have destroyed the button, dropped its row or changed
    // its state; the state they leave decides about the video.
    if (this->IsDestroyed() || !videoBtnData || btnstate != BtnState::Active) return;
    // The play cool-down counts from the request, not from the end of the video, and it also runs
    // when no bridge is found below.
    m_isPlayVideo = true;
    m_PlayVideoTimer = Now() + PLAYVIDEOCD;
    if (auto* reports = ReportManager::Instance())
        reports->NewReportVideoPlay(m_ReportLable, m_Video_param1, m_Video_param2);
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Engine::Debug::LogError("VideoBtn: no ads bridge is running; no video was asked for");
        return;
    }
    // The bridge delivers the result of this request alone, once. A button destroyed by then takes its
    // game listeners with it, but the reports of the video still go out, as they stood at the click.
    Engine::Ref<VideoBtnBehaviour> self(this);
    ads->ShowVide(videoBtnData->videFlag,
                  [self, reports = ResultReports()](const std::string& videFlag, bool i) {
                      if (auto* live = self.Get())
                          live->VideoCallBack(videFlag, i);
                      else
                          SendResultReports(reports, i);
                  });
}

template <class Base>
void VideoBtnBehaviour<Base>::CheckClickVideoBtnCD() {
    // The comparison is strict: with a timer of 11 the flag still holds at exactly 11.
    if (m_isClickVideo && Now() > m_ClickVideoTimer) m_isClickVideo = false;
    if (m_isPlayVideo && Now() > m_PlayVideoTimer) m_isPlayVideo = false;
}

template <class Base>
void VideoBtnBehaviour<Base>::VideoCallBack(const std::string& /*videFlag*/, bool i) {
    const auto keep = this->shared_from_this();
    // A MultipleShow button starts a new round of reports after each result, whether the video
    // succeeded or not. None keeps an Active state from sending a ready report before the new
    // creation report.
    if (videoBtnData && videoBtnData->showType == BtnShowType::MultipleShow) {
        btnReportState = BtnReportState::None;
        // A hidden button would end the routine unrun; its next enabling starts it again.
        if (this->isActiveAndEnabled()) this->StartCoroutine(DelayReport(1));
    }
    // Read now and not at the click: a button that still lives reports its present label,
    // parameters and row, while a destroyed one uses the copy made at the request.
    const VideoResultReports reports = ResultReports();
    // CustomizeReport runs only after a success whose row has no label. It may destroy the button,
    // hence the test before the listeners.
    if (SendResultReports(reports, i)) CustomizeReport();
    if (!this->IsDestroyed() && VideoPlayCallBack) VideoPlayCallBack->Invoke(i);
}

template <class Base>
typename VideoBtnBehaviour<Base>::VideoResultReports VideoBtnBehaviour<Base>::ResultReports() const {
    // The row may have gone since the click (a model button's ResetVideoBtnData): then no row data counts.
    return {m_ReportLable, m_Video_param1, m_Video_param2,
            videoBtnData ? EventKeyOf(videoBtnData->videFlag) : std::string(),
            videoBtnData ? videoBtnData->ReportLable : std::string()};
}

// Works from r alone, because it also runs when the button is gone. The result is true only for a
// success without a row label, which tells VideoCallBack to run CustomizeReport. With the key
// "videoreward", the game "demo" and the row label "shop", it sends ("videoreward", "demo") and
// ("videoreward_demo", "shop") and returns false.
template <class Base>
bool VideoBtnBehaviour<Base>::SendResultReports(const VideoResultReports& r, bool success) {
    auto* reports = ReportManager::Instance();
    if (!success) {
        if (reports) reports->NewReportVideoFail(r.label, r.param1, r.param2);
        return false;
    }
    if (reports) reports->NewReportVideoSuccess(r.label, r.param1, r.param2);
    const std::string& game = AppSetting::MineGameName();
    ReportManager::ReportEvent(r.eventKey, game, 1);
    if (r.rowLabel.empty()) return true;
    // An empty key stays empty and does not become "_demo".
    ReportManager::ReportEvent(r.eventKey.empty() ? std::string() : r.eventKey + "_" + game, r.rowLabel, 1);
    return false;
}

template <class Base>
void VideoBtnBehaviour<Base>::VideoBtnShow(bool IsAvailable) {
    const bool ready = AdsManager::isVideoReady();
    auto* reports = ReportManager::Instance();
    if (!reports) return;
    // An unavailable button is reported as such whether or not a video is ready; readiness only
    // divides the available ones.
    if (!IsAvailable)
        reports->NewReportVideoUnable(m_ReportLable);
    else if (ready)
        reports->NewReportVideoShow(m_ReportLable, m_Video_param1, m_Video_param2);
    else
        reports->NewReportVideoNoAds(m_ReportLable);
}

template <class Base>
void VideoBtnBehaviour<Base>::ResetVideoBtnData(int id) {
    if (id == videoID) {
        CLog::Log("设置的ID与已有的ID是一样的=[" + std::to_string(videoID) + "]");
        return;
    }
    // Stored before the lookup, since GetVideoBtnData searches by videoID.
    videoID = id;
    if constexpr (kIsUIButton) {
        GetVideoBtnData();
    } else {
        // The model button takes the new row whatever the lock, and keeps its label and parameters.
        IsCanShowAdsVideo = SDKExtension::IsOpen(SDKOpenFunction::AdsVideo, false);
        videoBtnData = SDK::VideoBtnManager::GetVideoBtnData(id);
    }
    // This can only hide: a usable new row does not bring a hidden button back.
    if (!IsCanShowAdsVideo || !videoBtnData) Hide();
}

template <class Base>
void VideoBtnBehaviour<Base>::SetVideoBtnData(const std::string& ReportLablel,
                                              const std::string& Video_param1,
                                              const std::string& Video_param2) {
    m_ReportLable = ReportLablel;
    m_Video_param1 = Video_param1;
    m_Video_param2 = Video_param2;
    // From here on GetVideoBtnData no longer replaces these values with those of the row.
    m_islockVideoData = true;
}

template <class Base>
void VideoBtnBehaviour<Base>::PlayAudio() {
    if (!videoBtnData) return;
    // For a UI button -1 means no sound; a model button hands its AudioId on as it is.
    if constexpr (kIsUIButton)
        if (videoBtnData->AudioId == -1) return;
    UIAudioManager::Instance().Play(AudioCompositeType::Parallel, {videoBtnData->AudioId});
}

template <class Base>
void VideoBtnBehaviour<Base>::ReportEvent(const std::string& key, const std::string& label, int count) {
    ReportManager::ReportEvent(key, label, count);
}

template <class Base>
void VideoBtnBehaviour<Base>::AddVideoBtnEvent(std::function<void(bool)> call) {
    // The event is made with its first listener, so a button nobody listens to has none and
    // RunClick skips it.
    if (!BtnOnClick) BtnOnClick = std::make_unique<SDK::VideoBtnEvent>();
    BtnOnClick->AddListener(std::move(call));
}

template <class Base>
void VideoBtnBehaviour<Base>::AddVideoPlayCallBack(std::function<void(bool)> call) {
    if (!VideoPlayCallBack) VideoPlayCallBack = std::make_unique<SDK::VideoBtnEvent>();
    VideoPlayCallBack->AddListener(std::move(call));
}

template <class Base>
void VideoBtnBehaviour<Base>::RemoveVideoBtnListeners() {
    // Only the listeners go; the event objects stay for later additions. An event that never had a
    // listener is null.
    if (VideoPlayCallBack) VideoPlayCallBack->RemoveAllListeners();
    if (BtnOnClick) BtnOnClick->RemoveAllListeners();
}

// The member templates are defined in this source file, so each engine base needs its own line
// here; a button on another base would fail to link.
template class VideoBtnBehaviour<Engine::Component>;
template class VideoBtnBehaviour<Engine::Button>;

}  // namespace GameFramework::Tools
