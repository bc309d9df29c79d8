// Enciphered text files: the folder rule of saves, atomic replacement and the rate-limited save notice.
#include "framework/files/file_manager.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/files/file_crypto.h"
#include "framework/files/i_text_table.h"
#include "framework/files/i_toast_presenter.h"
#include "framework/log/c_log.h"

namespace GameFramework {

// Keeps text files enciphered on disk and reads, replaces and deletes them. A save enciphers the
// text, makes sure of the folder, then replaces the file atomically; if either of the last two
// steps fails, SaveFailed logs the write error and ShowSaveErrorNotice may show a toast. The
// shared instance holds m_NoticeTime, which limits those toasts, and a reset of the process
// statics starts it afresh.
struct FileManagerAccess {
    static FileManager& Make() {
        static FileManager instance;
        return instance;
    }
    // Assigning over the object instead of replacing it keeps references obtained from Instance
    // valid across a reset.
    static void Reset() { Make() = FileManager(); }
};

namespace {
const bool kReset = Engine::Statics::OnReset(&FileManagerAccess::Reset, Engine::Statics::Layer::Framework);
}  // namespace

FileManager& FileManager::Instance() { return FileManagerAccess::Make(); }

std::string FileManager::ReadFilByEncrypt(const std::string& path) {
    std::error_code ec;
    // A missing file, or a path that names a folder, reads as empty text, whereas an existing file
    // that cannot be read throws.
    if (!std::filesystem::is_regular_file(path, ec)) return "";
    auto bytes = Engine::ReadFile(path);
    if (!bytes) throw std::runtime_error("cannot read enciphered file: " + path);
    return FileCrypto::DecryptText(*bytes);
}

std::string FileManager::DecryptString(std::string_view data) { return FileCrypto::DecryptText(data); }

void FileManager::DelFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::string error;
    if (!Engine::RemoveFile(path, &error)) CLog::Error("FileManager: " + error);
}

// The folder is path up to its last "/" (or, failing that, its last "\"). A bare file name lies in the
// working folder: there is nothing to create, and above all no file of that name to delete.
bool FileManager::EnsureFolder(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    // A cut at 0 is a file directly under the root, such as "/a.txt", for which substr would give
    // an empty folder name.
    if (cut == std::string::npos || cut == 0) return true;
    const std::filesystem::path folder = path.substr(0, cut);
    std::error_code ec;
    // A regular file standing where the folder belongs is deleted, since no directory can be
    // created under a name it occupies.
    if (std::filesystem::is_regular_file(folder, ec)) std::filesystem::remove(folder, ec);
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        CLog::Error("FileManager: cannot create folder " + folder.string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool FileManager::SaveFileByEncrypt(const std::string& path, const std::string& text, bool /*flag*/) {
    const std::string bytes = FileCrypto::EncryptText(text);
    std::string error;
    // When EnsureFolder fails, error is still empty; the reason is already logged there, so
    // SaveFailed adds no second line but still shows the notice.
    if (EnsureFolder(path) && Engine::WriteFileAtomic(path, bytes, &error)) return true;
    SaveFailed(error);
    return false;
}

void FileManager::SaveFailed(const std::string& error) {
    if (!error.empty()) CLog::Error("FileManager: save failed, the previous file is kept: " + error);
    ShowSaveErrorNotice();
}

void FileManager::ShowSaveErrorNotice() {
    const double now = Engine::Time::time();
    // m_NoticeTime is the time that must be passed before the next notice. One shown at 10 sets it
    // to 13, so failures at 12 or exactly 13 stay silent and one at 13.1 shows again.
    if (now <= m_NoticeTime) return;
    m_NoticeTime = now + 3;
    Engine::Upcall<IToastPresenter>::Get().Show(Engine::Upcall<ITextTable>::Get().Text("GF.SaveDataError"));
}

}  // namespace GameFramework
