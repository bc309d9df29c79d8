// Where settings reach the SDK bridge's analytics reports; until the bridge wires these hooks, nothing is
// sent.
#pragma once
#include <functional>
#include <string>

#include "engine/core/statics.h"

namespace GameFramework::Seams {

// Holds replaceable function slots, each with a static forwarder, so that callers can report
// without depending on the bridge's code. A forwarder passes its arguments on unchanged when its
// slot is filled and otherwise returns silently. The slots are inline statics, one set for the
// whole program, and the reset registered below empties them together.
struct ReportManager {
    // ReportManager.Reportclient_error(errorId, errorMsg).
    static inline std::function<void(int errorId, const std::string& errorMsg)> Reportclient_errorHook;
    // ReportManager.ReportSaveUserData(info).
    static inline std::function<void(const std::string& info)> ReportSaveUserDataHook;
    // ReportManager.ReportLoginUserIDChange(preUserId, userId).
    static inline std::function<void(const std::string& preUserId, const std::string& userId)>
        ReportLoginUserIDChangeHook;

    static void Reportclient_error(int errorId, const std::string& errorMsg) {
        if (Reportclient_errorHook) Reportclient_errorHook(errorId, errorMsg);
    }
    static void ReportSaveUserData(const std::string& info) {
        if (ReportSaveUserDataHook) ReportSaveUserDataHook(info);
    }
    static void ReportLoginUserIDChange(const std::string& preUserId, const std::string& userId) {
        if (ReportLoginUserIDChangeHook) ReportLoginUserIDChangeHook(preUserId, userId);
    }
};

// Being inline, this registers the reset once however many source files include the header. A hook
// added to the struct needs its own line here, or its old callable would survive a reset along
// with whatever it captured.
inline const bool kReportManagerSeamReset = Engine::Statics::OnReset([] {
    ReportManager::Reportclient_errorHook = nullptr;
    ReportManager::ReportSaveUserDataHook = nullptr;
    ReportManager::ReportLoginUserIDChangeHook = nullptr;
});

}  // namespace GameFramework::Seams
