// The report component: event gating by kind, the report-object cache, the framework's reports, the
// play-time listeners, and the settings' user-data reports.
#include "framework/sdk/report_manager.h"

#include "engine/core/statics.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/log/c_log.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/report_define.h"
#include "framework/sdk/vide_flag.h"

namespace VaroSDK {

using namespace NewReport::JsonProperties;
using GameFramework::AppSetting;
using GameFramework::CLog;
using GameFramework::MsgArgs;
using GameFramework::MsgDispatcher;

// Static, so the level outlives any one component and the static senders can use it. kReset
// repeats these two starting values and must be changed along with them.
int ReportManager::mode_Level = 0;
UseReportType ReportManager::useReportType = UseReportType::ALL;

namespace {
constexpr const char* kMineGameExitLogic = "MineGameExitLogic";
constexpr const char* kGameFocus = "GF_GameFocus";
constexpr const char* kNewGamePause = "GF_NewGamePause";

// The constant exists for its initializer, which registers the lambda during static
// initialization. On a reset the statics return to their starting values, so no level or report
// type carries over from an earlier run.
const bool kReset = Engine::Statics::OnReset(
    [] {
        ReportManager::mode_Level = 0;
        ReportManager::useReportType = UseReportType::ALL;
    },
    Engine::Statics::Layer::Framework);

// Returns a reference either to the static mark or to the argument itself, so the result must not
// outlive id. The callers copy it into a report at once.
const std::string& OrEmptyMark(const std::string& id) {
    static const std::string kEmpty = "空";
    return id.empty() ? kEmpty : id;
}
}  // namespace

ReportManager* ReportManager::Instance() { return BridgeInstance<ReportManager>::Get(); }

// The order matters: the level report must exist before the listeners are registered, because the
// handlers use m_levelReport without a null test. The settings' reports are connected last, when
// the component is ready to answer them.
void ReportManager::Awake() {
    BridgeInstance<ReportManager>::Set(this);
    m_levelReport = std::make_unique<LevelReport>();
    InitReportManager();
    m_UserDataReports = Engine::Upcall<GameFramework::IUserDataReports>::Install(*this);
}

// Listeners and upcalls both refer to this object, so they are dropped before it goes away.
void ReportManager::OnDestroy() {
    RemoveListeners();
    ReleaseUpcalls();
    // A newer component may have taken over; only the current one lets go of the instance.
    BridgeInstance<ReportManager>::Release(this);
}

void ReportManager::ReleaseUpcalls() { m_UserDataReports.Reset(); }

void ReportManager::InitReportManager() {
    // The flag makes a repeated call harmless: Awake already registers, and a second registration
    // could deliver each message twice.
    if (IsalreadyAddListener) return;
    IsalreadyAddListener = true;
    MsgDispatcher::AddEventListener(kMineGameExitLogic, {this, &ReportManager::OnGameExitLogic});
    MsgDispatcher::AddEventListener(kGameFocus, {this, &ReportManager::OnGameFocus});
    MsgDispatcher::AddEventListener(kNewGamePause, {this, &ReportManager::OnNewGamePause});
}

// Mirrors InitReportManager: each name must be paired with the same handler there and here.
// Clearing the flag allows a later registration.
void ReportManager::RemoveListeners() {
    if (!IsalreadyAddListener) return;
    IsalreadyAddListener = false;
    MsgDispatcher::RemoveEventListener(kMineGameExitLogic, {this, &ReportManager::OnGameExitLogic});
    MsgDispatcher::RemoveEventListener(kGameFocus, {this, &ReportManager::OnGameFocus});
    MsgDispatcher::RemoveEventListener(kNewGamePause, {this, &ReportManager::OnNewGamePause});
}

void ReportManager::OnNewGamePause(const MsgArgs& args) {
    const bool* paused = args.Get<bool>(0);
    // Without a bool as first argument the message is ignored and all pause states stay as they
    // were.
    if (!paused) return;
    gameTimer_.Pause(*paused);
    modeTimer_.Pause(*paused);
    // The timers above follow the message in any case; only the level report is shielded. While
    // the game holds its own pause, neither a common pause nor a common resume changes the level's
    // state.
    if (m_levelReport->IsGamePauseLevel) {
        CLog::ReportLog("游戏主动暂停了关卡，暂时屏蔽通用暂停功能");
        return;
    }
    m_levelReport->OnPause(*paused);
}

void ReportManager::OnGameFocus(const MsgArgs& args) {
    if (const bool* focused = args.Get<bool>(0)) m_levelReport->OnFocus(*focused);
}

// Stop also clears the paused state, and ReportTimer ignores Pause once stopped, so a late pause
// message cannot mark the two timers paused again.
void ReportManager::OnGameExitLogic(const MsgArgs&) {
    gameTimer_.Stop();
    modeTimer_.Stop();
    m_levelReport->Stop();
    dicGameModelLoopTimer.clear();
}

void ReportManager::ReportEvent(const std::string& key, const std::string& label, int count) {
    if (!isUseOldReport()) return;
    // A count of 0 means "no count" and selects the overload without a number; any other value,
    // negative ones included, is passed on as given.
    if (count == 0)
        OnEvent(key, label);
    else
        OnEvent(key, label, count);
}

// This overload and the next do not look at useReportType; ReportEvent and ReportVideo test it
// before calling. The lambda captures by reference, so it has to run before this function returns.
void ReportManager::OnEvent(const std::string& event_id, const std::string& label) {
    BridgeCall::Quiet([&] { HostSDK::BaseActivityHelper::onEvent(event_id, label); });
}

void ReportManager::OnEvent(const std::string& event_id, const std::string& label, int n) {
    BridgeCall::Quiet([&] { HostSDK::BaseActivityHelper::onEvent(event_id, label, n); });
}

void ReportManager::TrackVideo(int type) {
    BridgeCall::Quiet([&] { HostSDK::AdsManagerTemplate::trackVideoStatic(type); });
}

void ReportManager::ReportVideo(const std::string& videFlag) {
    // Tested before parsing, so an unknown flag is logged only while old events are on.
    if (!isUseOldReport()) return;
    const auto flag = ParseVideFlag(videFlag);
    if (!flag) {
        CLog::Error("ReportVideo: \"" + videFlag + "\" names no video flag; nothing reported");
        return;
    }
    const char* key = *flag == VideFlag::Flag2   ? ReportDefine::Videoalive
                      : *flag == VideFlag::Flag3 ? ReportDefine::VideoUnlock
                                                 : ReportDefine::Videoreward;
    // With game "Chess", mode "Blitz" and Flag3, this sends key "videounlock" with label "Chess",
    // then key "videounlock_Chess" with label "Blitz". When the mode name is "None", only the
    // first is sent.
    OnEvent(key, AppSetting::MineGameName());
    if (AppSetting::mineGameModelName() != "None")
        OnEvent(std::string(key) + "_" + AppSetting::MineGameName(), AppSetting::mineGameModelName());
}

void ReportManager::OnNewEvent(const NewReportJsonProperties& obj) {
    // Tested first so that no JSON is built and nothing is logged while new events are off.
    if (!isUseNewReport()) return;
    const std::string key = obj.GetEventKey();
    const std::string json = obj.ToJson();
    CLog::ReportLog("上报：OnNewEvent:key[<b>" + key + "</b>]--JsonProperties[" + json + "]");
    OnNewEvent(key, json);
}

// Sends without testing useReportType; the overload taking a report object does that, so direct
// callers must decide for themselves.
void ReportManager::OnNewEvent(const std::string& eventId, const std::string& jsonProperties) {
    BridgeCall::Quiet([&] { HostSDK::BaseActivityHelper::onNewEvent(eventId, jsonProperties); });
}

void ReportManager::NewReport_res_downloadstart(res_downloadstart& obj) { OnNewEvent(obj); }
void ReportManager::NewReport_res_downloadover(res_downloadover& obj) { OnNewEvent(obj); }
void ReportManager::NewReport_res_downloadfail(res_downloadfail& obj) { OnNewEvent(obj); }
void ReportManager::NewReport_activity_enter(activity_enter& obj) { OnNewEvent(obj); }
void ReportManager::NewReport_activity_complete(activity_complete& obj) { OnNewEvent(obj); }
// Overwrites whatever mode_name the caller had set, and does so in the caller's object even when
// new events are off, because the test comes later in OnNewEvent.
void ReportManager::NewReport_activity_start(activity_start& obj) {
    obj.mode_name = AppSetting::mineGameModelName();
    OnNewEvent(obj);
}
void ReportManager::NewReport_activity_success(activity_success& obj) {
    obj.mode_name = AppSetting::mineGameModelName();
    OnNewEvent(obj);
}
void ReportManager::NewReport_activity_fail(activity_fail& obj) {
    obj.mode_name = AppSetting::mineGameModelName();
    OnNewEvent(obj);
}

void ReportManager::NewReportGameStart(game_start& obj) {
    if (!isUseNewReport()) return;
    // A level of 12 here becomes the mode_level of the video reports that follow, until another
    // game_start sets a new one. A report without a level keeps the earlier value.
    if (obj.mode_level) mode_Level = *obj.mode_level;
    OnNewEvent(obj);
}

// Common path of the video reports: takes the cached object of class T, empties it, fills it and
// sends it. A null parameter pointer means the event has no such parameter, and the property stays
// empty from the clearing.
template <class T>
void ReportManager::SendVideoReport(const std::string& video_name, const std::string* video_param1,
                                    const std::string* video_param2) {
    // OnNewEvent would test this again; testing here avoids creating or changing the cached object
    // for nothing.
    if (!isUseNewReport()) return;
    // Clearing is needed because the object is shared with the previous report of the same class,
    // whose values would otherwise be sent again.
    auto obj = GetNewReportJsonData<T>(true, false);
    obj->video_name = video_name;
    if (video_param1) obj->video_param1 = *video_param1;
    if (video_param2) obj->video_param2 = *video_param2;
    obj->mode_level = mode_Level;
    obj->mode_name = AppSetting::mineGameModelName();
    OnNewEvent(*obj);
}

void ReportManager::NewReportVideoUnable(const std::string& video_name) {
    SendVideoReport<video_unable>(video_name, nullptr, nullptr);
}
void ReportManager::NewReportVideoNoAds(const std::string& video_name) {
    SendVideoReport<video_noAds>(video_name, nullptr, nullptr);
}
void ReportManager::NewReportVideoShow(const std::string& video_name, const std::string& video_param1,
                                       const std::string& video_param2) {
    SendVideoReport<video_show>(video_name, &video_param1, &video_param2);
}
void ReportManager::NewReportVideoClick(const std::string& video_name, const std::string& video_param1,
                                        const std::string& video_param2) {
    SendVideoReport<video_click>(video_name, &video_param1, &video_param2);
}
void ReportManager::NewReportVideoPlay(const std::string& video_name, const std::string& video_param1,
                                       const std::string& video_param2) {
    SendVideoReport<video_play>(video_name, &video_param1, &video_param2);
}
void ReportManager::NewReportVideoSuccess(const std::string& video_name, const std::string& video_param1,
                                          const std::string& video_param2) {
    SendVideoReport<video_success>(video_name, &video_param1, &video_param2);
}
void ReportManager::NewReportVideoFail(const std::string& video_name, const std::string& video_param1,
                                       const std::string& video_param2) {
    SendVideoReport<video_fail>(video_name, &video_param1, &video_param2);
}

// Goes straight to OnNewEvent and not through NewReport_activity_start, so mode_name stays empty
// in this report.
void ReportManager::ReportGMLogOpen() {
    auto obj = GetNewReportJsonData<activity_start>(true, false);
    obj->activity_name = "gmtool_showlog";
    OnNewEvent(*obj);
}

// A first login with previous id "" and new id "42" is reported as login_lastuid "空" and login_uid
// "42", which keeps a missing id visible in the data.
void ReportManager::ReportLoginUserIDChange(const std::string& preUserId, const std::string& userId) {
    auto obj = GetNewReportJsonData<login_userid_change>(true, false);
    obj->login_lastuid = OrEmptyMark(preUserId);
    obj->login_uid = OrEmptyMark(userId);
    OnNewEvent(*obj);
}

void ReportManager::ReportSaveUserData(const std::string& Info) {
    auto obj = GetNewReportJsonData<pelmor_save_userdata>(true, false);
    obj->pelmor_data_info = Info;
    OnNewEvent(*obj);
}

// Also reached through ClientError, the settings' upcall. The cached object is refilled on every
// call, and OnNewEvent then decides whether it is sent.
void ReportManager::Reportclient_error(int errorId, const std::string& errorMsg) {
    auto obj = GetNewReportJsonData<pelmor_error>(true, false);
    obj->pelmor_errormsg = errorMsg;
    obj->pelmor_errorid = errorId;
    OnNewEvent(*obj);
}

}  // namespace VaroSDK
