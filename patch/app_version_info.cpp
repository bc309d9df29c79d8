// Reading the version record from its JSON text.
#include "patch/app_version_info.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace CommonGameModule::Patch {
namespace {

// Turns the version text into a record or refuses it with one exception type. FromJson settles
// blank text and byte-order marks before parsing, then passes each known member to a reader that
// checks its type. A failed check goes through Refuse, which puts the member's name in the
// message. The record is filled locally and returned only at the end, so a bad member never yields
// a partial result.
[[noreturn]] void Refuse(const std::string& member, const char* what) {
    throw AppVersionInfoException(member + " " + what);
}

void ReadText(const nlohmann::json& value, const std::string& member, std::optional<std::string>& field) {
    if (value.is_null())
        field.reset();
    else if (value.is_string())
        field = value.get_ref<const std::string&>();
    else
        Refuse(member, "is not a string");
}

// Accepts only whole numbers that fit, testing the range before narrowing. The library stores
// parsed non-negative integers as unsigned, so 7 takes the first branch and -1 the second.
// 2147483648 fails both and is refused, as are 1.0, "7" and null.
void ReadInt(const nlohmann::json& value, const std::string& member, std::int32_t& field) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)) {
        field = static_cast<std::int32_t>(value.get<std::uint64_t>());
    } else if (value.is_number_integer() && !value.is_number_unsigned() &&
               value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax) {
        field = static_cast<std::int32_t>(value.get<std::int64_t>());
    } else {
        Refuse(member, "is not a 32-bit integer");
    }
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<AppVersionInfo> AppVersionInfo::FromJson(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsJsonSpace(text[first])) ++first;
    // Handled before parsing, because the parser would throw on blank text instead of giving no
    // record.
    if (first == text.size()) return std::nullopt;
    // The JSON library would step over a byte-order mark; the platform's reader does not.
    if (text.substr(first).starts_with("\xEF\xBB\xBF"))
        throw AppVersionInfoException("a byte-order mark is not JSON");
    nlohmann::json json;
    // Library exceptions are rethrown as AppVersionInfoException, so callers need to catch only
    // that type for malformed text.
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw AppVersionInfoException(e.what());
    }
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) throw AppVersionInfoException("the version text is not an object");

    AppVersionInfo info;
    // Names match by exact case and unknown ones are skipped, so extra members do no harm.
    for (const auto& [name, value] : json.items()) {
        if (name == "Platform") {
            ReadText(value, name, info.Platform);
        } else if (name == "AppVersion") {
            ReadText(value, name, info.AppVersion);
        } else if (name == "ClientVersion") {
            ReadText(value, name, info.ClientVersion);
        } else if (name == "IsForcedUpdate") {
            // Strict: 0, 1, "true" and null are all refused, whereas a text member may be null.
            if (!value.is_boolean()) Refuse(name, "is not true or false");
            info.IsForcedUpdate = value.get<bool>();
        } else if (name == "CoreResVersion") {
            ReadInt(value, name, info.CoreResVersion);
        } else if (name == "CoreResURL") {
            ReadText(value, name, info.CoreResURL);
        } else if (name == "CommonResVersion") {
            ReadInt(value, name, info.CommonResVersion);
        } else if (name == "CommonResURL") {
            ReadText(value, name, info.CommonResURL);
        } else if (name == "AppDownloadURL") {
            ReadText(value, name, info.AppDownloadURL);
        }
    }
    return info;
}

}  // namespace CommonGameModule::Patch
