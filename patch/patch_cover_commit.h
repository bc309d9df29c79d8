// The cover step's all-or-nothing write: the new sandbox manifests and main cache are staged whole and
// synced, then one commit record makes them current, so a power cut leaves either the old files or the
// new ones; package files that pruning drops are deleted only after the commit.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "patch/piece_save.h"

namespace CommonGameModule::Patch {

class PatchCoverCommit {
public:
    PatchCoverCommit();
    ~PatchCoverCommit();
    PatchCoverCommit(const PatchCoverCommit&) = delete;
    PatchCoverCommit& operator=(const PatchCoverCommit&) = delete;

    // M + "Cover/": the staged files and the commit record.
    static std::string Folder();

    // A manifest-folder file (a plain name such as "Mainfest.fest") to be replaced by text, enciphered.
    void Replace(const std::string& fileName, std::string text);
    // A package file (a plain stored name) to be deleted once the new files are current.
    void Delete(const std::string& obfuscatorName);
    bool Empty() const { return m_Replace.empty() && m_Delete.empty(); }
    bool NamesFile(const std::string& fileName) const {
        for (const auto& [name, text] : m_Replace)
            if (name == fileName) return true;
        return false;
    }

    // Stages, commits and applies, syncing in place. Throws std::runtime_error when staging or the commit
    // record fails: then nothing current has changed and the staged files are gone.
    void Commit();
    // The staging at once: one file a call (the first call clears the folder); true once all are staged.
    // Throws as Commit does; nothing staged counts before the record, whenever the calls stop.
    bool StageNext();
    // The same spread over frames, for files of megabytes, and then the commit record and making it current:
    // each call does one piece, and every sync is queued between frames (Http::SyncBetweenFrames), those
    // that do not depend on each other together, so no frame enciphers, writes or syncs a whole file. Waits
    // while a sync is under way; Done once the step is over. Each throws as Commit does, a failed sync too.
    enum class Piece { More, Waits, Done };
    // A piece of a file's enciphering or of its write (each file's sync queued as it is written); once all
    // are written, one file's rename after its sync said it is durable.
    Piece StagePiece();
    // The commit record, once every file is staged: it is written beside its name while the staged names
    // are synced, renamed over it once they and its bytes are durable, and counts once its folder is
    // synced. After it the new set counts, whatever stops the run.
    Piece RecordPiece();
    // Makes the recorded set current: the renames, the manifest folder's sync, then the deletions (a slice
    // a piece) and the tidying. What a stop leaves, ApplyRecorded or Recover completes.
    Piece ApplyPiece();
    // A piece's bounds: package files deleted.
    static constexpr std::size_t kDeletesAPiece = 256;
    // Finish at once: the commit record (after it the new set counts), then making it current. What a stop
    // between them leaves, Recover completes.
    void Finish();
    void WriteRecord();
    // Whether the commit record stands under its name (it counts once its folder's sync said so, or once
    // WriteRecord completes it).
    bool Recorded() const { return m_Recorded || m_Recording == Recording::Folder; }
    void ApplyRecorded();

    // Completes a commit a power cut interrupted, or drops what was staged without a commit record.
    // Runs before every local read and every cover.
    static void Recover();

private:
    void Begin();
    [[noreturn]] void Fail(const std::string& name, const std::string& error);
    [[noreturn]] void FailRecord(const std::string& error);
    // The syncs the record's present step waits for.
    void QueueRecordSyncs();
    // The plain names of the files replaced, in their order.
    std::vector<std::string> ReplacedNames() const;

    // The files StagePiece saves, one for each replaced file once its turn came.
    std::vector<std::unique_ptr<PieceSave>> m_Saves;
    std::size_t m_Written = 0;
    std::vector<std::pair<std::string, std::string>> m_Replace;
    std::vector<std::string> m_Delete;
    size_t m_Staged = 0;
    bool m_Begun = false, m_Recorded = false;
    // The syncs a piece waits for; in place for the calls that do all at once.
    struct Syncs;
    std::unique_ptr<Syncs> m_Syncs;
    enum class Recording { Write, Syncs, Folder } m_Recording = Recording::Write;
    struct Applying;
    std::unique_ptr<Applying> m_Applying;
};

}  // namespace CommonGameModule::Patch
