// The patch system's analytics reports and progress messages.
#include <memory>

#include "engine/core/log.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/sdk/report_manager.h"
#include "framework/settings/app_setting.h"
#include "patch/patch_helper.h"
#include "patch/path_event.h"

namespace CommonGameModule::Patch {
namespace {

using namespace VaroSDK::NewReport::JsonProperties;
using VaroSDK::ReportManager;

// The bridge's shared object of the class with every property cleared but the game name. Without a bridge
// component a fresh object stands in, so the report still reaches the device SDK.
template <class T>
std::shared_ptr<T> Prepared() {
    // The object is shared by the reports of its class, so a field set for one report lasts until
    // the next Prepared call clears it. Fill and send a report before preparing another of the
    // same class.
    if (auto* reports = ReportManager::Instance()) return reports->GetNewReportJsonData<T>(true, false);
    auto report = std::make_shared<T>();
    report->set_game_name(GameFramework::AppSetting::MineGameName());
    return report;
}

// Shared by the download and cover successes. param1 is a pointer so that a caller can tell no
// parameter (null, the field stays as Prepared left it) from an empty text, which is still
// assigned.
void ActivitySuccess(const std::string& name, const std::string& mode1, const std::string* param1) {
    auto report = Prepared<activity_success>();
    report->activity_name = name;
    report->activity_mode1 = mode1;
    if (param1) report->activity_param1 = *param1;
    ReportManager::NewReport_activity_success(*report);
}

// The same shape as ActivitySuccess, on the failure class and its own send call.
void ActivityFail(const std::string& name, const std::string& mode1, const std::string* param1) {
    auto report = Prepared<activity_fail>();
    report->activity_name = name;
    report->activity_mode1 = mode1;
    if (param1) report->activity_param1 = *param1;
    ReportManager::NewReport_activity_fail(*report);
}

// Gives the activity_mode1 value of the cover reports that concern one kind of resource.
const char* ResKind(bool IsCoreRes) { return IsCoreRes ? "CoreRes" : "CommonRes"; }

}  // namespace

void PatchHelper::ReportDownSumCount(const std::shared_ptr<DownPatchInfo>& downPatchInfo) {
    // Listeners get the pointer as it came, null included; only the count below replaces a null.
    GameFramework::MsgDispatcher::SendMessage(PathEvent::PatchEvent_SendDownSumCount,
                                              GameFramework::MsgArgs::Of(downPatchInfo));
    // The parameter is text: a TotalCount of 12 is sent as "12", and a null info as "0".
    const std::string count = std::to_string(downPatchInfo ? downPatchInfo->TotalCount : 0);
    ActivitySuccess("DownPatch", "DownPatchRes", &count);
}

// Only the analytics report goes out here; the start of a patch sends no progress message.
void PatchHelper::ReportDownStart(const std::string& patchName) {
    auto report = Prepared<res_downloadstart>();
    report->gameres_name = patchName;
    ReportManager::NewReport_res_downloadstart(*report);
}

void PatchHelper::ReportDownOver(const std::string& patchName,
                                 const std::shared_ptr<DownPatchInfo>& downPatchInfo) {
    // The download info goes to the message listeners alone, before the report is prepared; the
    // report carries just the patch name.
    GameFramework::MsgDispatcher::SendMessage(PathEvent::PatchEvent_DownOverUpdate,
                                              GameFramework::MsgArgs::Of(downPatchInfo));
    auto report = Prepared<res_downloadover>();
    report->gameres_name = patchName;
    ReportManager::NewReport_res_downloadover(*report);
}

// Carries the patch name but no reason; the error text travels with ReportDownPatchFsmFail.
void PatchHelper::ReportDownFail(const std::string& patchName) {
    auto report = Prepared<res_downloadfail>();
    report->gameres_name = patchName;
    ReportManager::NewReport_res_downloadfail(*report);
}

// The state's name goes into activity_mode1 and the message into activity_param1, so reports of
// different states stay apart under the one activity "DownPatch".
void PatchHelper::ReporDownPatchFsmSuccess(const std::string& FsmName, const std::string& Msg) {
    ActivitySuccess("DownPatch", FsmName, &Msg);
}

void PatchHelper::ReportDownPatchFsmFail(const std::string& FsmName, const std::string& ErrorMsg) {
    ActivityFail("DownPatch", FsmName, &ErrorMsg);
}

// Filled by hand, as the two helpers above serve only the success and fail classes.
void PatchHelper::ReporEnterDownPatchFsm(const std::string& FsmName) {
    auto report = Prepared<activity_enter>();
    report->activity_name = "DownPatch";
    report->activity_mode1 = FsmName;
    ReportManager::NewReport_activity_enter(*report);
}

void PatchHelper::ReportCoverPatchSuccess(bool IsCoreRes) {
    Engine::Debug::Log("1111111");
    // Null, because a successful cover has nothing to add to its resource kind.
    ActivitySuccess("CoverPatch", ResKind(IsCoreRes), nullptr);
}

// Marks the start of one kind's cover; the success and fail reports use the same name and mode, so
// the three can be matched.
void PatchHelper::ReportCoverPatch(bool IsCoreRes) {
    auto report = Prepared<activity_start>();
    report->activity_name = "CoverPatch";
    report->activity_mode1 = ResKind(IsCoreRes);
    ReportManager::NewReport_activity_start(*report);
}

void PatchHelper::ReportCoverPatchFail(bool IsCoreRes, const std::string& ErrorMsg) {
    ActivityFail("CoverPatch", ResKind(IsCoreRes), &ErrorMsg);
}

// Entering the cover step concerns no single resource kind, so activity_mode1 is left as Prepared
// gave it.
void PatchHelper::ReportCoverPatchEnter() {
    auto report = Prepared<activity_enter>();
    report->activity_name = "CoverPatch";
    ReportManager::NewReport_activity_enter(*report);
}

}  // namespace CommonGameModule::Patch
