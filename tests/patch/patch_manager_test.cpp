// The patch manager: its machines per process, one manager's machines at a time, starting twice, tearing
// down by identity (also from inside the completion handler), and the event arguments.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/net/http_client.h"
#include "framework/core/game_framework_exception.h"
#include "framework/resources/resources_module.h"
#include "patch/f_cover_patch_info.h"
#include "patch/f_down_patch_over.h"
#include "patch/f_down_patch_res.h"
#include "patch/f_enter_game.h"
#include "patch/f_get_remote_common_patch.h"
#include "patch/f_get_remote_core_patch.h"
#include "patch/f_read_local_patch_info.h"
#include "patch/f_remote_version.h"
#include "patch/patch_helper.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

using GameFramework::GameFrameworkException;

// Every test starts with the fixture's patch already published on the loopback server, so a run
// can complete unless the test sets a fault.
class PatchManagerTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
    }
    // Asks the machine for each known state in a fixed order, so the result can be compared with a
    // literal list however the machine stores its states. A state that is not among these names
    // would go unnoticed here. The namespace prefix is cut off to keep the expected lists short.
    static std::vector<std::string> StateNames(const PatchManager::FsmPtr& fsm) {
        std::vector<std::string> out;
        for (const char* name : {F_ReadLocalPatchInfo::kFullTypeName, F_RemoteVersion::kFullTypeName,
                                 F_GetRemoteCorePatch::kFullTypeName, F_GetRemoteCommonPatch::kFullTypeName,
                                 F_DownPatchRes::kFullTypeName, F_DownPatchOver::kFullTypeName,
                                 F_CoverPatchInfo::kFullTypeName, F_EnterGame::kFullTypeName})
            if (fsm->HasState(name))
                out.push_back(std::string(name).substr(std::string("CommonGameModule.Patch.").size()));
        return out;
    }
};

// The machines are built and taken down once per process, since their registered names are the
// same for both and a second pair could not be added beside the first.
TEST_F(PatchManagerTest, EachProcessBuildsItsTwoMachines) {
    struct Case {
        PatchProcess process;
        std::vector<std::string> cover, down;
    };
    // The processes differ only in where the local read sits: V1 has it in the cover machine, V2
    // at the front of the download machine.
    const std::vector<Case> cases = {
        {PatchProcess::V1,
         {"F_ReadLocalPatchInfo", "F_CoverPatchInfo", "F_EnterGame"},
         {"F_RemoteVersion", "F_GetRemoteCorePatch", "F_GetRemoteCommonPatch", "F_DownPatchRes",
          "F_DownPatchOver"}},
        {PatchProcess::V2,
         {"F_CoverPatchInfo", "F_EnterGame"},
         {"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch", "F_GetRemoteCommonPatch",
          "F_DownPatchRes", "F_DownPatchOver"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.process));
        const auto manager = NewManager(c.process);
        EXPECT_EQ(manager->PatchProcess, c.process);
        // Fatal, because both pointers are dereferenced from here on.
        ASSERT_TRUE(manager->CoverPatchFsm() && manager->DownPatchFsm());
        EXPECT_EQ(StateNames(manager->CoverPatchFsm()), c.cover);
        EXPECT_EQ(StateNames(manager->DownPatchFsm()), c.down);
        // Catches an extra state in the cover machine that the list of known names would miss.
        EXPECT_EQ(manager->CoverPatchFsm()->FsmStateCount(), static_cast<int>(c.cover.size()));
        EXPECT_EQ(manager->DownPatchFsm()->FullName(),
                  "CommonGameModule.Patch.PatchManager.PatchSystem：PatchManagerPatchFsm");
        EXPECT_EQ(manager->CoverPatchFsm()->FullName(),
                  "CommonGameModule.Patch.PatchManager.PatchSystem：PatchManagerCoverPatch");
        // Building a manager starts nothing; StartBackDownPatch or CoverPatch has to be called for
        // that.
        EXPECT_FALSE(manager->CoverPatchFsm()->IsRunning() || manager->DownPatchFsm()->IsRunning());
        EXPECT_EQ(Fsms()->GetFsm<PatchManager>(PatchManager::kCoverPatchFsmName)->Owner(), manager);

        // A new manager starts from the empty record, no data and no results.
        EXPECT_FALSE(manager->RemoteVersion.ClientVersion || manager->RemoteVersion.AppVersion);
        EXPECT_EQ(manager->RemoteVersion.CoreResVersion, 0);
        EXPECT_FALSE(manager->PatchCache || manager->AppPatchManifest || manager->CorePatchManifest ||
                     manager->CommonMainfest || manager->TempPatchCache || manager->TempCorePatchManifest ||
                     manager->TempCommonMainfest || manager->DownInfo);
        EXPECT_EQ(manager->CoverPatchResult, ErrorCode::None);
        EXPECT_EQ(manager->DownPatchResult, ErrorCode::None);
        EXPECT_EQ(PatchHelper::WebServerBaseUrl, http->Url("version") + "/com.example.demo/1.2.0/");
        EXPECT_EQ(PatchHelper::OssBaseUrl, http->Url("cdn") + "/");
        // Needed before the next pass, which registers the same two names again. It also clears
        // the manager's own pointers and leaves the registry empty.
        manager->DestroyAllFsm();
        EXPECT_FALSE(manager->CoverPatchFsm() || manager->DownPatchFsm());
        EXPECT_EQ(Fsms()->Count(), 0);
    }
}

