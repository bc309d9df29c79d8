// The names of the download's two progress messages; both carry the run's DownPatchInfo.
#pragma once

namespace CommonGameModule::Patch {

struct PathEvent {
    // Once per run, when the totals are known.
    static constexpr const char* PatchEvent_SendDownSumCount = "PatchEvent_SendDownSumCount";
    // After every completed transfer, once the counters include it.
    static constexpr const char* PatchEvent_DownOverUpdate = "PatchEvent_DownOverUpdate";
};

}  // namespace CommonGameModule::Patch
