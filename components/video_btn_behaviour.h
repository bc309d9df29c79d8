// What the two rewarded-video buttons share: their configuration row, readiness state, click and play
// cool-downs, the video request and its result, and the video reports at their fixed moments. The model
// button and the UI button derive from it over their engine base; each base has its own play cool-down.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "components/btn_report_state.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "framework/sdk/i_varo_video_btn.h"
#include "framework/sdk/video_btn_data.h"
#include "framework/sdk/video_btn_event.h"

namespace GameFramework::Tools {

template <class Base>
class VideoBtnBehaviour : public Base, public SDK::IVaroVideoBtn {
public:
    // Seconds of unscaled time: the play cool-down after a click in Active, the click cool-down after any
    // accepted click.
    static constexpr int PLAYVIDEOCD = 5;
    static constexpr int CLICKBTNCD = 1;

    // Id of the row of "VideoBtnConfig".
    int videoID = 0;
    // Each enabling sends the show report.
    bool AutoCallBtnShow = true;

    VideoBtnBehaviour();

    // Switches to another row; the current id only logs.
    void ResetVideoBtnData(int id);
    // Sets the report label and parameters and locks them (for good).
    void SetVideoBtnData(const std::string& ReportLablel, const std::string& Video_param1,
                         const std::string& Video_param2);
    // For a row of kind Condition, shows the button when a video is ready; whether the button may show.
    bool CheckCanShowVideo();

    void SetButtonState(SDK::BtnState btnState) override;
    void VideoBtnShow(bool IsAvailable) override;

    void AddVideoBtnEvent(std::function<void(bool)> call);
    void AddVideoPlayCallBack(std::function<void(bool)> call);
    void RemoveVideoBtnListeners();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    static constexpr bool kIsUIButton = std::is_base_of_v<Engine::Button, Base>;

    // ReportManager::ReportEvent.
    void ReportEvent(const std::string& key, const std::string& label, int count);
    virtual void PlayAudio();
    // A derived button greys itself (true) or not (false).
    virtual void SetGay(bool /*i*/) {}
    // Called after a successful video when the row has no ReportLable.
    virtual void CustomizeReport() {}

    // The first frame's start of following the readiness the device SDK reports, and its end at destruction.
    virtual void FollowReadiness() = 0;
    virtual void StopFollowingReadiness() {}
    // The click: cool-downs, reports, BtnOnClick, then engineClick (the UI button's own click handling),
    // then the video request in Active.
    void RunClick(const std::function<void()>& engineClick);

    BtnReportState btnReportState = BtnReportState::None;

private:
    // The row reading: the AdsVideo switch, and unless locked the row with its label and parameters.
    void GetVideoBtnData();
    void Hide();
    void CheckClickVideoBtnCD();
    // What the reports of a video's result say: the report label and parameters, the old event's key of
    // the row's kind and the row's own label.
    struct VideoResultReports {
        std::string label, param1, param2, eventKey, rowLabel;
    };
    VideoResultReports ResultReports() const;
    // "video_fail", or "video_success" and the old events; true when the row has no label, so that the
    // second old event is the derived button's CustomizeReport.
    static bool SendResultReports(const VideoResultReports& reports, bool success);
    void VideoCallBack(const std::string& videFlag, bool i);
    void CreateVideoReport();
    void VideoIsReadyReport();
    void VideoClickReport();
    Engine::Routine DelayReport(int n);

    std::unique_ptr<SDK::VideoBtnEvent> BtnOnClick;
    std::unique_ptr<SDK::VideoBtnEvent> VideoPlayCallBack;
    SDK::BtnState btnstate = SDK::BtnState::Hide;
    // A copy of the table's row.
    std::optional<SDK::VideoBtnData> videoBtnData;
    bool IsCanShowAdsVideo = true;
    std::string m_ReportLable;
    std::string m_Video_param1;
    std::string m_Video_param2;
    bool m_islockVideoData = false;
    // One play cool-down for all buttons over the same base.
    static inline bool m_isPlayVideo = false;
    static inline float m_PlayVideoTimer = 0;
    bool m_isClickVideo = false;
    float m_ClickVideoTimer = 0;
};

extern template class VideoBtnBehaviour<Engine::Component>;
extern template class VideoBtnBehaviour<Engine::Button>;

}  // namespace GameFramework::Tools
