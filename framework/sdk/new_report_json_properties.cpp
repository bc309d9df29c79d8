// The JSON body of a report object, built in one text builder that every report object shares.
#include "framework/sdk/new_report_json_properties.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace VaroSDK::NewReport::JsonProperties {
namespace {
// Reports are built one at a time on the main thread, so one builder serves them all.
std::string& SharedBuilder() {
    static std::string builder;
    return builder;
}
}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Values come from game code, the host and files; a byte that is not UTF-8 would make the whole body
    // invalid JSON, so each one becomes U+FFFD and the rest of the report survives.
    for (char32_t cp : Engine::Utf8::Decode(text)) {
        if (cp >= 0x80) {
            Engine::Utf8::Append(out, cp);
            continue;
        }
        const auto c = static_cast<unsigned char>(cp);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

void ReportJsonWriter::Name(std::string_view name) {
    if (any_) out_ += ',';
    any_ = true;
    out_ += '"';
    out_.append(name);
    out_ += "\":";
}

void ReportJsonWriter::Text(std::string_view name, const std::string& value) {
    if (value.empty()) return;
    Name(name);
    out_ += '"';
    AppendJsonEscaped(out_, value);
    out_ += '"';
}

void ReportJsonWriter::Int(std::string_view name, const std::optional<int>& value) {
    if (!value) return;
    Name(name);
    out_ += std::to_string(*value);
}

std::string NewReportJsonPropertiesBase::ToJson() const {
    std::string& builder = SharedBuilder();
    try {
        builder.clear();
        builder += '{';
        ReportJsonWriter writer(builder);
        WriteOwnProperties(writer);
        writer.Text("game_name", game_name);
        if (builder.size() == 1) return "";
        builder += '}';
        return builder;
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("上报数据类转换异常：") + e.what());
        return "";
    }
}

std::vector<std::string> NewReportJsonPropertiesBase::PropertyNames() const {
    std::vector<std::string> names;
    AppendOwnPropertyNames(names);
    names.emplace_back("game_name");
    return names;
}

}  // namespace VaroSDK::NewReport::JsonProperties
