// The blob name lists.
#include "launcher/ato_setting.h"

namespace HotGameStart {

const std::vector<std::string>& ATOSetting::GFAOTMetaAssemblyABNames() {
    static const std::vector<std::string> names{"aaa1.bytes", "aaa2.bytes", "aaa3.bytes", "aaa4.bytes",
                                                "aaa5.bytes"};
    return names;
}

const std::vector<std::string>& ATOSetting::CustomAOTMetaAssemblyABNames() {
    static const std::vector<std::string> names{"ggg.bytes"};
    return names;
}

std::vector<std::string> ATOSetting::AOTMetaAssemblyABNames() {
    std::vector<std::string> names = GFAOTMetaAssemblyABNames();
    const auto& custom = CustomAOTMetaAssemblyABNames();
    names.insert(names.end(), custom.begin(), custom.end());
    return names;
}

const std::vector<std::string>& ATOSetting::HotUpdateAssemblyABNames() {
    static const std::vector<std::string> names{"acs.bytes"};
    return names;
}

std::string ATOSetting::WithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace HotGameStart