// With a team in place of a URL, the base URL is put together from the host's CDN root and the
// team's folder, "/app-3/" for Team3. Only its beginning and end are checked; the part between
// them is left open.
TEST_F(PatchManagerTest, ATeamsManagerTakesItsBaseUrlFromTheBridge) {
    const auto manager = PatchManager::Create(GameFramework::TeamType::Team3, PatchProcess::V2);
    const std::string root = http->Url("cdn") + "/app-3/";
    EXPECT_TRUE(PatchHelper::WebServerBaseUrl.starts_with(root)) << PatchHelper::WebServerBaseUrl;
    EXPECT_TRUE(PatchHelper::WebServerBaseUrl.ends_with("/demo/Android/com.example.demo/1.2.0/"))
        << PatchHelper::WebServerBaseUrl;
    EXPECT_EQ(PatchHelper::OssBaseUrl, http->Url("cdn") + "/");
    // Frees the names for the manager built below.
    manager->DestroyAllFsm();

    // No root from the host: the base URL is empty, an error, and the roots stay as they were.
    host->Answer(VaroSDK::HostSDK::GameActHelper::kClassName, "getGameCDNDomainStatic", Engine::JavaString());
    const std::string before = PatchHelper::WebServerBaseUrl;
    // Create still returns a manager whose machines can be destroyed: a missing root is logged,
    // not thrown. The saved value shows that the earlier root was not overwritten with a partial
    // URL.
    PatchManager::Create(GameFramework::TeamType::Team3, PatchProcess::V2)->DestroyAllFsm();
    EXPECT_EQ(PatchHelper::WebServerBaseUrl, before);
    EXPECT_EQ(CountLines(LogLevel::Error, "补丁系统云存储资源CDN地址错误"), 1);
}

// The machines are registered under fixed names, so the registry itself refuses the second
// manager. The cover machine's name in the message shows that it is built first.
TEST_F(PatchManagerTest, OnlyOneManagersMachinesCanBeRegisteredAtATime) {
    const auto first = NewManager(PatchProcess::V2);
    try {
        PatchManager::Create(http->Url("version"), PatchProcess::V2);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "a second manager was built";
    } catch (const GameFrameworkException& e) {
        EXPECT_STREQ(
            e.what(),
            "Already exist FSM 'CommonGameModule.Patch.PatchManager.PatchSystem：PatchManagerCoverPatch'.");
    }
    // The refused attempt neither added a machine nor removed one of the first manager's.
    EXPECT_EQ(Fsms()->Count(), 2);
    // Once the names are free another manager can be built, even for the other process.
    first->DestroyAllFsm();
    const auto second = NewManager(PatchProcess::V1);
    EXPECT_EQ(Fsms()->GetFsm<PatchManager>(PatchManager::kDownPatchFsmName)->Owner(), second);
}

// A V1 manager's download machine stays registered after its run; a manager built then would otherwise
// leave its new cover machine behind and block every later manager.
TEST_F(PatchManagerTest, AManagerThatCannotBuildBothMachinesLeavesNeither) {
    const auto old = NewManager(PatchProcess::V1);
    // Removing the cover machine alone brings about the state a finished V1 run leaves: the cover
    // name is free and the download name taken. The next Create therefore gets past its first
    // machine and fails on its second.
    Fsms()->DestroyFsm<PatchManager>(PatchManager::kCoverPatchFsmName);
    try {
        PatchManager::Create(http->Url("version"), PatchProcess::V2);
        FAIL() << "built next to a registered download machine";
    } catch (const GameFrameworkException& e) {
        EXPECT_STREQ(
            e.what(),
            "Already exist FSM 'CommonGameModule.Patch.PatchManager.PatchSystem：PatchManagerPatchFsm'.");
    }
    // The cover machine registered just before the failure has been taken out again, while the old
    // manager's download machine is still there with its owner.
    EXPECT_FALSE(HasCoverFsm());
    EXPECT_EQ(Fsms()->GetFsm<PatchManager>(PatchManager::kDownPatchFsmName)->Owner(), old);
    old->DestroyAllFsm();
    EXPECT_NO_THROW(PatchManager::Create(http->Url("version"), PatchProcess::V2));
}

