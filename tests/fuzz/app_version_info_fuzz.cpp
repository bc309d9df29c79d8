// Fuzzes the version record's reader: any text is a record, no record, or refused with
// AppVersionInfoException (never another error); a record written back as JSON reads back the same, and a
// byte-order mark in front of any text is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "patch/app_version_info.h"

using CommonGameModule::Patch::AppVersionInfo;
using CommonGameModule::Patch::AppVersionInfoException;

namespace {

// Aborts so the fuzzer sees a crash and keeps the input. Unlike assert, it stays active in builds
// with NDEBUG.
void Check(bool ok) {
    if (!ok) std::abort();
}

// An absent string is written as JSON null, which must read back as absent and not as empty text.
nlohmann::json Text(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nullptr;
}

// Covers the same nine fields that are written below. A field added to the record needs a line in
// both places, or its loss would go unnoticed.
bool Same(const AppVersionInfo& a, const AppVersionInfo& b) {
    return a.Platform == b.Platform && a.AppVersion == b.AppVersion && a.ClientVersion == b.ClientVersion &&
           a.IsForcedUpdate == b.IsForcedUpdate && a.CoreResVersion == b.CoreResVersion &&
           a.CoreResURL == b.CoreResURL && a.CommonResVersion == b.CommonResVersion &&
           a.CommonResURL == b.CommonResURL && a.AppDownloadURL == b.AppDownloadURL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminating zero, so the length travels with the view.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<AppVersionInfo> info;
    bool refused = false;
    // Only the reader's own exception is caught; another one escapes and ends the run as a
    // finding.
    try {
        info = AppVersionInfo::FromJson(text);
    } catch (const AppVersionInfoException&) {
        refused = true;
    }
    if (info) {
        const nlohmann::json written = {{"Platform", Text(info->Platform)},
                                        {"AppVersion", Text(info->AppVersion)},
                                        {"ClientVersion", Text(info->ClientVersion)},
                                        {"IsForcedUpdate", info->IsForcedUpdate},
                                        {"CoreResVersion", info->CoreResVersion},
                                        {"CoreResURL", Text(info->CoreResURL)},
                                        {"CommonResVersion", info->CommonResVersion},
                                        {"CommonResURL", Text(info->CommonResURL)},
                                        {"AppDownloadURL", Text(info->AppDownloadURL)}};
        // dump throws on invalid UTF-8, so this also requires that strings accepted by the reader
        // are valid.
        const auto again = AppVersionInfo::FromJson(written.dump());
        Check(again && Same(*info, *again));
    }
    (void)refused;
    bool bomRefused = false;
    try {
        // The JSON library skips a leading byte-order mark by itself, so the reader has to refuse
        // it explicitly, even before otherwise valid text.
        AppVersionInfo::FromJson("\xEF\xBB\xBF" + std::string(text));
    } catch (const AppVersionInfoException&) {
        bomRefused = true;
    }
    Check(bomRefused);
    return 0;
}
