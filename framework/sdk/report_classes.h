// Every report class of the new analytics events, declared from one table: the class name (also the event
// key) and its properties in declaration order (T text, I optional integer); game_name follows last.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/sdk/new_report_json_properties.h"

// Property lists that several classes share.
// clang-format off
#define VARO_NO_PROPERTIES(T, I)
#define VARO_ACTIVITY_CORE(T, I) \
    T(activity_name) T(activity_mode1) T(activity_mode2) T(activity_mode3) \
    T(activity_param1) T(activity_param2) T(activity_param3)
#define VARO_ACTIVITY_STEP_OLD(T, I) I(activity_step_old) I(activity_step_old2) I(activity_step_old3)
// Only activity_success takes these, straight after the old steps, so that one report can carry
// the steps before and after the success.
#define VARO_ACTIVITY_STEP_NEW(T, I) I(activity_step_new) I(activity_step_new2) I(activity_step_new3)
// activity_mode and activity_param are keys of their own beside the numbered activity_mode1 to 3
// and activity_param1 to 3; filling one does not fill the other.
#define VARO_ACTIVITY_TAIL(T, I) T(activity_mode) T(activity_param) T(activity_father_name)

// The three download lists grow by one property at a time: the name, then _duration, then _case.
// They are written out separately, so a change to the common part has to be made in each.
#define VARO_RES_DOWNLOADSTART(T, I) T(gameres_name)
// The leading underscore is part of the JSON key, because the key is the property's spelling
// turned into a string.
#define VARO_RES_DOWNLOADOVER(T, I) T(gameres_name) I(_duration)
#define VARO_RES_DOWNLOADFAIL(T, I) T(gameres_name) I(_duration) T(_case)
// Gives ten properties, seven from the core and three from the tail. activity_enter and
// activity_complete both use this list, so a change alters both events.
#define VARO_ACTIVITY_ENTER(T, I) VARO_ACTIVITY_CORE(T, I) VARO_ACTIVITY_TAIL(T, I)
// Also serves activity_fail, which therefore has the same fifteen properties as activity_start:
// seven core, three old steps, mode_name, mode_level and three tail. NewReport_activity_start and
// NewReport_activity_fail assign mode_name, so it must stay in the list for them to compile.
#define VARO_ACTIVITY_START(T, I) \
    VARO_ACTIVITY_CORE(T, I) VARO_ACTIVITY_STEP_OLD(T, I) \
    T(mode_name) I(mode_level) VARO_ACTIVITY_TAIL(T, I)
// The start list with the new steps inserted after the old ones, eighteen properties in all. It is
// spelled out rather than built on VARO_ACTIVITY_START because the new steps belong in the middle,
// and property order is also output order.
#define VARO_ACTIVITY_SUCCESS(T, I) \
    VARO_ACTIVITY_CORE(T, I) VARO_ACTIVITY_STEP_OLD(T, I) VARO_ACTIVITY_STEP_NEW(T, I) \
    T(mode_name) I(mode_level) VARO_ACTIVITY_TAIL(T, I)
// All seven video classes share this list, which lets SendVideoReport fill any of them through one
// template. It relies on video_name, video_param1, video_param2, mode_name and mode_level being
// present under these names. The last two entries are written out instead of using
// VARO_ACTIVITY_TAIL, since video reports have no activity_father_name.
#define VARO_VIDEO(T, I) \
    T(video_name) T(video_param1) T(video_param2) T(mode_name) I(mode_level) \
    VARO_ACTIVITY_CORE(T, I) VARO_ACTIVITY_STEP_OLD(T, I) \
    T(develop_type) T(develop_type2) T(develop_type3) T(develop_name) I(develop_lv) \
    T(activity_mode) T(activity_param)