// Covers both entry points, StartBackDownPatch with a V2 manager and then CoverPatch with a V1
// manager. In each case the second call only logs one error and the run completes once.
TEST_F(PatchManagerTest, StartingARunningMachineAgainIsRefusedOnceAndTheRunGoesOn) {
    const auto manager = NewManager(PatchProcess::V2);
    manager->StartBackDownPatch();
    manager->StartBackDownPatch();
    EXPECT_EQ(CountLines(LogLevel::Error, "PatchSystem：已经开始了静默下载"), 1);
    // No frame has been stepped since the start, so the machine must still be in its first state;
    // the refused call did not move it.
    EXPECT_EQ(manager->DownPatchFsm()->CurrentState()->StateFullName(),
              std::string(F_ReadLocalPatchInfo::kFullTypeName));
    WaitForEnd();
    EXPECT_EQ(codes, std::vector<int>{1});

    WriteSandbox("Mainfest.fest", "7|2024\n");  // something to enter the game with
    const auto v1 = NewManager(PatchProcess::V1);
    v1->CoverPatch();
    v1->CoverPatch();
    EXPECT_EQ(CountLines(LogLevel::Error, "PatchSystem：已经开始同步资源"), 1);
    // The codes of both runs collect in the same list, so this waits for the second entry, not the
    // first.
    WaitForEnd(2);
    EXPECT_EQ(codes, (std::vector<int>{1, 1}));
    EXPECT_TRUE(HasPatchLine("PatchSystem：StartBackDownPatch"));
    EXPECT_TRUE(HasPatchLine("CoverPatch"));
}

// The test still holds the manager after its run, but its machines are destroyed and have no
// states left. Starting therefore throws about a state that does not exist instead of logging that
// a run is under way.
TEST_F(PatchManagerTest, AFinishedManagersMachineCannotBeStartedAgain) {
    const auto manager = RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    try {
        manager->StartBackDownPatch();
        FAIL() << "a destroyed machine started";
    } catch (const GameFrameworkException& e) {
        EXPECT_STREQ(
            e.what(),
            "FSM 'CommonGameModule.Patch.PatchManager.PatchSystem：PatchManagerPatchFsm' can not start state "
            "'CommonGameModule.Patch.F_ReadLocalPatchInfo' which is not exist.");
    }
    EXPECT_EQ(codes.size(), 1u);
}

// The launcher's retry: inside the completion handler it destroys the old manager's machines, builds the
// next manager and starts it; the old manager's teardown, which follows the handler, must leave the new
// machines alone.
TEST_F(PatchManagerTest, ARetryBuiltInsideTheCompletionHandlerSurvivesTheOldManagersTeardown) {
    std::shared_ptr<PatchManager> retry;
    std::vector<int> retryCodes;
    // Only the address of this object matters: it is the owner under which the handlers are
    // attached.
    struct Launcher {
    } launcher;
    // A fresh install has nothing to enter the game with: the V1 run ends with code 0 and is retried.
    auto first = NewManager(PatchProcess::V1);
    // The order inside the handler matters. The old machines go first, because their names must be
    // free for Create; the manifest is written before the new run starts, so that it has something
    // to enter the game with and ends with 1; the new handler is attached before CoverPatch so
    // that it cannot miss the event.
    first->PatchUpdateOverEventHandler.Add(
        {&launcher, "retry",
         [&](const std::shared_ptr<PatchManager>& sender, const CoverPatchOverEventArgs& e) {
             // Only the first failure is answered; a success, or a failure after the retry exists,
             // does nothing.
             if (e.Code != 0 || retry) return;
             sender->DestroyAllFsm();
             WriteSandbox("Mainfest.fest", "7|2024\n");
             retry = PatchManager::Create(http->Url("version"), PatchProcess::V1);
             retry->PatchUpdateOverEventHandler.Add(
                 {&launcher, "second",
                  [&](const std::shared_ptr<PatchManager>&, const CoverPatchOverEventArgs& e2) {
                      retryCodes.push_back(e2.Code);
                  }});
             retry->CoverPatch();
         }});
    first->CoverPatch();
    // With the strong reference dropped next, the running machines are what keeps the manager
    // alive until its event.
    const std::weak_ptr<PatchManager> weakFirst = first;
    first.reset();  // the launcher keeps no reference of its own
    // Waits for the first manager's code only. The retry is built with Create, not NewManager, so
    // its code goes to retryCodes and codes stays at the single 0.
    ASSERT_TRUE(StepUntilReal([&] { return !codes.empty(); }));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(HasCoverFsm()) << "the old manager's teardown destroyed the new cover machine";
    EXPECT_EQ(Fsms()->GetFsm<PatchManager>(PatchManager::kCoverPatchFsmName)->Owner(), retry);
    EXPECT_TRUE(weakFirst.expired()) << "nothing keeps a finished manager alive";
    ASSERT_TRUE(StepUntilReal([&] { return !retryCodes.empty(); }));
    // Some frames more, so that a second completion event from either manager would show in the
    // lists below.
    StepFrames(20);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(retryCodes, std::vector<int>{1});
    EXPECT_FALSE(HasCoverFsm());
    EXPECT_TRUE(HasDownFsm()) << "a V1 manager's download machine stays until DestroyAllFsm";
    retry->DestroyAllFsm();
}

