// The state that downloads the changed core packages into the package folder, verifies each by its MD5
// (spread across frames, so that no frame reads a whole large file), records each verified package in
// the temp cache's journal, retries what failed in at most three attempts, and announces the progress.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "framework/files/md5_utils.h"
#include "framework/manifest/patch_element.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/download_path_claim.h"
#include "patch/down_patch_info.h"
#include "patch/fsm_base.h"
#include "patch/piece_save.h"

namespace CommonGameModule::Patch {

using GameFramework::PatchElement;

class F_DownPatchRes final : public FsmBase {
public:
    HGAME_FSM_STATE(F_DownPatchRes, "CommonGameModule.Patch.F_DownPatchRes")
    static constexpr float ByteToMFactor = 1048576.0f;
    static constexpr int kMaxAttempts = 3;
    static constexpr int kPriority = -100;
    // Real time a frame may spend hashing and recording verified packages.
    static constexpr double kVerifySecondsPerFrame = 0.006;
    // Real time a frame may spend queueing an attempt's downloads (at least one a frame): tens of thousands
    // of packages are queued over several frames, each ahead of what the download manager takes in one.
    static inline double QueueSecondsPerFrame = 0.003;
    // Downloads waiting in the download manager beyond which no more are queued for the frame: each costs
    // memory there, and this many last the manager many frames.
    static inline int QueuedAhead = 4096;
    // Manifest entries looked at in one piece of the selection (well under a millisecond).
    static constexpr std::size_t kSelectedAPiece = 1024;
    // A transfer lands beside its final name and replaces it only once verified, so a bad download never
    // overwrites the verified copy an older record still uses.
    static constexpr const char* kUnverified = ".verify";

    int32_t DownloadCount = 0;
    const std::shared_ptr<DownPatchInfo>& Info() const { return downPatchInfo; }

protected:
    void OnEnter(const FsmPtr& fsm) override;
    void OnLeave(const FsmPtr& fsm, bool isShutdown) override;

private:
    struct Check {
        enum class Stage { Hashing, Syncing };
        int serialId = 0;
        Stage stage = Stage::Hashing;
        PatchElement element;
        std::string transferMd5;  // the digest the transfer kept of the bytes it wrote, or empty
        std::unique_ptr<GameFramework::MD5FileHasher> hasher;
        // The final name, held from the rename until the record is journaled: no other download (one of
        // the resources module's) writes it meanwhile.
        std::unique_ptr<GameFramework::DownloadPathClaim> finalClaim;
        bool verified = false;
    };