// The play-time reports fill these two from the current mode.
#define VARO_GAME_START(T, I) T(mode_name) I(mode_level)
// The previous id comes first, then the new one; ReportLoginUserIDChange fills both and puts a
// mark in place of an empty id.
#define VARO_LOGIN_USERID_CHANGE(T, I) T(login_lastuid) T(login_uid)
// The message precedes the number in the output, the reverse of the parameter order of
// Reportclient_error. Assignment there is by name, so the two orders need not agree.
#define VARO_PELMOR_ERROR(T, I) T(pelmor_errormsg) I(pelmor_errorid)
#define VARO_PELMOR_SAVE_USERDATA(T, I) T(pelmor_data_info)
// clang-format on

// X(class name, property list)
#define VARO_REPORT_CLASSES(X)                          \
    X(game_ui_sort, VARO_NO_PROPERTIES)                 \
    X(res_downloadstart, VARO_RES_DOWNLOADSTART)        \
    X(res_downloadover, VARO_RES_DOWNLOADOVER)          \
    X(res_downloadfail, VARO_RES_DOWNLOADFAIL)          \
    X(res_read_fail, VARO_NO_PROPERTIES)                \
    X(start_first, VARO_NO_PROPERTIES)                  \
    X(start, VARO_NO_PROPERTIES)                        \
    X(gaming, VARO_NO_PROPERTIES)                       \
    X(mode_start, VARO_NO_PROPERTIES)                   \
    X(mode_gaming, VARO_NO_PROPERTIES)                  \
    X(game_unlock, VARO_NO_PROPERTIES)                  \
    X(game_loadstart, VARO_NO_PROPERTIES)               \
    X(game_loadover, VARO_NO_PROPERTIES)                \
    X(game_loadfail, VARO_NO_PROPERTIES)                \
    X(game_start, VARO_GAME_START)                      \
    X(level_gaming, VARO_NO_PROPERTIES)                 \
    X(game_foreground, VARO_NO_PROPERTIES)              \
    X(game_background, VARO_NO_PROPERTIES)              \
    X(game_pause, VARO_NO_PROPERTIES)                   \
    X(game_continue, VARO_NO_PROPERTIES)                \
    X(game_quit, VARO_NO_PROPERTIES)                    \
    X(game_progress, VARO_NO_PROPERTIES)                \
    X(game_foul, VARO_NO_PROPERTIES)                    \
    X(game_revive, VARO_NO_PROPERTIES)                  \
    X(game_fail, VARO_NO_PROPERTIES)                    \
    X(game_complete, VARO_NO_PROPERTIES)                \
    X(game_draw, VARO_NO_PROPERTIES)                    \
    X(game_skip, VARO_NO_PROPERTIES)                    \
    X(activity_warmup, VARO_NO_PROPERTIES)              \
    X(activity_unlock, VARO_NO_PROPERTIES)              \
    X(activity_enter, VARO_ACTIVITY_ENTER)              \
    X(activity_start, VARO_ACTIVITY_START)              \
    X(activity_success, VARO_ACTIVITY_SUCCESS)          \
    X(activity_fail, VARO_ACTIVITY_START)               \
    X(activity_reset, VARO_NO_PROPERTIES)               \
    X(activity_giveup, VARO_NO_PROPERTIES)              \
    X(activity_reward, VARO_NO_PROPERTIES)              \
    X(activity_complete, VARO_ACTIVITY_ENTER)           \
    X(task_get, VARO_NO_PROPERTIES)                     \
    X(task_complete, VARO_NO_PROPERTIES)                \
    X(task_refresh, VARO_NO_PROPERTIES)                 \
    X(guide_start, VARO_NO_PROPERTIES)                  \
    X(guide_skip, VARO_NO_PROPERTIES)                   \
    X(guide_complete, VARO_NO_PROPERTIES)               \
    X(develop_trail, VARO_NO_PROPERTIES)                \
    X(develop_unlock, VARO_NO_PROPERTIES)               \
    X(develop_levelup, VARO_NO_PROPERTIES)              \
    X(develop_use, VARO_NO_PROPERTIES)                  \
    X(skin_unlock, VARO_NO_PROPERTIES)                  \
    X(skin_use, VARO_NO_PROPERTIES)                     \
    X(item_get, VARO_NO_PROPERTIES)                     \
    X(item_cost, VARO_NO_PROPERTIES)                    \
    X(item_use, VARO_NO_PROPERTIES)                     \
    X(tools_unlock, VARO_NO_PROPERTIES)                 \
    X(tools_fail, VARO_NO_PROPERTIES)                   \
    X(tools_use, VARO_NO_PROPERTIES)                    \
    X(ui_open, VARO_NO_PROPERTIES)                      \
    X(ui_close, VARO_NO_PROPERTIES)                     \
    X(element_use, VARO_NO_PROPERTIES)                  \
    X(element_result, VARO_NO_PROPERTIES)               \
    X(video_unable, VARO_VIDEO)                         \
    X(video_noAds, VARO_VIDEO)                          \
    X(video_show, VARO_VIDEO)                           \
    X(video_click, VARO_VIDEO)                          \
    X(video_play, VARO_VIDEO)                           \
    X(video_success, VARO_VIDEO)                        \
    X(video_fail, VARO_VIDEO)                           \
    X(login_register, VARO_NO_PROPERTIES)               \
    X(login_bind, VARO_NO_PROPERTIES)                   \
    X(login_request, VARO_NO_PROPERTIES)                \
    X(login_success, VARO_NO_PROPERTIES)                \
    X(login_fail, VARO_NO_PROPERTIES)                   \
    X(login_enterfsm, VARO_NO_PROPERTIES)               \
    X(login_leavefsm, VARO_NO_PROPERTIES)               \
    X(login_sdk, VARO_NO_PROPERTIES)                    \
    X(login_startserver, VARO_NO_PROPERTIES)            \
    X(login_server, VARO_NO_PROPERTIES)                 \
    X(login_startsyndata, VARO_NO_PROPERTIES)           \
    X(login_SynDatachangeuser, VARO_NO_PROPERTIES)      \
    X(login_focusupdate, VARO_NO_PROPERTIES)            \
    X(login_focusupload, VARO_NO_PROPERTIES)            \
    X(login_synData_needUpdateData, VARO_NO_PROPERTIES) \
    X(login_syndata_needuploaddata, VARO_NO_PROPERTIES) \
    X(login_syndata_actionsuccess, VARO_NO_PROPERTIES)  \
    X(login_syndata_fsmsuccess, VARO_NO_PROPERTIES)     \
    X(login_nethttperror, VARO_NO_PROPERTIES)           \
    X(login_download_request, VARO_NO_PROPERTIES)       \
    X(login_download_success, VARO_NO_PROPERTIES)       \
    X(login_download_fail, VARO_NO_PROPERTIES)          \
    X(login_upload_request, VARO_NO_PROPERTIES)         \
    X(login_upload_success, VARO_NO_PROPERTIES)         \
    X(login_upload_fail, VARO_NO_PROPERTIES)            \
    X(tcp_delay, VARO_NO_PROPERTIES)                    \
    X(resume_request, VARO_NO_PROPERTIES)               \
    X(resume_success, VARO_NO_PROPERTIES)               \
    X(login_userid_change, VARO_LOGIN_USERID_CHANGE)    \
    X(pelmor_error, VARO_PELMOR_ERROR)                  \
    X(pelmor_save_userdata, VARO_PELMOR_SAVE_USERDATA)

