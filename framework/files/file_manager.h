// The file service of manifests and caches: enciphered text files in the sandbox, read, written and deleted.
#pragma once
#include <string>
#include <string_view>

namespace GameFramework {

class FileManager {
public:
    static FileManager& Instance();

    // The deciphered text of the file at path; "" when no file is there. Throws DecryptError for a damaged
    // file and std::runtime_error for one that cannot be read.
    std::string ReadFilByEncrypt(const std::string& path);
    // Enciphers text and replaces the file at path atomically: a failed or interrupted save leaves the
    // previous file intact. Returns false when the save failed (logged, and a save-error notice at most
    // once in 3 seconds). flag has no effect.
    bool SaveFileByEncrypt(const std::string& path, const std::string& text, bool flag = false);
    // The deciphered text of bytes that came from elsewhere; throws DecryptError when they are damaged.
    std::string DecryptString(std::string_view data);
    // Deletes the file at path when there is one.
    void DelFile(const std::string& path);
    // For a save made a piece at a time elsewhere, as SaveFileByEncrypt makes its own: the folder the file
    // at path goes into, made when missing (false, logged, when it cannot be); and a failed save's log line
    // and notice.
    bool EnsureFolder(const std::string& path);
    void SaveFailed(const std::string& error);

private:
    FileManager() = default;
    friend struct FileManagerAccess;
    void ShowSaveErrorNotice();

    // Engine time (seconds, game clock) before which no further save-error notice is shown.
    double m_NoticeTime = 0;
};

}  // namespace GameFramework
