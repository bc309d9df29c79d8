// Staging, committing and recovering the cover step's files.
#include "patch/patch_cover_commit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/local_file.h"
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

bool PatchCoverCommit::StageNext() {
    const std::string folder = Folder();
    std::error_code ec;
    if (!m_Begun) {
        m_Begun = true;
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
    }
    if (m_Staged >= m_Replace.size()) return true;
    auto& [name, staged] = m_Replace[m_Staged];
    // Only the name counts once its file is staged: the text (a large cache's is megabytes) goes now.
    const std::string bytes = GameFramework::FileCrypto::EncryptOwnedText(std::move(staged));
    std::string error;
    if (!Engine::WriteFileAtomic(folder + name, bytes, &error)) {
        fs::remove_all(folder, ec);
        throw std::runtime_error("PatchSystem：cannot stage " + name + ": " + error);
    }
    ++m_Staged;
    return m_Staged >= m_Replace.size();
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