namespace VaroSDK::NewReport::JsonProperties {

// Text has no unset state: a property never filled and one set to an empty string look the same to
// the writer.
#define VARO_REPORT_FIELD_TEXT(p) std::string p;
// The optional keeps "not set" apart from 0. NewReportGameStart depends on this: a game_start with
// mode_level 0 sets the current level to 0, while an unset one leaves it alone.
#define VARO_REPORT_FIELD_INT(p) std::optional<int> p;
// #p turns the property name into the JSON key, so renaming a property renames the key that is
// sent.
#define VARO_REPORT_WRITE_TEXT(p) writer.Text(#p, p);
// Passes the optional itself, not its value, so an unset number reaches the writer as unset and is
// never read here.
#define VARO_REPORT_WRITE_INT(p) writer.Int(#p, p);
#define VARO_REPORT_CLEAR_TEXT(p) p.clear();
// reset() returns the number to unset; assigning 0 instead would turn a cleared property into a
// reported value.
#define VARO_REPORT_CLEAR_INT(p) p.reset();
// Used for both T and I, because a name is collected the same way whatever the property's type.
#define VARO_REPORT_NAME(p) names.emplace_back(#p);

// Builds one report class by expanding its property list four times: fields, writes, clears and
// names. Since all four come from the same list, a new property cannot be declared yet missed by
// the clear, which matters because report objects are cached and reused and a missed one would
// carry over into the next report. With an empty list the hooks have no body and their parameters
// go unused, hence maybe_unused. The hooks cover only the class's own properties; game_name is
// left to the base.
#define VARO_DECLARE_REPORT_CLASS(ClassName, PROPERTIES)                                                 \
    class ClassName final : public NewReportJsonPropertiesBase {                                         \
    public:                                                                                              \
        static constexpr const char* kClassName = #ClassName;                                            \
        PROPERTIES(VARO_REPORT_FIELD_TEXT, VARO_REPORT_FIELD_INT)                                        \
        std::string GetEventKey() const override { return kClassName; }                                  \
                                                                                                         \
    protected:                                                                                           \
        void WriteOwnProperties([[maybe_unused]] ReportJsonWriter& writer) const override {              \
            PROPERTIES(VARO_REPORT_WRITE_TEXT, VARO_REPORT_WRITE_INT)                                    \
        }                                                                                                \
        void ClearOwnProperties() override { PROPERTIES(VARO_REPORT_CLEAR_TEXT, VARO_REPORT_CLEAR_INT) } \
        void AppendOwnPropertyNames([[maybe_unused]] std::vector<std::string>& names) const override {   \
            PROPERTIES(VARO_REPORT_NAME, VARO_REPORT_NAME)                                               \
        }                                                                                                \
    };

// Expands the table into one class per row. For example, the res_downloadstart row becomes a class
// with the string field gameres_name, kClassName "res_downloadstart" and a write of the key
// "gameres_name". The row name is the event key and also the key of ReportManager's object cache,
// so renaming a row changes what is sent; a repeated row fails to compile as a redefinition. The
// helper macros must still be defined at this point.
VARO_REPORT_CLASSES(VARO_DECLARE_REPORT_CLASS)

#define VARO_REPORT_VISIT(ClassName, PROPERTIES) f.template operator()<ClassName>();

// Calls f.template operator()<T>() for every report class, in table order.
template <class F>
void ForEachReportClass(F&& f) {
    // Each row becomes one call with the class as an explicit template argument and no function
    // arguments, so f needs a templated operator() such as a lambda with its own template
    // parameter list. f is called repeatedly as an lvalue and is therefore not forwarded.
    VARO_REPORT_CLASSES(VARO_REPORT_VISIT)
}

#undef VARO_REPORT_VISIT
#undef VARO_DECLARE_REPORT_CLASS
#undef VARO_REPORT_FIELD_TEXT
#undef VARO_REPORT_FIELD_INT
#undef VARO_REPORT_WRITE_TEXT
#undef VARO_REPORT_WRITE_INT
#undef VARO_REPORT_CLEAR_TEXT
#undef VARO_REPORT_CLEAR_INT
#undef VARO_REPORT_NAME

}  // namespace VaroSDK::NewReport::JsonProperties
