// The version module's start-up: the name table, then the app's or the asset pack's package list.
#include "framework/resources/version_mondule.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/net/http_request.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/files/file_manager.h"
#include "framework/files/xxtea_helper.h"
#include "framework/log/c_log.h"
#include "framework/resources/i_store_asset_packs.h"
#include "framework/resources/manifest_bundle_services.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/keyword_encryption.h"

namespace GameFramework {
namespace {
// Brings the version module up through a chain of routines. Init starts InitRoutine, which loads
// the keyword table and the project settings, then reuses a cached service, downloads the app's
// list or reads the asset pack's list. Both loaders turn the list text into a PatchManifest with
// ParseManifest and hand the resulting service to Install, which publishes it to the resources
// module and finishes the initialisation. The service cache is static and shared between module
// instances, so it is emptied when the engine resets its statics. A loader that fails logs the
// reason and returns without reaching Install.
const bool kReset = Engine::Statics::OnReset([] { VersionMondule::CachedServices().clear(); },
                                             Engine::Statics::Layer::Framework);

// Starts a GET of url on the platform's HTTP client.
std::shared_ptr<Engine::HttpRequest> Get(std::string url) {
    auto request = Engine::HttpRequest::Get(std::move(url));
    request->Send();
    return request;
}

// Waits for the request, which the caller's handle keeps alive. The condition is made outside the co_await
// expression and holds a plain pointer: GCC 12 destroys a lambda made inside a co_await operand twice, which
// released a captured shared_ptr one time too many.
Engine::UntilAwaiter Done(const Engine::HttpRequest* request) {
    return Engine::WaitUntil([request] { return request->isDone(); });
}

// Text a frame may parse: a long package list is parsed across frames.
constexpr std::size_t kParseBytesPerFrame = std::size_t{256} * 1024;

// Parses text into out; a malformed list leaves out empty and says why in error.
Engine::Routine ParseManifest(std::string text, std::optional<PatchManifest>& out, std::string& error) {
    // The routine owns text, so the views cut from it stay valid across frames. out and error
    // refer to locals of the awaiting loader, which stays suspended until this routine ends.
    try {
        PatchManifestParser parser;
        // A text of 600 KiB goes in as pieces of 256, 256 and 88 KiB with two frame waits between
        // them; one of exactly 256 KiB takes one piece and no wait. An empty text skips the loop
        // and goes straight to Finish.
        for (std::size_t at = 0; at < text.size(); at += kParseBytesPerFrame) {
            parser.Append(std::string_view(text).substr(at, kParseBytesPerFrame));
            if (at + kParseBytesPerFrame < text.size()) co_await Engine::NextFrame();
        }
        // The only assignment to out, so an exception from Append or Finish leaves it empty, which
        // is what the loaders test.
        out = parser.Finish();
    } catch (const PatchManifestException& e) {
        error = e.what();
    }
}
}  // namespace

std::map<std::string, std::shared_ptr<IBundleServices>>& VersionMondule::CachedServices() {
    static std::map<std::string, std::shared_ptr<IBundleServices>> services;
    return services;
}

GPAssetPackType VersionMondule::CurrentAssetPackType() {
    const auto& infos = GameFrameEntry::GameInfos;
    if (!infos) return GPAssetPackType::Disable;
    auto it = infos->find(AppSetting::MineGameName());
    return it == infos->end() ? GPAssetPackType::Disable : it->second.GPAssetPackType;
}

void VersionMondule::Init() {
    // A repeated call on a module that is already up only calls back; nothing is read again.
    if (IsInit) return FinishInit();
    // A call during a running start-up adds no second routine; the callback comes from the Install
    // of the one under way.
    if (m_IsRunning) return;
    m_IsRunning = true;
    // The routines hold this shared pointer, so the module outlives their waits even if its other
    // owners let go. It requires that the module is itself owned by a shared_ptr.
    auto self = std::static_pointer_cast<VersionMondule>(shared_from_this());
    UpdateManager::Instance()->StartCoroutine(InitRoutine(self));
}

Engine::Routine VersionMondule::InitRoutine(std::shared_ptr<VersionMondule> self) {
    co_await KeywordEncryption::LoadTable();
    co_await ProjectSettings::Load(self->m_ProjectSettings);
    // Drops the binding of an earlier start-up first, so that none to the old settings remains
    // when this load yields null.
    self->m_ProjectSettingsBinding = {};
    if (self->m_ProjectSettings)
        self->m_ProjectSettingsBinding =
            Engine::Upcall<IProjectLangSettings>::Install(*self->m_ProjectSettings);
    const GPAssetPackType type = CurrentAssetPackType();
    if (type == GPAssetPackType::Disable) {
        auto& cache = CachedServices();
        if (auto it = cache.find(AppSetting::MineGameName()); it != cache.end()) {
            self->Install(it->second);
        } else {
            co_await LoadAppABFiles(self);
        }
    } else {
        co_await LoadAssetPackABFiles(self, type);
    }
    // Also reached after a loader gave up, so a later Init can start a fresh attempt.
    self->m_IsRunning = false;
}

Engine::Routine VersionMondule::LoadAppABFiles(std::shared_ptr<VersionMondule> self) {
    const std::string url = AppSetting::StreamingAssetsURL() + AppSetting::ABFiles;
    Engine::Debug::Log("StreamingABFiles" + url);
    auto request = Get(url);
    co_await Done(request.get());
    if (!request->succeeded()) {
        CLog::Error("加载ABFileStreaming错误：" + request->error());
        co_return;
    }
    std::string text;
    std::string error;
    // Only a release list is encrypted here; otherwise the body is already the plain list. A
    // decryption failure is kept in error and reported below together with parse failures.
    if (AppSetting::IsReleaseAB) {
        try {
            text = FileManager::Instance().DecryptString(request->body());
            Engine::Debug::Log("ABFileStreaming正式：" + text);
        } catch (const DecryptError& e) {
            error = e.what();
        }
    } else {
        text = request->body();
        Engine::Debug::Log("ABFileStreaming测试：" + text);
    }
    std::optional<PatchManifest> manifest;
    if (error.empty()) co_await ParseManifest(std::move(text), manifest, error);
    // A damaged list is as unusable as a missing one.
    if (!manifest) {
        CLog::Error("加载ABFileStreaming错误：" + error);
        co_return;
    }
    std::shared_ptr<IBundleServices> services = std::make_shared<AppBundleServices>(std::move(*manifest));
    auto& cache = CachedServices();
    const std::string game = AppSetting::MineGameName();
    // InitRoutine found no entry before the download, but another load may have added one during
    // the waits. The entry already cached wins and the service just built is dropped, so users of
    // one game share one service.
    if (auto it = cache.find(game); it != cache.end()) {
        CLog::Warning("已经缓存了ABFile文件，又重新加载了一遍");
        services = it->second;
    } else {
        cache.emplace(game, services);
    }
    self->Install(services);
}

Engine::Routine VersionMondule::LoadAssetPackABFiles(std::shared_ptr<VersionMondule> self,
                                                     GPAssetPackType type) {
    CLog::DefaultLog("资源进行了谷歌资源分包");
    co_await Engine::WaitForSeconds(0.5);
    std::string packName;
    if (const auto& infos = GameFrameEntry::GameInfos)
        if (auto it = infos->find(AppSetting::MineGameName()); it != infos->end())
            packName = it->second.GPAssetPackName;
    const std::string folder = Engine::Upcall<IStoreAssetPacks>::Get().PackFolder(packName);
    if (folder.empty()) {
        CLog::Error("谷歌资源未下载完成");
        co_return;
    }
    const std::string path = folder + "/" + AppSetting::ABFiles;
    std::string text;
    // An Ondemand pack is read directly through the file manager, while the other types fetch the
    // path as a request and decrypt its body. Neither way looks at IsReleaseAB.
    if (type == GPAssetPackType::Ondemand) {
        CLog::DefaultLog("开始读取abfile文件Ondemand:" + path);
        try {
            text = FileManager::Instance().ReadFilByEncrypt(path);
        } catch (const std::exception& e) {
            CLog::Error("加载谷歌资源abfile错误：" + std::string(e.what()));
            co_return;
        }
    } else {
        CLog::DefaultLog("开始加载谷歌分包资源abfile文件:" + path);
        auto request = Get(path);
        co_await Done(request.get());
        if (!request->succeeded()) {
            CLog::Error("加载谷歌资源abfile错误：" + request->error());
            co_return;
        }
        try {
            text = FileManager::Instance().DecryptString(request->body());
        } catch (const std::exception& e) {
            CLog::Error("加载谷歌资源abfile错误：" + std::string(e.what()));
            co_return;
        }
    }
    // Stopped here because ParseManifest would append nothing and go straight to Finish; this way
    // the log names the empty list as the cause.
    if (text.empty()) {
        CLog::Error("谷歌资源abfile文件为空");
        co_return;
    }
    std::optional<PatchManifest> manifest;
    std::string error;
    co_await ParseManifest(std::move(text), manifest, error);
    if (!manifest) {
        CLog::Error("加载谷歌资源abfile错误：" + error);
        co_return;
    }
    // Unlike the app's service this one is not put in CachedServices, so a new start-up reads the
    // pack's list again. It takes the folder along with the manifest.
    self->Install(std::make_shared<AssetPackBundleServices>(std::move(*manifest), folder));
}

void VersionMondule::Install(const std::shared_ptr<IBundleServices>& services) {
    // The service is in place before FinishInit, so whatever runs on completion already finds it
    // in the resources module.
    GameFrameEntry::GetModule<ResourcesModule>()->bundleServices = services;
    IsInit = true;
    CLog::DefaultLog("初始化VersionMondule完成");
    FinishInit();
}

}  // namespace GameFramework
