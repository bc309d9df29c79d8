// Loading and parsing of the name-mapping table.
#include "framework/settings/keyword_encryption.h"

#include "engine/net/http_request.h"

#include <map>
#include <optional>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/core/strings.h"
#include "framework/files/file_manager.h"
#include "framework/files/xxtea_helper.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {
namespace {
std::map<std::string, std::string>& Table() {
    static std::map<std::string, std::string> table;
    return table;
}
const bool kReset = Engine::Statics::OnReset([] { Table().clear(); });

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string_view::npos; start = at + 1)
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

// The table file's bytes, or nothing on a transport error. A local read stands in for the platform's web
// request here until the engine's request layer serves streaming assets; LoadTable already waits a frame.
}  // namespace

std::string KeywordEncryption::GetValue(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? name : it->second;
}

std::string KeywordEncryption::TablePath() {
    return Engine::Application::streamingAssetsPath() + "/" + AppSetting::PlatformName() + "/buildpackege";
}

Engine::Routine KeywordEncryption::LoadTable() {
    auto request = Engine::HttpRequest::Get(TablePath());
    request->Send();
    co_await Engine::WaitUntil([&request] { return request->isDone(); });
    // A transport error leaves the table empty.
    if (request->succeeded()) ParseTable(request->body());
}

void KeywordEncryption::ParseTable(std::string_view bytes) {
    std::string text;
    try {
        text = FileManager::Instance().DecryptString(bytes);
    } catch (const DecryptError&) {
        return;
    }
    for (auto line : Split(text, '\n')) {
        auto fields = Split(line, '|');
        if (fields.size() != 2) continue;
        Table().emplace(std::string(Engine::Trim(fields[0])), std::string(Engine::Trim(fields[1])));
    }
}

}  // namespace GameFramework
