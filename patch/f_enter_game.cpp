// The end of a run: the package service, the manifest reload and the completion event.
#include "patch/f_enter_game.h"

#include <algorithm>

#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/log/c_log.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"
#include "patch/frame_share.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;

void F_EnterGame::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    if (manager->CoverPatchResult != ErrorCode::None) {
        manager->ExecuteUpdateOver(0);
        return;
    }
    if (!manager->CorePatchManifest && !manager->CommonMainfest) {
        manager->ExecuteUpdateOver(0);
        return;
    }
    GameFramework::UpdateManager::Instance()->StartCoroutine(Conclude(manager));
}

Engine::Routine F_EnterGame::Conclude(std::shared_ptr<PatchManager> manager) {
    // The manifest checked is held: one made current meanwhile does not change the entries under the check.
    if (const auto core = manager->CorePatchManifest) {
        const std::size_t count = core->DicPatchInfo().size();
        for (std::size_t next = 0; next < count;) {
            bool answered = true;
            {
                // Closed before the wait: a share is spent within its frame.
                const FrameShare share;
                do {
                    const std::size_t last = std::min(count, next + std::max<std::size_t>(1, EntriesAPiece));
                    answered = manager->AnswersCoreEntries(*core, next, last);
                    next = last;
                } while (answered && next < count && share.Left(AnswerSecondsPerFrame));
            }
            if (!answered) {
                CLog::Error("PatchSystem：the core manifest is not answered by local files; the run fails");
                manager->ExecuteUpdateOver(0);
                co_return;
            }
            if (next == count) break;
            co_await Engine::NextFrame();
            if (!manager->CoverPatchFsm()) co_return;
        }
    }
    GameFramework::GameFrameEntry::GetModule<GameFramework::ResourcesModule>()->bundleServices = manager;
    const std::string game = GameFramework::AppSetting::MineGameName();
    std::shared_ptr<Engine::AsyncOperation> op;
    try {
        op = GameFramework::AssetBundleManager::LoadManifest(game);
    } catch (const std::exception& e) {
        CLog::Log(LogTAG::Patch, "PatchSystem:加载本地的manifest文件出错" + std::string(e.what()));
    }
    if (!op) {
        manager->ExecuteUpdateOver(0);
        co_return;
    }
    co_await Engine::WaitFor(op);
    if (!manager->CoverPatchFsm()) co_return;
    CLog::Log(LogTAG::Patch, "PatchSystem:重新加载" + game + "的Manifest文件");
    manager->ExecuteUpdateOver(1);
}

}  // namespace CommonGameModule::Patch