// The same after a failed V2 download, whose event DownOver raises after destroying the download machine.
TEST_F(PatchManagerTest, ARetryAfterAFailedDownloadIsBuiltInsideTheHandlerAndCompletes) {
    // Only the first version request gets a 503: the first run fails on it and the retry is
    // answered normally, which makes two requests in all.
    http->SetFault(VersionPath(), {.status = 503, .times = 1});
    std::shared_ptr<PatchManager> retry;
    std::vector<int> retryCodes;
    struct Launcher {
    } launcher;
    {
        // The block drops the test's own reference as soon as the run has started, so the manager
        // that fails is held by its run alone.
        auto first = NewManager(PatchProcess::V2);
        first->PatchUpdateOverEventHandler.Add(
            {&launcher, "retry",
             [&](const std::shared_ptr<PatchManager>& sender, const CoverPatchOverEventArgs& e) {
                 if (e.Code != 0 || retry) return;
                 // Called although the failed run has already destroyed its download machine; what
                 // is left of the old pair must be gone before Create registers the same names.
                 sender->DestroyAllFsm();
                 retry = PatchManager::Create(http->Url("version"), PatchProcess::V2);
                 retry->PatchUpdateOverEventHandler.Add(
                     {&launcher, "second",
                      [&](const std::shared_ptr<PatchManager>&, const CoverPatchOverEventArgs& e2) {
                          retryCodes.push_back(e2.Code);
                      }});
                 retry->StartBackDownPatch();
             }});
        first->StartBackDownPatch();
    }
    ASSERT_TRUE(StepUntilReal([&] { return !retryCodes.empty(); }));
    StepFrames(20);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(retryCodes, std::vector<int>{1});
    EXPECT_EQ(http->RequestCount(VersionPath()), 2);
    // Unlike a V1 run, a completed V2 run leaves neither machine registered, so nothing has to be
    // destroyed at the end.
    EXPECT_FALSE(HasCoverFsm() || HasDownFsm());
}

// The launcher may tear a run down while a request is in flight; the late answer reaches nothing.
TEST_F(PatchManagerTest, ARunTornDownWhileItWaitsIgnoresTheLateAnswer) {
    // The answer is held back for 300 ms, which leaves time to tear the manager down while the
    // request is pending.
    http->SetFault(VersionPath(), {.stall = std::chrono::milliseconds(300)});
    std::weak_ptr<PatchManager> weak;
    {
        auto manager = NewManager(PatchProcess::V2);
        weak = manager;
        manager->StartBackDownPatch();
        // Waits until the server has really received the request; torn down earlier, the run might
        // never have sent one and the test would prove nothing.
        ASSERT_TRUE(StepUntilReal([&] { return http->RequestCount(VersionPath()) > 0; }));
        manager->DestroyAllFsm();
    }
    EXPECT_TRUE(weak.expired()) << "a pending request does not keep the manager";
    // 800 ms is well beyond the 300 ms stall, so the late answer comes in while this loop is
    // running. Frames are stepped all along, because a handler that was still attached would need
    // them to act.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < deadline) {
        Step();
        Engine::Http::WaitForActivity(0.005);
    }
    EXPECT_TRUE(codes.empty());
    // The two log lines would appear if the answer had been taken in or had moved the machine on
    // to its next state.
    EXPECT_FALSE(log->Contains("F_RemoteVersion下载完成"));
    EXPECT_FALSE(log->Contains("Enter 'CommonGameModule.Patch.F_GetRemoteCorePatch' procedure."));
    EXPECT_FALSE(HasCoverFsm() || HasDownFsm());
}

