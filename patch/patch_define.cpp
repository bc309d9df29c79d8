// The patch folders, taken once from the framework's path service.
#include "patch/patch_define.h"

#include <stdexcept>

#include "engine/core/statics.h"
#include "framework/core/plain_name.h"
#include "framework/log/c_log.h"
#include "framework/settings/game_path.h"

namespace CommonGameModule::Patch {
namespace {
// The two folders are copied from the path service once, on the first path call, and then handed
// out by reference from here, so a later change in the service does not move them. The package
// path builder checks the stored name before it touches the folders.
struct Folders {
    bool latched = false;
    std::string manifests, packages;
};
Folders g_folders;
// A reset empties the copy and the latch together, so the next path call reads the service again.
const bool kReset = Engine::Statics::OnReset([] { g_folders = Folders{}; }, Engine::Statics::Layer::Patch);
}  // namespace

void PatchDefine::Latch() {
    if (g_folders.latched) return;
    auto& paths = GameFramework::GamePath::Instance();
    // Both folders are tested before either is copied: a throw leaves nothing latched, and a later
    // call tries again.
    if (paths.PatchMainfestPath().empty() || paths.PatchAseetsPath().empty())
        throw std::runtime_error("PatchSystem：the per-game patch folders are not computed yet");
    g_folders.manifests = paths.PatchMainfestPath();
    g_folders.packages = paths.PatchAseetsPath();
    g_folders.latched = true;
}

const std::string& PatchDefine::PrePatchMainfestPath() {
    Latch();
    return g_folders.manifests;
}

const std::string& PatchDefine::PrePatchAseetsPath() {
    Latch();
    return g_folders.packages;
}

bool PatchDefine::IsPackageName(std::string_view obfuscatorName) {
    if (GameFramework::IsPlainName(obfuscatorName)) return true;
    GameFramework::CLog::Error("PatchSystem：the stored file name [" + std::string(obfuscatorName) +
                               "] is not a plain file name; it is not used as a path");
    return false;
}

std::optional<std::string> PatchDefine::PackagePath(std::string_view obfuscatorName) {
    // The name is judged first, so a refused one gives nullopt even while the folders are not
    // computed and Latch would throw.
    if (!IsPackageName(obfuscatorName)) return std::nullopt;
    return PrePatchAseetsPath() + std::string(obfuscatorName);
}

}  // namespace CommonGameModule::Patch
