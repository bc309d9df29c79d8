// The installed device host and the text forms of calls and values.
#include "engine/device/device_host.h"

#include "engine/core/statics.h"

namespace Engine {
namespace {
// Holds the one installed device host and turns Java calls and values into text. The host lives in
// a function-local static, created on first use, which Install replaces, Installed shares out and
// a reset of the statics empties. A recording host logs each call and then passes it to Respond
// for the answer.
std::shared_ptr<DeviceHost>& Current() {
    static std::shared_ptr<DeviceHost> host;
    return host;
}
const bool kReset = Statics::OnReset([] { Current().reset(); }, Statics::Layer::Engine);

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        // Only quotes and backslashes are escaped, so a"b prints as "a\"b" and a line break stays
        // as it is.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}
}  // namespace

const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void: return "void";
        case JavaType::Bool: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::String: return "String";
    }
    return "?";
}

JavaType JavaTypeOf(const JavaValue& value) {
    // Indexed by the variant's position, so the order must match the alternatives of JavaValue.
    static constexpr JavaType kinds[] = {JavaType::Void, JavaType::Bool, JavaType::Int, JavaType::String};
    return kinds[value.index()];
}

// A null string prints as null without quotes, which tells it apart from the text "null" in
// quotes.
std::string ToString(const JavaValue& value) {
    std::string out;
    if (auto* b = std::get_if<bool>(&value))
        out = *b ? "true" : "false";
    else if (auto* i = std::get_if<int>(&value))
        out = std::to_string(*i);
    else if (auto* s = std::get_if<std::optional<std::string>>(&value))
        *s ? AppendQuoted(out, **s) : void(out = "null");
    else
        out = "void";
    return out;
}

std::string ToString(const JavaCall& call) {
    std::string out = call.className + "." + call.method + "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i) out += ", ";
        const JavaArg& arg = call.args[i];
        if (auto* s = std::get_if<std::string>(&arg))
            AppendQuoted(out, *s);
        else if (auto* b = std::get_if<bool>(&arg))
            out += *b ? "true" : "false";
        else
            out += std::to_string(std::get<int>(arg));
    }
    return out + ")";
}

std::string ArgSignature(const JavaArgs& args) {
    std::string out;
    // The letters follow the order of JavaArg's alternatives: int, bool, string. The arguments
    // ("x", 1, true) give "sib".
    for (const JavaArg& arg : args) out += "ibs"[arg.index()];
    return out;
}

void DeviceHost::Install(std::shared_ptr<DeviceHost> host) { Current() = std::move(host); }
std::shared_ptr<DeviceHost> DeviceHost::Installed() { return Current(); }

JavaValue RecordingDeviceHost::CallStatic(const std::string& className, const std::string& method,
                                          const JavaArgs& args, JavaType expected) {
    // Recorded before the answer is worked out, so the call stays listed even if Respond throws.
    calls_.push_back({className, method, args});
    // The answer may record further calls, so it works from its own copy.
    JavaCall call = calls_.back();
    return Respond(call, expected);
}

}  // namespace Engine
