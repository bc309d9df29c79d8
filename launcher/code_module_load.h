// Loading the game's code from the patched package "Data/XRD": every metadata blob, then the game's code
// module once its signature checks out. The start chain calls it from its completion callback of the
// package load (loadDLLOver) and enters the main scene only when it succeeds.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/resources/resources_info.h"

namespace HotGameStart {

class CodeModuleLoad {
public:
    static constexpr const char* kPackagePath = "Data/XRD";
    // The label of the tagged-log line of a module load (followed by the module's name).
    static constexpr const char* kModuleLoadLabel = "HotUpdateModuleLoaded";

    // The key code modules must be signed with: the project settings' that the version module read; "" when
    // there are none (then no module is accepted).
    static std::string PublicKey();

    // The load steps of loadDLLOver before the hand-over to the main scene, in their fixed order: the log
    // line of the arrived package, each metadata blob of ATOSetting (a refused blob is logged and the next
    // one follows), then each code module, verified against publicKey before it is loaded. True only when
    // every module was loaded: false (with an error line) for a missing package record, a missing blob, a
    // missing or bad signature, or a module the loader refused. Nothing is loaded again by a later call
    // except what failed, so a retry can complete the load. refused, when given, says whether the package's
    // own code was refused (a missing or bad signature): then its bytes are of no use to any retry.
    static bool LoadDLLOver(const std::shared_ptr<GameFramework::ResourcesInfo>& info,
                            std::string_view publicKey, bool* refused = nullptr);
};

}  // namespace HotGameStart
