// Which road a patch run takes: V1 covers what an earlier run staged and enters the game; V2 reads,
// downloads and stages first, then covers and enters.
#pragma once
#include <string>

namespace CommonGameModule::Patch {

enum class PatchProcess { V1 = 0, V2 = 1 };

inline std::string ToString(PatchProcess process) { return process == PatchProcess::V1 ? "V1" : "V2"; }

}  // namespace CommonGameModule::Patch
