// The cover step's all-or-nothing write: the new sandbox manifests and main cache are staged whole and
// synced, then one commit record makes them current, so a power cut leaves either the old files or the
// new ones; package files that pruning drops are deleted only after the commit.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

    // Stages, commits and applies. Throws std::runtime_error when staging or the commit record fails:
    // then nothing current has changed and the staged files are gone.
    void Commit();
    // The same spread over calls: StageNext stages one file a call (the first call clears the folder) and
    // returns true once all are staged; Finish then writes the commit record and applies it. Either throws
    // as Commit does; nothing staged counts before the record, whenever the calls stop.
    bool StageNext();
    // Staging spread over frames, for files of megabytes: each call does one piece (a slice of a file's
    // enciphering or of its write; once all are written, one file's rename after its sync between frames,
    // Http::SyncBetweenFrames, all queued together, said it is durable), so no frame enciphers, writes or
    // syncs a whole file. Waits while a sync is under way; throws as StageNext does, a failed sync too.
    enum class Piece { More, Waits, Staged };
    Piece StagePiece();
    // A piece's bounds: words enciphered (one word of one round each) and bytes written.
    static constexpr std::size_t kWordsAPiece = std::size_t{1} << 18;
    static constexpr std::size_t kBytesAPiece = std::size_t{1} << 20;
    void Finish();
    // Finish in two calls: the commit record (after it the new set counts), then making it current. What
    // a stop between them leaves, Recover completes.
    void WriteRecord();
    void ApplyRecorded();

    // Completes a commit a power cut interrupted, or drops what was staged without a commit record.
    // Runs before every local read and every cover.
    static void Recover();

private:
    void Begin();
    void WritePiece();
    [[noreturn]] void Fail(const std::string& name, const std::string& error);

    // The file StagePiece writes, and the answers of the syncs of those written.
    struct Staging;
    std::unique_ptr<Staging> m_File;
    enum class Synced { Waits, Yes, No };
    std::vector<std::shared_ptr<Synced>> m_Syncs;
    std::size_t m_Written = 0;
    std::vector<std::pair<std::string, std::string>> m_Replace;
    std::vector<std::string> m_Delete;
    size_t m_Staged = 0;
    bool m_Begun = false, m_Recorded = false;
};

}  // namespace CommonGameModule::Patch
