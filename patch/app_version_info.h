// The content server's version record ("AppVersionInfo.txt"): the patch levels on offer and their folders.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace CommonGameModule::Patch {

// A version text that is not a record; the message says where and why.
class AppVersionInfoException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AppVersionInfo {
    // Texts are null (no text) unless the file gives them.
    std::optional<std::string> Platform;
    std::optional<std::string> AppVersion;
    std::optional<std::string> ClientVersion;
    bool IsForcedUpdate = false;
    // 0 or less: there is no core patch.
    std::int32_t CoreResVersion = 0;
    // Folder of the core patches, relative to the content root.
    std::optional<std::string> CoreResURL;
    // 0 or less: there is no common patch.
    std::int32_t CommonResVersion = 0;
    std::optional<std::string> CommonResURL;
    std::optional<std::string> AppDownloadURL;

    // The record of one JSON object, members mapped by exact name (others skipped, missing ones keep the
    // defaults above). Empty or white-space text and the literal null give no record (nullopt). Throws
    // AppVersionInfoException for everything else: malformed JSON (a byte-order mark included), a value
    // that is not an object, a text member that is neither a string nor null, a number member that is not
    // a 32-bit integer, a flag that is not true or false.
    static std::optional<AppVersionInfo> FromJson(std::string_view text);
};

}  // namespace CommonGameModule::Patch
