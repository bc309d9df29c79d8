// Staging, committing and recovering the cover step's files.
#include "patch/patch_cover_commit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/core/local_file.h"
#include "engine/net/http_client.h"
#include "framework/core/plain_name.h"
#include "framework/files/file_crypto.h"
#include "framework/log/c_log.h"
#include "patch/patch_define.h"

namespace CommonGameModule::Patch {

namespace fs = std::filesystem;
using GameFramework::CLog;
using GameFramework::LogTAG;

namespace {
constexpr const char* kCommitFile = "Commit.txt";

// A sync that only tidies: what it would make durable is redone by the next recovery if lost. Nothing
// waits for it between frames.
void SyncQuietly(const std::string& folder, bool inPlace) {
    std::string error;
    if (inPlace) {
        if (!Engine::SyncPath(folder, &error)) CLog::Warning("PatchSystem：" + error);
        return;
    }
    Engine::Http::SyncBetweenFrames(folder, [folder](bool synced) {
        if (!synced) CLog::Warning("PatchSystem：cannot sync " + folder);
    });
}
}  // namespace

// The syncs a piece waits for, all queued together between frames (one wait for all), or done in place
// where the caller does everything at once (recovery at start, a commit made current at shutdown).
struct PatchCoverCommit::Syncs {
    explicit Syncs(bool now) : inPlace(now) {}
    void Add(const std::string& path) {
        if (inPlace) {
            std::string error;
            if (!Engine::SyncPath(path, &error) && failure.empty()) failure = error;
            return;
        }
        // The answer goes to a shared slot, which a commit dropped meanwhile no longer reads.
        auto answer = std::make_shared<int>(kWaits);
        Engine::Http::SyncBetweenFrames(path, [weak = std::weak_ptr(answer)](bool synced) {
            if (const auto slot = weak.lock()) *slot = synced ? kSynced : kFailed;
        });
        queued.emplace_back(path, std::move(answer));
    }
    // Whether one has not answered yet.
    bool Wait() const {
        return std::ranges::any_of(queued, [](const auto& sync) { return *sync.second == kWaits; });
    }
    // The first failure of what was added since the last call ("" when every sync held), then forgets them.
    std::string Failure() {
        for (const auto& [path, answer] : queued)
            if (*answer == kFailed && failure.empty()) failure = "cannot sync " + path;
        queued.clear();
        return std::exchange(failure, {});
    }
    static constexpr int kWaits = 0, kSynced = 1, kFailed = 2;
    bool inPlace;
    std::vector<std::pair<std::string, std::shared_ptr<int>>> queued;
    std::string failure;
};

// Makes the staged files current and deletes the dropped packages, a step a call; every step may be
// repeated. Throws when a staged file cannot be made current or the manifest folder cannot be synced: the
// commit record then stays, and the next start's recovery completes it before any package is deleted.
struct PatchCoverCommit::Applying {
    Applying(std::vector<std::string> names, std::vector<std::string> dropped, bool inPlace)
        : replace(std::move(names)), drop(std::move(dropped)), syncs(inPlace) {}
    Piece Next();
    // Everything at once, syncing in place.
    static void All(std::vector<std::string> replace, std::vector<std::string> drop) {
        Applying applying(std::move(replace), std::move(drop), true);
        while (applying.Next() != Piece::Done) {
        }
    }