// Ownership in two stages: during the run the machines' states hold the manager, and after it only
// the resources module does, through bundleServices. Each stage is checked with a weak pointer,
// which adds no reference of its own.
TEST_F(PatchManagerTest, AManagerWithARunInFlightLivesWithoutOutsideReferences) {
    std::weak_ptr<PatchManager> weak;
    {
        auto manager = NewManager(PatchProcess::V2);
        weak = manager;
        manager->StartBackDownPatch();
    }
    EXPECT_FALSE(weak.expired()) << "its machines' states hold it while it waits";
    WaitForEnd();
    EXPECT_EQ(codes, std::vector<int>{1});
    // Once its machines are gone, only the package service it became holds it.
    const auto resources = GameFramework::GameFrameEntry::GetModule<GameFramework::ResourcesModule>();
    // The manager is cast to the interface first, because a base class pointer may have another
    // address than the object itself. If the manager were already gone, the right side would be
    // null.
    EXPECT_EQ(resources->bundleServices.get(),
              static_cast<GameFramework::IBundleServices*>(weak.lock().get()));
    // Releases the last reference; if a state, handler or pending request still held the manager,
    // the weak pointer would stay valid.
    resources->bundleServices = nullptr;
    EXPECT_TRUE(weak.expired()) << "both machines are gone once the run ended";
}

// Teardown goes by the machines a manager built, not by their names: a second call on the old
// manager finds the same names registered for another owner and must leave them.
TEST_F(PatchManagerTest, TearingDownDestroysOnlyThisManagersMachines) {
    const auto old = NewManager(PatchProcess::V2);
    // Kept so that the machine can still be examined after the manager has let go of it.
    const auto oldCover = old->CoverPatchFsm();
    old->DestroyAllFsm();
    EXPECT_TRUE(oldCover->IsDestroyed());
    const auto current = PatchManager::Create(http->Url("version"), PatchProcess::V2);
    old->DestroyAllFsm();
    old->ClearTmpData();
    EXPECT_TRUE(HasCoverFsm() && HasDownFsm());
    EXPECT_EQ(Fsms()->GetFsm<PatchManager>(PatchManager::kCoverPatchFsmName)->Owner(), current);
}

// Clear differs between the types: the completion arguments keep their Code, the failure arguments
// drop their message. A failure can also be created without any message.
TEST_F(PatchManagerTest, EventArgumentsAndTheStartEvent) {
    auto info = std::make_shared<DownPatchInfo>();
    const auto doing = PatchUpdateDoingEventArgs::Create(PatchDownStatus::DownPatchManifest, info);
    EXPECT_EQ(doing->patchDownStatus, PatchDownStatus::DownPatchManifest);
    EXPECT_EQ(doing->downPatchInfo, info);
    const auto over = CoverPatchOverEventArgs::Create(1);
    over->Clear();
    EXPECT_EQ(over->Code, 1);
    const auto failure = PatchUpdateFailureEventArgs::Create("boom");
    EXPECT_EQ(failure->ErrorMessage, "boom");
    failure->Clear();
    EXPECT_FALSE(failure->ErrorMessage);
    EXPECT_FALSE(PatchUpdateFailureEventArgs::Create(std::nullopt)->ErrorMessage);

    const auto manager = NewManager(PatchProcess::V2);
    std::vector<const PatchManager*> started;
    struct Owner {
    } owner;
    // Owner and key identify a handler, so Remove finds the one attached earlier from the same
    // value. The first Remove below finds nothing and must do no harm.
    const PatchEvent<PatchUpdateStartEventArgs>::Handler handler{
        &owner, "start", [&](const std::shared_ptr<PatchManager>& sender, const PatchUpdateStartEventArgs&) {
            started.push_back(sender.get());
        }};
    // Removed and added again, as the launcher does, it is attached once.
    manager->PatchUpdateStartEventHandler.Remove(handler);
    manager->PatchUpdateStartEventHandler.Add(handler);
    manager->PatchUpdateStartEventHandler.Remove(handler);
    manager->PatchUpdateStartEventHandler.Add(handler);
    // Raises the start event without starting a machine. One entry in the list shows that the
    // handler is attached once and receives this manager as its sender; no completion code may
    // follow.
    manager->ExecuteUpdateStartEvent();
    EXPECT_EQ(started, std::vector<const PatchManager*>{manager.get()});
    EXPECT_TRUE(codes.empty());
}

}  // namespace
}  // namespace PatchTests
