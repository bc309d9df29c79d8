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

// A sync that fails stops the step that needed it: what it was to make durable may not be.
void SyncFolder(const std::string& folder) {
    std::string error;
    if (!Engine::SyncPath(folder, &error)) throw std::runtime_error("PatchSystem：" + error);
}

// A sync that only tidies: what it would make durable is redone by the next recovery if lost.
void SyncFolderQuietly(const std::string& folder) {
    std::string error;
    if (!Engine::SyncPath(folder, &error)) CLog::Warning("PatchSystem：" + error);
}

// Makes the staged files current and deletes the dropped packages; every step may be repeated. Throws when
// a staged file cannot be made current or the manifest folder cannot be synced: the commit record then
// stays, and the next start's recovery completes it before any package is deleted.
void Apply(const std::vector<std::string>& replace, const std::vector<std::string>& drop) {
    const std::string folder = PatchCoverCommit::Folder();
    const std::string& manifests = PatchDefine::PrePatchMainfestPath();
    for (const auto& name : replace) {
        std::error_code ec;
        if (!fs::exists(folder + name, ec)) continue;  // moved before the power cut
        std::string error;
        if (!Engine::RenameFile(folder + name, manifests + name, &error))
            throw std::runtime_error("PatchSystem：cannot make " + name + " current: " + error);
    }
    SyncFolder(manifests);
    for (const auto& name : drop)
        if (const auto path = PatchDefine::PackagePath(name)) {
            std::error_code ec;
            if (!fs::exists(*path, ec)) continue;
            std::string error;
            if (Engine::RemoveFile(*path, &error))
                CLog::Log(LogTAG::Patch, "PatchSystem：DelFile" + name);
            else
                CLog::Warning("PatchSystem：" + error);  // a file no record names: harmless where it lies
        }
    SyncFolderQuietly(PatchDefine::PrePatchAseetsPath());
    std::error_code ec;
    fs::remove_all(folder, ec);
    SyncFolderQuietly(manifests);
}
}  // namespace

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

// A staged file enciphered and written a piece at a time into its temporary name; its sync between frames is
// then queued with the others' and it is renamed once it is durable: the same bytes WriteFileAtomic would
// leave under the same name, in the same order of durability.
struct PatchCoverCommit::Staging {
    explicit Staging(std::string text) : cipher(GameFramework::FileCrypto::TextEncipherer(std::move(text))) {}
    GameFramework::XXTEAHelper::Encipherer cipher;
    Engine::PieceWriter writer;
    bool opened = false;
    std::size_t written = 0;
};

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
    m_File.reset();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    throw std::runtime_error("PatchSystem：cannot stage " + name + ": " + error);
}

bool PatchCoverCommit::StageNext() {
    if (m_Written > m_Staged) throw std::logic_error("PatchSystem：staged files are under way in pieces");
    Begin();
    if (m_Staged >= m_Replace.size()) return true;
    auto& [name, staged] = m_Replace[m_Staged];
    // Only the name counts once its file is staged: the text (a large cache's is megabytes) goes now.
    const std::string bytes = GameFramework::FileCrypto::EncryptOwnedText(std::move(staged));
    std::string error;
    if (!Engine::WriteFileAtomic(Folder() + name, bytes, &error)) Fail(name, error);
    ++m_Staged;
    m_Written = m_Staged;
    m_Syncs.push_back(std::make_shared<Synced>(Synced::Yes));
    return m_Staged >= m_Replace.size();
}

PatchCoverCommit::Piece PatchCoverCommit::StagePiece() {
    Begin();
    if (m_Written < m_Replace.size()) {
        WritePiece();
        return Piece::More;
    }
    // Every file is written and its sync queued; each is renamed, in order, once its sync said it is durable.
    if (m_Staged >= m_Replace.size()) return Piece::Staged;
    const std::string& name = m_Replace[m_Staged].first;
    const std::string target = Folder() + name;
    switch (*m_Syncs[m_Staged]) {
        case Synced::Waits: return Piece::Waits;
        case Synced::No: Fail(name, "cannot sync " + target + ".tmp");
        case Synced::Yes: break;
    }
    std::string error;
    if (!Engine::RenameFile(target + ".tmp", target, &error)) Fail(name, error);
    ++m_Staged;
    return m_Staged >= m_Replace.size() ? Piece::Staged : Piece::More;
}

void PatchCoverCommit::WritePiece() {
    auto& [name, staged] = m_Replace[m_Written];
    const std::string target = Folder() + name, temp = target + ".tmp";
    // The text is enciphered and written where it lies: its bytes are never held twice.
    if (!m_File) {
        m_File = std::make_unique<Staging>(std::exchange(staged, {}));
        return;
    }
    auto& file = *m_File;
    std::string error;
    if (!file.cipher.Step(kWordsAPiece)) return;
    if (!file.opened) {
        if (!file.writer.Open(target, temp, &error)) Fail(name, error);
        file.opened = true;
        return;
    }
    const std::string_view head = file.cipher.Head();
    if (!file.writer.Write(head.substr(file.written, kBytesAPiece), &error)) Fail(name, error);
    file.written = std::min(head.size(), file.written + kBytesAPiece);
    if (file.written < head.size()) return;
    if (!file.writer.Write(file.cipher.Tail(), &error)) Fail(name, error);
    if (!file.writer.Close(&error)) Fail(name, error);
    m_File.reset();
    // The answer goes to a shared slot, which a commit dropped meanwhile no longer reads.
    auto synced = std::make_shared<Synced>(Synced::Waits);
    Engine::Http::SyncBetweenFrames(temp, [weak = std::weak_ptr(synced)](bool done) {
        if (const auto answer = weak.lock()) *answer = done ? Synced::Yes : Synced::No;
    });
    m_Syncs.push_back(std::move(synced));
    ++m_Written;
}

void PatchCoverCommit::Finish() {
    WriteRecord();
    ApplyRecorded();
}

void PatchCoverCommit::WriteRecord() {
    if (Empty() || m_Recorded) return;
    while (!StageNext()) {
    }
    const std::string folder = Folder();
    std::error_code ec;
    std::string record;
    for (const auto& [name, text] : m_Replace) record += "R " + name + "\n";
    for (const auto& name : m_Delete) record += "D " + name + "\n";
    record += "END\n";
    try {
        // The staged files' names, and the folder's own in the manifest folder, before the record.
        SyncFolder(folder);
        SyncFolder(PatchDefine::PrePatchMainfestPath());
        std::string error;
        // The one write that decides: before it the old files stand, after it the new ones.
        if (!Engine::WriteFileAtomic(folder + kCommitFile, record, &error))
            throw std::runtime_error("PatchSystem：cannot commit the cover: " + error);
        SyncFolder(folder);
    } catch (...) {
        fs::remove_all(folder, ec);
        throw;
    }
    m_Recorded = true;
}

void PatchCoverCommit::ApplyRecorded() {
    if (!m_Recorded) return;
    m_Recorded = false;
    std::vector<std::string> names;
    for (const auto& [name, text] : m_Replace) names.push_back(name);
    Apply(names, m_Delete);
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
        SyncFolderQuietly(PatchDefine::PrePatchMainfestPath());
        return;
    }
    CLog::Warning("PatchSystem：an interrupted cover is completed");
    Apply(replace, drop);
}

}  // namespace CommonGameModule::Patch