    enum class Step { Rename, Current, Delete, Deleted, Over } step = Step::Rename;
    std::vector<std::string> replace, drop;
    std::size_t next = 0;
    bool deleted = false;
    Syncs syncs;
};

PatchCoverCommit::Piece PatchCoverCommit::Applying::Next() {
    const std::string folder = PatchCoverCommit::Folder();
    const std::string& manifests = PatchDefine::PrePatchMainfestPath();
    switch (step) {
        case Step::Rename:
            for (const auto& name : replace) {
                std::error_code ec;
                if (!fs::exists(folder + name, ec)) continue;  // moved before the power cut
                std::string error;
                if (!Engine::RenameFile(folder + name, manifests + name, &error))
                    throw std::runtime_error("PatchSystem：cannot make " + name + " current: " + error);
            }
            syncs.Add(manifests);
            step = Step::Current;
            return Piece::Waits;
        case Step::Current:
            if (syncs.Wait()) return Piece::Waits;
            if (const std::string failure = syncs.Failure(); !failure.empty())
                throw std::runtime_error("PatchSystem：" + failure);
            step = Step::Delete;
            return Piece::More;
        case Step::Delete:
            for (const std::size_t last = std::min(drop.size(), next + kDeletesAPiece); next < last; ++next)
                if (const auto path = PatchDefine::PackagePath(drop[next])) {
                    std::error_code ec;
                    if (!fs::exists(*path, ec)) continue;
                    std::string error;
                    if (Engine::RemoveFile(*path, &error)) {
                        deleted = true;
                        CLog::Log(LogTAG::Patch, "PatchSystem：DelFile" + drop[next]);
                    } else {
                        // A file no record names: harmless where it lies.
                        CLog::Warning("PatchSystem：" + error);
                    }
                }
            if (next < drop.size()) return Piece::More;
            // The deletions durable before the record that would redo them goes.
            if (deleted) syncs.Add(PatchDefine::PrePatchAseetsPath());
            step = Step::Deleted;
            return Piece::Waits;
        case Step::Deleted: {
            if (syncs.Wait()) return Piece::Waits;
            if (const std::string failure = syncs.Failure(); !failure.empty())
                CLog::Warning("PatchSystem：" + failure);
            std::error_code ec;
            fs::remove_all(folder, ec);
            SyncQuietly(manifests, syncs.inPlace);
            step = Step::Over;
            return Piece::Done;
        }
        case Step::Over: break;
    }
    return Piece::Done;
}

std::string PatchCoverCommit::Folder() { return PatchDefine::PrePatchMainfestPath() + "Cover/"; }

void PatchCoverCommit::Replace(const std::string& fileName, std::string text) {
    // A staged file would no longer match its text.
    if (m_Begun)
        throw std::logic_error("PatchSystem：the cover is being staged; " + fileName + " comes too late");
    for (auto& [name, staged] : m_Replace)
        if (name == fileName) {
            staged = std::move(text);
            return;
        }
    m_Replace.emplace_back(fileName, std::move(text));
}

void PatchCoverCommit::Delete(const std::string& obfuscatorName) { m_Delete.push_back(obfuscatorName); }

void PatchCoverCommit::Commit() {
    if (Empty()) return;
    Finish();  // the record stages whatever is not staged yet
}

PatchCoverCommit::PatchCoverCommit() = default;
PatchCoverCommit::~PatchCoverCommit() = default;

void PatchCoverCommit::Begin() {
    if (m_Begun) return;
    m_Begun = true;
    const std::string folder = Folder();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
}

void PatchCoverCommit::Fail(const std::string& name, const std::string& error) {
    // Said before the saves go: error may be one's own.
    std::runtime_error failure("PatchSystem：cannot stage " + name + ": " + error);
    m_Saves.clear();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    throw failure;
}

void PatchCoverCommit::FailRecord(const std::string& error) {
    std::runtime_error failure("PatchSystem：" + error);
    m_Syncs.reset();
    m_Recording = Recording::Write;
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    throw failure;
}

void PatchCoverCommit::QueueRecordSyncs() {
    const std::string folder = Folder();
    m_Syncs->Add(folder);
    if (m_Recording == Recording::Folder) return;
    m_Syncs->Add(PatchDefine::PrePatchMainfestPath());
    m_Syncs->Add(folder + kCommitFile + ".tmp");
}

bool PatchCoverCommit::StageNext() {
    if (m_Saves.size() > m_Staged)
        throw std::logic_error("PatchSystem：staged files are under way in pieces");
    Begin();
    if (m_Staged >= m_Replace.size()) return true;
    auto& [name, staged] = m_Replace[m_Staged];
    // Only the name counts once its file is staged: the text (a large cache's is megabytes) goes now.
    const std::string bytes = GameFramework::FileCrypto::EncryptOwnedText(std::move(staged));
    std::string error;
    if (!Engine::WriteFileAtomic(Folder() + name, bytes, &error)) Fail(name, error);
    ++m_Staged;
    m_Written = m_Staged;
    m_Saves.push_back(nullptr);
    return m_Staged >= m_Replace.size();
}

PatchCoverCommit::Piece PatchCoverCommit::StagePiece() {
    Begin();
    if (m_Written < m_Replace.size()) {
        auto& [name, staged] = m_Replace[m_Written];
        if (m_Saves.size() == m_Written) {
            m_Saves.push_back(std::make_unique<PieceSave>(Folder() + name, std::exchange(staged, {})));
            return Piece::More;
        }
        auto& save = *m_Saves[m_Written];
        if (save.Next() == PieceSave::Step::Failed) Fail(name, save.Error());
        // Written, its sync queued: the next file's pieces go on while it syncs.
        if (save.Written()) ++m_Written;
        return Piece::More;
    }
    // Every file is written and its sync queued; each is renamed, in order, once its sync said it is durable.
    if (m_Staged >= m_Replace.size()) return Piece::Done;
    auto& save = *m_Saves[m_Staged];
    switch (save.Next()) {
        case PieceSave::Step::Waits: return Piece::Waits;
        case PieceSave::Step::Synced:
            if (save.Rename() == PieceSave::Step::Saved) break;
            [[fallthrough]];
        case PieceSave::Step::Failed: Fail(m_Replace[m_Staged].first, save.Error());
        case PieceSave::Step::More:
        case PieceSave::Step::Saved: return Piece::More;
    }
    m_Saves[m_Staged++].reset();
    return m_Staged >= m_Replace.size() ? Piece::Done : Piece::More;
}

PatchCoverCommit::Piece PatchCoverCommit::RecordPiece() {
    if (Empty() || m_Recorded) return Piece::Done;
    if (m_Staged < m_Replace.size() || !m_Begun) {
        // Whatever is not staged yet is staged at once.
        while (!StageNext()) {
        }
    }
    if (!m_Syncs) m_Syncs = std::make_unique<Syncs>(false);
    const std::string folder = Folder(), record = folder + kCommitFile;
    switch (m_Recording) {
        case Recording::Write: {
            std::string text;
            for (const auto& [name, staged] : m_Replace) text += "R " + name + "\n";
            for (const auto& name : m_Delete) text += "D " + name + "\n";
            text += "END\n";
            // The record's bytes are synced beside its name together with the staged files' names and the
            // folder's own in the manifest folder: all of them durable before the one rename that decides.
            std::string error;
            Engine::PieceWriter writer;
            if (!writer.Open(record, record + ".tmp", &error) || !writer.Write(text, &error) ||
                !writer.Close(&error))
                FailRecord("cannot commit the cover: " + error);
            m_Recording = Recording::Syncs;
            QueueRecordSyncs();
            return Piece::Waits;
        }
        case Recording::Syncs: {
            if (m_Syncs->Wait()) return Piece::Waits;
            if (const std::string failure = m_Syncs->Failure(); !failure.empty()) FailRecord(failure);
            // The one rename that decides: before it the old files stand, after it the new ones.
            std::string error;
            if (!Engine::RenameFile(record + ".tmp", record, &error))
                FailRecord("cannot commit the cover: " + error);
            m_Recording = Recording::Folder;
            QueueRecordSyncs();
            return Piece::Waits;
        }
        case Recording::Folder:
            if (m_Syncs->Wait()) return Piece::Waits;
            if (const std::string failure = m_Syncs->Failure(); !failure.empty()) FailRecord(failure);
            break;
    }
    m_Syncs.reset();
    m_Recording = Recording::Write;
    m_Recorded = true;
    return Piece::Done;
}

PatchCoverCommit::Piece PatchCoverCommit::ApplyPiece() {
    if (!m_Recorded) return Piece::Done;
    if (!m_Applying) m_Applying = std::make_unique<Applying>(ReplacedNames(), m_Delete, false);
    const Piece piece = m_Applying->Next();
    if (piece == Piece::Done) {
        m_Recorded = false;
        m_Applying.reset();
    }
    return piece;
}

void PatchCoverCommit::Finish() {
    WriteRecord();
    ApplyRecorded();
}

void PatchCoverCommit::WriteRecord() {
    if (Empty() || m_Recorded) return;
    // Syncs queued between frames and not yet answered are done again, in place.
    m_Syncs = std::make_unique<Syncs>(true);
    if (m_Recording != Recording::Write) QueueRecordSyncs();
    while (RecordPiece() != Piece::Done) {
    }
}

void PatchCoverCommit::ApplyRecorded() {
    if (!m_Recorded) return;
    m_Recorded = false;
    m_Applying.reset();
    Applying::All(ReplacedNames(), m_Delete);
}

std::vector<std::string> PatchCoverCommit::ReplacedNames() const {
    std::vector<std::string> names;
    names.reserve(m_Replace.size());
    for (const auto& [name, text] : m_Replace) names.push_back(name);
    return names;
}

void PatchCoverCommit::Recover() {
    const std::string folder = Folder();
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    std::ifstream in(folder + kCommitFile, std::ios::binary);
    std::vector<std::string> replace, drop;
    bool complete = false;
    std::string line;
    while (in && std::getline(in, line)) {
        if (line == "END") {
            complete = true;
            break;
        }
        if (line.size() < 3 || line[1] != ' ') break;
        const std::string name = line.substr(2);
        if (!GameFramework::IsPlainName(name)) break;
        (line[0] == 'R' ? replace : drop).push_back(name);
    }
    if (!complete) {
        CLog::Warning("PatchSystem：an unfinished cover is dropped; the previous manifests stay");
        fs::remove_all(folder, ec);
        SyncQuietly(PatchDefine::PrePatchMainfestPath(), true);
        return;
    }
    CLog::Warning("PatchSystem：an interrupted cover is completed");
    Applying::All(std::move(replace), std::move(drop));
}

}  // namespace CommonGameModule::Patch
