// The SDK bridge's answers to the libraries below it (toasts, install day, debug build, store asset packs,
// user-data reports, function switches): they reach the live bridge, and once the bridge is shut down or
// destroyed every call gets the neutral answer without reaching the host or building a new bridge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/upcall.h"
#include "framework/files/i_toast_presenter.h"
#include "framework/resources/i_store_asset_packs.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_function_switches.h"
#include "framework/settings/i_install_info.h"
#include "framework/settings/i_user_data_reports.h"
#include "framework/settings/user_data_prefs.h"
#include "tests/framework/sdk/bridge_fixture.h"

using namespace VaroSDK;
using namespace GameFramework;
using Engine::Upcall;

namespace {
constexpr const char* G = HostSDK::GameActHelper::kClassName;
constexpr const char* T = HostSDK::AdsManagerTemplate::kClassName;

// One call of a lower library into the bridge: its answer as text, the bridge's answer, the neutral one and
// the host method the bridge uses for it.
struct UpcallCase {
    const char* name;
    std::function<std::string()> call;
    std::string bridged;
    std::string neutral;
    // Null where no call is counted: the bridged run then checks just the answer, while the run
    // without a bridge still demands an empty call list.
    const char* hostMethod;
};

std::string Flag(bool on) { return on ? "true" : "false"; }

const std::vector<UpcallCase>& Cases() {
    // Each entry looks up its Upcall when it runs, not when the table is built, so one static
    // table serves both before and after the bridge ends.
    static const std::vector<UpcallCase> cases = {
        {"toast",
         [] {
             // Show's result is not used, so the fixed text matches in both columns, and the count
             // of showToast calls alone tells a live bridge from a missing one. The report cases
             // below work the same way.
             Upcall<IToastPresenter>::Get().Show("保存失败");
             return std::string("shown");
         },
         "shown", "shown", "showToast"},
        {"install day", [] { return std::to_string(Upcall<IInstallInfo>::Get().DaysSinceFirstLaunch()); },
         "12", "0", "getDaysByFirstLaunch"},
        {"install day through the global flags", [] { return std::to_string(GlobalData::InstallDay()); },
         "12", "0", "getDaysByFirstLaunch"},
        {"debug build", [] { return Flag(Upcall<IInstallInfo>::Get().IsDebugBuild()); }, "true", "false",
         nullptr},
        {"release version through the global flags", [] { return Flag(GlobalData::IsReleaseVersion()); },
         "false", "true", nullptr},
        {"store asset pack", [] { return Upcall<IStoreAssetPacks>::Get().PackFolder("demopack"); },
         "/packs/demopack", "", "getGoogleAssetPath"},
        {"client error report",
         [] {
             Upcall<IUserDataReports>::Get().ClientError(1001, "文件不存在");
             return std::string("sent");
         },
         "sent", "sent", "onNewEvent"},
        {"user data saved report",
         [] {
             Upcall<IUserDataReports>::Get().UserDataSaved("u-1");
             return std::string("sent");
         },
         "sent", "sent", "onNewEvent"},
        {"login id report through the global flags",
         [] {
             GlobalData::LoginUserID("u-2");
             return std::string("sent");
         },
         "sent", "sent", "onNewEvent"},
        {"video switch",
         [] { return Flag(Upcall<IFunctionSwitches>::Get().IsOpen(IFunctionSwitches::kAdsVideo, true)); },
         "true", "false", "isShowVideoStatic"},
        // Read from the bridge's cache, which the case above filled.
        {"video switch through the global flags", [] { return Flag(GlobalData::ActiveVideoBtn()); }, "true",
         "false", nullptr},
    };
    return cases;
}

class BridgeUpcallTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // True differs from the neutral answer: with it the debug case reads "true" and the
        // release case "false", and without a bridge both flip.
        host->Answer(G, "isDebugVersion", true);
        // Two cases ask for this number and each expects one host call of its own, so the bridge
        // must not cache it between them.
        host->Answer(G, "getDaysByFirstLaunch", 12);
        host->Answer(G, "getGoogleAssetPath", std::string("/packs/demopack"));
        host->Answer(T, "isShowVideoStatic", true);
        UserDataPrefs::OnInit();
    }
    // Every case reaches the live bridge (and its host method) or none does.
    void ExpectEveryCase(bool bridged) {
        for (const auto& c : Cases()) {
            SCOPED_TRACE(c.name);
            // The three report cases share onNewEvent; without clearing, the second would count 2
            // calls and the third 3.
            host->ClearCalls();
            EXPECT_EQ(c.call(), bridged ? c.bridged : c.neutral);
            if (c.hostMethod) {
                EXPECT_EQ(CallsOf(c.hostMethod).size(), bridged ? 1u : 0u) << c.hostMethod;
            }
            // Broader than the count above: it also covers the cases with a null hostMethod and
            // calls of a method that the case does not name.
            if (!bridged) {
                EXPECT_TRUE(Calls().empty()) << "nothing reaches the host";
            }
        }
    }
    // Looks for the registered instance and for the object by name, so either one left behind
    // counts as alive. VaroSDKManager::Instance() would not do here, since it builds a bridge when
    // there is none.
    bool BridgeAlive() const {
        return BridgeInstance<VaroSDKManager>::Get() || Engine::GameObject::Find(VaroSDKManager::adsObjName);
    }
};
}  // namespace

