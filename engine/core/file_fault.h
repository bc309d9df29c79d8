// Test seam of the sandbox's file operations: a test makes a chosen operation on a chosen path fail, as a
// full disk, a failing medium or a vanished folder would. Only tests install a rule; without one, each
// operation pays one test of an empty function.
#pragma once
#include <filesystem>
#include <functional>

namespace Engine {

enum class FileOp { Open, Write, Sync, Rename, Unlink };

// Returns the errno value the operation fails with, or 0 to let it run. The path is the one whose content
// changes: the target of a write or a rename (not its temporary file), the file or folder synced.
using FileFaultRule = std::function<int(FileOp op, const std::filesystem::path& path)>;
void SetFileFaultForTests(FileFaultRule rule);

// Asked by the file layer before each operation (local_file.h, the syncs between frames): the errno value
// to fail with, or 0.
int InjectedFileFault(FileOp op, const std::filesystem::path& path);

}  // namespace Engine
