// The report component of the SDK bridge: old analytics events (key, label, count), new events (a report
// class's name and the JSON of its properties), video track numbers, and the framework's own reports.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/upcall.h"
#include "framework/core/msg_args.h"
#include "framework/sdk/play_time_report.h"
#include "framework/sdk/report_classes.h"
#include "framework/sdk/use_report_type.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/i_user_data_reports.h"

namespace VaroSDK {

// Sends the settings' user-data reports while it lives.
class ReportManager : public Engine::Component, private GameFramework::IUserDataReports {
public:
    using NewReportJsonProperties = NewReport::JsonProperties::NewReportJsonProperties;

    // The current mode level; also taken from each game_start report sent while new events are on.
    static int mode_Level;
    // Read at every send.
    static UseReportType useReportType;
    static constexpr int InvalidValue = -9999;

    // The live component, or null (none created yet, or destroyed).
    static ReportManager* Instance();
    static bool isUseOldReport() { return useReportType != UseReportType::NewReport; }
    static bool isUseNewReport() { return useReportType != UseReportType::OldReport; }

    void Awake() override;
    void OnDestroy() override;
    // Stops answering the settings' reports now (the bridge is shut down before its object goes).
    void ReleaseUpcalls();
    // Registers the pause, focus and exit listeners once per component.
    void InitReportManager();

    // Old events; nothing is logged.
    static void ReportEvent(const std::string& key, const std::string& label, int count);
    static void OnEvent(const std::string& event_id, const std::string& label);
    static void OnEvent(const std::string& event_id, const std::string& label, int n);
    // Sent whatever useReportType says.
    static void TrackVideo(int type);
    // Reward statistics after a successful video; videFlag names a VideFlag by member name or number.
    static void ReportVideo(const std::string& videFlag);

    // The shared report object of T (a fresh one when IsNew and one is cached; the cache keeps the old one),
    // with game_name set to the current game and, when ClearProperties, every other property emptied.
    template <class T>
    std::shared_ptr<T> GetNewReportJsonData(bool ClearProperties, bool IsNew);
    // When new events are on: logs the event and sends its key and JSON body.
    static void OnNewEvent(const NewReportJsonProperties& obj);
    static void OnNewEvent(const std::string& eventId, const std::string& jsonProperties);

    // Send an object as the caller filled it.
    static void NewReport_res_downloadstart(NewReport::JsonProperties::res_downloadstart& obj);
    static void NewReport_res_downloadover(NewReport::JsonProperties::res_downloadover& obj);
    static void NewReport_res_downloadfail(NewReport::JsonProperties::res_downloadfail& obj);
    static void NewReport_activity_enter(NewReport::JsonProperties::activity_enter& obj);
    static void NewReport_activity_complete(NewReport::JsonProperties::activity_complete& obj);
    // Set mode_name to the current mode's name first.
    static void NewReport_activity_start(NewReport::JsonProperties::activity_start& obj);
    static void NewReport_activity_success(NewReport::JsonProperties::activity_success& obj);
    static void NewReport_activity_fail(NewReport::JsonProperties::activity_fail& obj);
    // Takes mode_Level from the report's mode_level (when set) while new events are on, then sends it.
    static void NewReportGameStart(NewReport::JsonProperties::game_start& obj);

    // Video reports: the shared object of the class, filled with the names, mode level and mode name.
    void NewReportVideoUnable(const std::string& video_name);
    void NewReportVideoNoAds(const std::string& video_name);
    void NewReportVideoShow(const std::string& video_name, const std::string& video_param1,
                            const std::string& video_param2);
    void NewReportVideoClick(const std::string& video_name, const std::string& video_param1,
                             const std::string& video_param2);
    void NewReportVideoPlay(const std::string& video_name, const std::string& video_param1,
                            const std::string& video_param2);
    void NewReportVideoSuccess(const std::string& video_name, const std::string& video_param1,
                               const std::string& video_param2);
    void NewReportVideoFail(const std::string& video_name, const std::string& video_param1,
                            const std::string& video_param2);

    // The framework's own reports.
    void ReportGMLogOpen();
    // An empty id is reported as "空".
    void ReportLoginUserIDChange(const std::string& preUserId, const std::string& userId);
    void ReportSaveUserData(const std::string& Info);
    void Reportclient_error(int errorId, const std::string& errorMsg);

    // The play-time state the listeners drive.
    const ReportTimer& gameTimer() const { return gameTimer_; }
    const ReportTimer& modeTimer() const { return modeTimer_; }
    LevelReport* levelReport() const { return m_levelReport.get(); }
    std::map<std::string, int>& GameModelLoopTimers() { return dicGameModelLoopTimer; }

private:
    void ClientError(int errorId, const std::string& errorMsg) override {
        Reportclient_error(errorId, errorMsg);
    }
    void UserDataSaved(const std::string& info) override { ReportSaveUserData(info); }
    void LoginUserIdChanged(const std::string& preUserId, const std::string& userId) override {
        ReportLoginUserIDChange(preUserId, userId);
    }

    template <class T>
    void SendVideoReport(const std::string& video_name, const std::string* video_param1,
                         const std::string* video_param2);
    void OnGameExitLogic(const GameFramework::MsgArgs& args);
    void OnGameFocus(const GameFramework::MsgArgs& args);
    void OnNewGamePause(const GameFramework::MsgArgs& args);
    void RemoveListeners();

    std::map<std::string, std::shared_ptr<NewReportJsonProperties>> dicJsonData;
    int levelLoopTimer = 0;
    bool EnterLvReport = false;
    std::unique_ptr<LevelReport> m_levelReport;
    ReportTimer gameTimer_, modeTimer_;
    std::map<std::string, int> dicGameModelLoopTimer;
    bool IsalreadyAddListener = false;
    Engine::UpcallBinding<GameFramework::IUserDataReports> m_UserDataReports;
};

template <class T>
std::shared_ptr<T> ReportManager::GetNewReportJsonData(bool ClearProperties, bool IsNew) {
    std::shared_ptr<T> obj;
    auto it = dicJsonData.find(T::kClassName);
    if (it != dicJsonData.end() && !IsNew) {
        obj = std::static_pointer_cast<T>(it->second);
    } else {
        obj = std::make_shared<T>();
        if (it == dicJsonData.end()) dicJsonData.emplace(T::kClassName, obj);
    }
    obj->set_game_name(GameFramework::AppSetting::MineGameName());
    if (ClearProperties) obj->ClearProperties();
    return obj;
}

}  // namespace VaroSDK