TEST_F(BridgeUpcallTest, WithoutABridgeEveryCallIsNeutralAndBuildsNoBridge) {
    Engine::DestroyImmediate(bridge);
    ExpectEveryCase(false);
    EXPECT_FALSE(BridgeAlive());
}

TEST_F(BridgeUpcallTest, AShutDownOrDestroyedBridgeIsNeverReachedNorRebuilt) {
    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    // The two shutdown entries differ by one Step: in the first, the answers must already be
    // withdrawn when Shutdown returns, without waiting for the next frame.
    const Ending endings[] = {
        {"shut down, same frame", [] { VaroSDKManager::Instance()->Shutdown(); }},
        {"shut down, next frame",
         [this] {
             VaroSDKManager::Instance()->Shutdown();
             Step();
         }},
        {"object destroyed at the end of the frame",
         [this] {
             Engine::Destroy(VaroSDKManager::Instance()->gameObject());
             Step();
         }},
        {"object destroyed at once",
         [] { Engine::DestroyImmediate(VaroSDKManager::Instance()->gameObject()); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        // Each round needs a new bridge, because the previous ending took the last one away;
        // InitSDK has to register a full set of answers again.
        VaroSDKManager::InitSDK();
        Step();
        // Shows that the answers were in place, so the neutral ones afterwards come from the
        // ending and not from a bridge that had not answered at all.
        ExpectEveryCase(true);
        e.end();
        ExpectEveryCase(false);
        EXPECT_FALSE(BridgeAlive()) << "a call after the end must not build a new bridge";
        Step();
        EXPECT_FALSE(BridgeAlive());
    }
}

TEST_F(BridgeUpcallTest, ANewBridgeKeepsItsAnswersWhenTheOldOneGoesAfterIt) {
    VaroSDKManager::InitSDK();
    Step();
    // Kept for the address comparison below; what it points to ends at the later Step and must not
    // be dereferenced after that.
    VaroSDKManager* old = VaroSDKManager::Instance();
    old->Shutdown();
    VaroSDKManager::InitSDK();  // a new bridge before the old object is gone
    ASSERT_NE(VaroSDKManager::Instance(), old);
    ExpectEveryCase(true);
    Step();  // the old object and its components end now
    // The old components end after the new ones have registered. If they cleared whatever answer
    // was set instead of just their own, install day would drop from 12 to 0 here.
    ExpectEveryCase(true);
}

TEST_F(BridgeUpcallTest, OneComponentsEndRemovesOnlyItsOwnAnswers) {
    VaroSDKManager::InitSDK();
    Step();
    Engine::DestroyImmediate(ReportManager::Instance());
    // Drops the calls made while the bridge started, so an onNewEvent found below would have to
    // come from ClientError.
    host->ClearCalls();
    Upcall<IUserDataReports>::Get().ClientError(1, "e");
    EXPECT_TRUE(CallsOf("onNewEvent").empty());
    EXPECT_EQ(GlobalData::InstallDay(), 12) << "the tool component still answers";
    EXPECT_TRUE(GlobalData::ActiveVideoBtn()) << "the manager still answers";

    // Takes install day, the release flag and the store packs back to neutral (0, true, empty
    // path), while the video switch, which the manager answers, stays on.
    Engine::DestroyImmediate(SDKToolManager::Instance());
    EXPECT_EQ(GlobalData::InstallDay(), 0);
    EXPECT_TRUE(GlobalData::IsReleaseVersion());
    EXPECT_EQ(Upcall<IStoreAssetPacks>::Get().PackFolder("demopack"), "");
    EXPECT_TRUE(GlobalData::ActiveVideoBtn());
}
