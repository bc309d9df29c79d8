// The progress record of one run's download: the download state, the manager and every progress message
// share the one record, which is updated in place.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/core/msg_args.h"

namespace CommonGameModule::Patch {

struct DownPatchInfo {
    // Packages selected for this run.
    std::int32_t TotalCount = 0;
    // Packages whose transfer has completed so far, verified or not.
    std::int32_t DownCount = 0;
    // Megabytes of 1048576 bytes.
    float TotalSize = 0;
    float DownSize = 0;

    // The record a progress message carries first (shared, as the patch sends it, or as a value); null
    // without one.
    static const DownPatchInfo* From(const GameFramework::MsgArgs& args) {
        if (const auto* shared = args.Get<std::shared_ptr<DownPatchInfo>>(0)) return shared->get();
        return args.Get<DownPatchInfo>(0);
    }
};

}  // namespace CommonGameModule::Patch
