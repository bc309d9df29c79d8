// The progress record of one run's download: the download state, the manager and every progress message
// share the one record, which is updated in place.
#pragma once
#include <cstdint>

namespace CommonGameModule::Patch {

struct DownPatchInfo {
    // Packages selected for this run.
    std::int32_t TotalCount = 0;
    // Packages whose transfer has completed so far, verified or not.
    std::int32_t DownCount = 0;
    // Megabytes of 1048576 bytes.
    float TotalSize = 0;
    float DownSize = 0;
};

}  // namespace CommonGameModule::Patch
