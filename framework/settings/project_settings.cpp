// Reading, checking and writing the project settings file.
#include "framework/settings/project_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/net/http_request.h"
#include "framework/files/code_signature.h"
#include "framework/log/c_log.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {
namespace {

// Reads the project settings JSON into a ProjectSettings object and writes it back in the same
// form. Load waits for the file request and hands the text to Parse, which returns null with a
// reason as soon as one known member is invalid. Names are turned back into languages by comparing
// them with ToString, so reading and writing share one case-sensitive set of names. The language
// members stay optional, which lets ToJson and LangFields tell an absent value from a given one.
std::optional<ELangType> LangOfName(std::string_view name) {
    for (int i = 0; i < kLangTypeCount; ++i)
        if (ToString(static_cast<ELangType>(i)) == name) return static_cast<ELangType>(i);
    return std::nullopt;
}

std::shared_ptr<ProjectSettings> Fail(std::string& error, std::string what) {
    error = std::move(what);
    return nullptr;
}

}  // namespace

std::string ProjectSettings::FilePath() {
    return Engine::Application::streamingAssetsPath() + "/" + AppSetting::PlatformName() + "/" + FileName;
}

std::shared_ptr<ProjectSettings> ProjectSettings::Parse(std::string_view text, std::string& error) {
    // With exceptions off, malformed text yields a discarded value, which is no object either, so
    // bad syntax and a wrong top-level type end in the same error.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return Fail(error, "not a JSON object");
    auto settings = std::make_shared<ProjectSettings>();
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const auto& value = it.value();
        if (key == "DefaultLang") {
            const auto lang = value.is_string() ? LangOfName(value.get<std::string>()) : std::nullopt;
            if (!lang) return Fail(error, "DefaultLang: " + value.dump() + " names no language");
            settings->DefaultLang = lang;
        } else if (key == "LangLibrary") {
            if (!value.is_array()) return Fail(error, "LangLibrary: must be a list of language names");
            // Starts with no flags and gathers one per name: ["ZH_CN", "EN"] gives 1 | 4 = 5. An
            // empty list therefore counts as given but holds no language, and VerifyLangValue is
            // then false.
            LocalELangLibrary library{};
            for (const auto& item : value) {
                const auto lang = item.is_string() ? LangOfName(item.get<std::string>()) : std::nullopt;
                if (!lang) return Fail(error, "LangLibrary: " + item.dump() + " names no language");
                library = library | LangFlag(*lang);
            }
            settings->LangLibrary = library;
        } else if (key == "CodeSigningPublicKey") {
            if (!value.is_string() || !CodeSignature::ParsePublicKey(value.get<std::string>()))
                return Fail(error, "CodeSigningPublicKey: must be 64 hexadecimal digits");
            settings->CodeSigningPublicKey = value.get<std::string>();
        } else {
            CLog::Warning("ProjectSettings: unknown member \"" + key + "\" skipped");
        }
    }
    return settings;
}

std::string ProjectSettings::ToJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (DefaultLang) json["DefaultLang"] = ToString(*DefaultLang);
    if (LangLibrary) {
        auto list = nlohmann::ordered_json::array();
        // Walking the enumeration writes the names in ascending value, whatever order or
        // repetition the parsed list had.
        for (int i = 0; i < kLangTypeCount; ++i)
            if (HasLang(*LangLibrary, LangFlag(static_cast<ELangType>(i))))
                list.push_back(ToString(static_cast<ELangType>(i)));
        json["LangLibrary"] = std::move(list);
    }
    if (!CodeSigningPublicKey.empty()) json["CodeSigningPublicKey"] = CodeSigningPublicKey;
    return json.dump(2) + "\n";
}

Engine::Routine ProjectSettings::Load(std::shared_ptr<ProjectSettings>& out) {
    // The routine writes through this reference again after the wait, so the caller's pointer must
    // outlive it. Clearing it first means an earlier result does not survive a failed load.
    out = nullptr;
    const std::string path = FilePath();
    auto request = Engine::HttpRequest::Get(path);
    request->Send();
    co_await Engine::WaitUntil([&request] { return request->isDone(); });
    if (!request->succeeded()) {
        CLog::Warning("ProjectSettings: none at " + path + " (" + request->error() + ")");
        co_return;
    }
    std::string error;
    out = Parse(request->body(), error);
    if (!out) CLog::Error("ProjectSettings: " + path + ": " + error);
}

bool ProjectSettings::VerifyLangValue() const {
    return DefaultLang && LangLibrary && HasLang(*LangLibrary, LangFlag(*DefaultLang));
}

std::optional<ProjectLangFields> ProjectSettings::LangFields() {
    // One given value is enough for an answer; the other keeps its ZH_CN default. A file with only
    // DefaultLang "EN" yields EN, library ZH_CN and a false VerifyLangValue.
    if (!DefaultLang && !LangLibrary) return std::nullopt;
    ProjectLangFields fields;
    if (DefaultLang) fields.DefaultLang = *DefaultLang;
    if (LangLibrary) fields.LangLibrary = *LangLibrary;
    fields.VerifyLangValue = VerifyLangValue();
    return fields;
}

}  // namespace GameFramework
