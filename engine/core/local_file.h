// Files of the sandbox: whole-file reads, crash-safe writes, and local reads of file:// and jar:file:// URLs.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Writes to a temporary file in the same folder, flushes and renames it over path; the old file stays
// intact when anything fails. On failure returns false and, when error is given, says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// Writes all of data to an open descriptor, resuming after short and interrupted writes; false when a write
// fails (errno then says why).
bool WriteAll(int fd, std::string_view data);

// Maps "file://x", "jar:file://<data>!/assets/y" and plain paths to a file path; nullopt for other schemes.
std::optional<std::filesystem::path> LocalPathOfUrl(std::string_view url);
std::optional<std::string> ReadLocalUrl(std::string_view url);

// Tests make writes fail: the hook sees each target path and returns true to fail that write.
void SetWriteFaultForTests(std::function<bool(const std::filesystem::path&)> fault);

}  // namespace Engine
