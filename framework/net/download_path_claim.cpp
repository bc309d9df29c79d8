// The registry of claimed download paths and how two spellings of one path are told to be the same.
#include "framework/net/download_path_claim.h"

#include <filesystem>
#include <system_error>

#include "engine/core/statics.h"

namespace GameFramework {
namespace fs = std::filesystem;

namespace {
// A claim keeps the registry it was taken in, so a reset between tests never lets an old claim release a
// new one.
std::shared_ptr<std::set<std::string>> g_registry = std::make_shared<std::set<std::string>>();
const bool kReset = Engine::Statics::OnReset([] { g_registry = std::make_shared<std::set<std::string>>(); },
                                             Engine::Statics::Layer::Framework);

std::string Resolve(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    // Resolves the links of the part that exists; what does not exist yet is only made lexically normal.
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute.lexically_normal();
    return resolved.string();
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::unique_ptr<DownloadPathClaim> DownloadPathClaim::TryTake(const std::string& downloadPath,
                                                              const std::string& temporaryExtension) {
    std::string key = Resolve(downloadPath);
    auto& claimed = *g_registry;
    if (claimed.count(key) || claimed.count(key + temporaryExtension)) return nullptr;
    if (EndsWith(key, temporaryExtension) &&
        claimed.count(key.substr(0, key.size() - temporaryExtension.size())))
        return nullptr;
    claimed.insert(key);
    return std::unique_ptr<DownloadPathClaim>(new DownloadPathClaim(g_registry, std::move(key)));
}

DownloadPathClaim::DownloadPathClaim(std::shared_ptr<Registry> registry, std::string key)
    : m_Registry(std::move(registry)), m_Key(std::move(key)) {}

DownloadPathClaim::~DownloadPathClaim() { m_Registry->erase(m_Key); }

}  // namespace GameFramework
