// Names of the log's category flags.
#include "framework/log/log_tag.h"

#include <array>

namespace GameFramework {

std::string ToString(LogTAG tag) {
    static constexpr std::array<const char*, 25> kNames = {
        "AssetBundles", "Audio",    "Config",    "GameModel", "Download",
        "Effect",       "Fsm",      "Lang",      "NetWork",   "Time",
        "UI",           "Report",   "IAP",       "Login",     "Patch",
        "SDK",          "Ads",      "GFDefault", "GameTAG1",  "GameTAG2",
        "GameTAG3",     "GameTAG4", "GameTAG5",  "GameTAG6",  "AssetBundlesDetailed"};
    const auto bits = static_cast<std::uint32_t>(tag);
    if (bits == 0) return "0";
    // Bits outside the declared members make the whole value print as a number, like any flag set.
    if (bits >> kNames.size()) return std::to_string(static_cast<std::int32_t>(tag));
    std::string out;
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (!(bits & (1u << i))) continue;
        if (!out.empty()) out += ", ";
        out += kNames[i];
    }
    return out;
}

}  // namespace GameFramework