    // The entries of first up to last that need a download, onto m_Selected.
    void SelectPackages(const GameFramework::PatchManifest& remote, std::size_t first, std::size_t last);
    // Selects within the frame's share; once all are, announces the sum and queues the first attempt (or
    // finishes when nothing is to be fetched). False once the selection is over.
    bool SelectStep();
    void RemoveLeftovers();
    void TryAgain(std::vector<PatchElement> list);
    // Queues the attempt's next downloads within the frame's share; false once all are queued.
    bool QueueStep();
    void OnDownloadStart(int serialId);
    void OnDownloadSuccess(int serialId, const std::string& md5);
    void OnDownloadFailure(int serialId, const std::string& error, const std::string& uri,
                           const std::string& path);
    // The verify pipeline (f_down_patch_res_verify.cpp). Each step of a check or of a record round
    // says whether it waits (for a sync between frames), is done (verified or not), or spent the frame's
    // share of real time.
    enum class Progress { Waits, Done, SpentShare };
    // Hashes the queued transfers within the frame's budget, syncs and journals the verified ones, then
    // counts and announces each; returns false once nothing is left to do.
    bool VerifyStep();
    // The frame's start as this step's budget sees it: several steps of one frame share its budget.
    double BudgetStart();
    // One check, at whatever stage it is: hashing, or its file's sync told.
    Progress StepCheck(Check& check, const GameFramework::PatchManifest* manifest, double start);
    // Digest of the bytes (read back only when the transfer kept none) against the manifest entry; a match
    // queues the sync of the file and waits for it.
    Progress HashCheck(Check& check, const GameFramework::PatchElementView& entry, double start);
    // The file's sync was told: a synced file is renamed over its final name (once no other download
    // writes that name: until then it waits); anything else goes.
    void PlaceSynced(Check& check, bool synced);
    // Moves the placed files through their folder's sync, their journal records and the journal's sync;
    // what a round ends with joins done.
    void StepRecordRound(std::vector<Check>& done);
    // The round's folder is synced: its records go to the journal, whose sync it then waits for; done
    // when they could not be written (the round then failed).
    Progress JournalRound();
    // The round's journal sync was told: its records count, or are forgotten again.
    Progress SettleJournal();
    void QueueRoundSync(const std::string& path);
    // Has the engine sync a verified transfer between frames; its outcome lands in m_SyncResults.
    void QueueSync(int serialId, std::string path);
    void Completed(Check& check);
    void CheckDownTask();
    // The attempts are over: a successful download renames the staged core manifest over its name once
    // its save is durable, then Finished moves on.
    void Finish(bool success);
    // The staged core manifest's save, begun as the state is entered, a piece at a time (SaveStep) while
    // the frame's share lasts: enciphered, written and synced beside its name.
    void BeginSave();
    bool SaveStep();
    // Renames the save once it is durable and moves on, as the download is over; false while it is under way.
    bool EndSave(PieceSave::Step step);
    // Logs a failed save of the staged core manifest; false.
    bool SaveFailed(const std::string& error);
    void Finished(bool success);
    void Unsubscribe();
    // Runs step once a frame, from now on, from this frame's end or from the next frame on, until it returns
    // false or the state is gone; running is cleared then.
    enum class StartAt { Now, FrameEnd, NextFrame };
    static Engine::Routine StepRoutine(std::weak_ptr<FsmBase> state, bool (F_DownPatchRes::*step)(),
                                       bool F_DownPatchRes::*running, StartAt start);
    // Starts StepRoutine for step unless running says one runs it already.
    void RunSteps(bool (F_DownPatchRes::*step)(), bool F_DownPatchRes::*running, StartAt start);

    // The selection under way: what it chose and the entries it looked at; whether a StepRoutine runs it.
    std::vector<PatchElement> m_Selected;
    std::size_t m_SelectedUpTo = 0;
    bool m_Selecting = false;
    std::map<int32_t, PatchElement> dicTaskPatch;
    // The attempt's packages not yet queued, from m_NextQueued on; the attempt is not over before they are.
    std::vector<PatchElement> m_Unqueued;
    std::size_t m_NextQueued = 0;
    bool m_Queueing = false;  // a StepRoutine runs QueueStep
    std::vector<PatchElement> dicFailTask;
    std::shared_ptr<DownPatchInfo> downPatchInfo;
    std::deque<Check> m_Checks;
    // Outcomes of the syncs between frames, by serial id, until their check takes them; a new entry of the
    // state ignores what the syncs of an earlier one tell.
    std::map<int, bool> m_SyncResults;
    int m_SyncGeneration = 0;
    // Verified files in place, waiting for the next round; the round whose folder or journal is syncing.
    struct RecordRound {
        // Declared, not implied: the implied one is not yet known inside this class (m_Round's optional).
        RecordRound() {}
        enum class Stage { Folder, Journal };
        std::vector<Check> checks;
        Stage stage = Stage::Folder;
        bool told = false, synced = false;
    };
    std::vector<Check> m_Placed;
    std::optional<RecordRound> m_Round;
    int m_RoundSerial = 0;
    bool m_Verifying = false;
    // The frame whose hashing budget is being spent, and what it has spent so far.
    std::int64_t m_BudgetFrame = -1;
    double m_BudgetUsed = 0;
    std::uint64_t m_Tokens[3] = {0, 0, 0};
    bool m_Subscribed = false;
    bool m_Finished = false;
    // The staged core manifest's save under way, and whether a StepRoutine runs SaveStep; once m_Finished,
    // the download's end waits for it.
    std::unique_ptr<PieceSave> m_Save;
    bool m_Saving = false;
    // Entries of the remote manifest whose stored file name is not a plain name: never fetched, and the
    // download counts as failed.
    int m_Refused = 0;
};

}  // namespace CommonGameModule::Patch
