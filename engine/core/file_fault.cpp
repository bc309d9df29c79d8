// The installed fault rule of the file operations, reset with every other static.
#include "engine/core/file_fault.h"

#include "engine/core/statics.h"

namespace Engine {
namespace {
FileFaultRule& Rule() {
    static FileFaultRule rule;
    return rule;
}
const bool kReset = Statics::OnReset([] { Rule() = nullptr; }, Statics::Layer::Engine);
}  // namespace

void SetFileFaultForTests(FileFaultRule rule) { Rule() = std::move(rule); }

int InjectedFileFault(FileOp op, const std::filesystem::path& path) {
    const auto& rule = Rule();
    return rule ? rule(op, path) : 0;
}

}  // namespace Engine
