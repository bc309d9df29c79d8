// Files of the sandbox: whole-file reads, crash-safe writes, and local reads of file:// and jar:file:// URLs.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Writes to a temporary file in the same folder, syncs it and renames it over path; the old file stays
// intact when anything fails. On failure returns false and, when error is given, says why. The rename is
// durable once the folder is synced (SyncPath), which a caller that orders its writes does itself.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// The sandbox's file operations, each obeying the test seam of file_fault.h; on failure each returns false
// and, when error is given, says why (the path and the system's error).
// Renames from over to.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string* error = nullptr);
// Removes the file at path; true once it is gone, also when there was none.
bool RemoveFile(const std::filesystem::path& path, std::string* error = nullptr);
// Makes a file's bytes, or a folder's entries, durable (fsync), in place. Every sync of the sandbox is this
// one or a sync between frames (engine/net/file_sync.h), which obeys the same seam; a failed open counts
// as a failed sync.
bool SyncPath(const std::filesystem::path& path, std::string* error = nullptr);
// Appends data to the file at path (created when missing), in one write; nothing is synced.
bool AppendFile(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// A file written a piece at a time (megabytes over several frames). Each operation asks the test seam
// about target, the path whose content changes (the final path of a temporary file), and Open the write
// fault hook too, as WriteFileAtomic's do. Nothing is synced here; the descriptor closes with the writer.
class PieceWriter {
public:
    PieceWriter() = default;
    ~PieceWriter();
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Creates or truncates file; false (and why) when it cannot. A pipe at its name fails it at once.
    bool Open(const std::filesystem::path& target, const std::filesystem::path& file,
              std::string* error = nullptr);
    // Appends data; false (and why) when the write fails.
    bool Write(std::string_view data, std::string* error = nullptr);
    // Closes the file; false (and why) when the close reports a lost write.
    bool Close(std::string* error = nullptr);

private:
    std::filesystem::path m_Target, m_File;
    int m_Fd = -1;
};

// Writes all of data to an open descriptor, resuming after short and interrupted writes; false when a write
// fails (errno then says why).
bool WriteAll(int fd, std::string_view data);

// Maps "file://x", "jar:file://<data>!/assets/y" and plain paths to a file path; nullopt for other schemes.
std::optional<std::filesystem::path> LocalPathOfUrl(std::string_view url);
std::optional<std::string> ReadLocalUrl(std::string_view url);

// Tests make writes fail: the hook sees each target path and returns true to fail that write.
void SetWriteFaultForTests(std::function<bool(const std::filesystem::path&)> fault);

}  // namespace Engine
