// The arguments of the patch manager's events. The manager raises only the completion (CoverPatchOver) and
// the start arguments; the doing, failure and success arguments are public surface that nothing creates.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/core/game_framework_event_args.h"
#include "patch/down_patch_info.h"
#include "patch/patch_down_status.h"

namespace CommonGameModule::Patch {

// Carries the patch events' data to their listeners as shared objects. Each type is built through
// its static Create, which allocates the object, fills in its fields if it has some and returns it
// ready to raise. Clear resets only the failure message; the other types keep their values through
// it.
class CoverPatchOverEventArgs : public GameFramework::GameFrameworkEventArgs {
public:
    // Spelled like the manager's event member, not like this class.
    static constexpr const char* kEventName = "PatchUpdateOverEventHandler";
    // 1: success, 0: failure.
    int Code = 0;

    static std::shared_ptr<CoverPatchOverEventArgs> Create(int Result) {
        auto e = std::make_shared<CoverPatchOverEventArgs>();
        e->Code = Result;
        return e;
    }
    // Code survives a Clear, so a cleared object still reads as its old result.
    void Clear() override {}
};

class PatchUpdateStartEventArgs : public GameFramework::GameFrameworkEventArgs {
public:
    static constexpr const char* kEventName = "PatchUpdateStartEventHandler";
    static std::shared_ptr<PatchUpdateStartEventArgs> Create() {
        return std::make_shared<PatchUpdateStartEventArgs>();
    }
    void Clear() override {}
};

class PatchUpdateDoingEventArgs : public GameFramework::GameFrameworkEventArgs {
public:
    PatchDownStatus patchDownStatus = PatchDownStatus::Start;
    // Shared, not a snapshot: a listener that keeps it sees later changes to the same record. Null
    // until Create sets it.
    std::shared_ptr<DownPatchInfo> downPatchInfo;

    static std::shared_ptr<PatchUpdateDoingEventArgs> Create(PatchDownStatus patchDownStatus,
                                                             std::shared_ptr<DownPatchInfo> downPatchInfo) {
        auto e = std::make_shared<PatchUpdateDoingEventArgs>();
        e->patchDownStatus = patchDownStatus;
        e->downPatchInfo = std::move(downPatchInfo);
        return e;
    }
    // Leaves downPatchInfo set, so the progress record lives at least as long as these arguments.
    void Clear() override {}
};

class PatchUpdateFailureEventArgs : public GameFramework::GameFrameworkEventArgs {
public:
    // Null after construction and after Clear.
    std::optional<std::string> ErrorMessage;

    static std::shared_ptr<PatchUpdateFailureEventArgs> Create(std::optional<std::string> errorMessage) {
        auto e = std::make_shared<PatchUpdateFailureEventArgs>();
        // An absent message stays absent and is distinct from an empty one.
        e->ErrorMessage = std::move(errorMessage);
        return e;
    }
    void Clear() override { ErrorMessage.reset(); }
};

class PatchUpdateSuccessEventArgs : public GameFramework::GameFrameworkEventArgs {
public:
    static std::shared_ptr<PatchUpdateSuccessEventArgs> Create() {
        return std::make_shared<PatchUpdateSuccessEventArgs>();
    }
    void Clear() override {}
};

}  // namespace CommonGameModule::Patch
