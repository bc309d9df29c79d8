// The patch manager as the package-location service: where a package or raw asset is read from, whether
// it is local, and the check that records a package fetched on demand.
#include <filesystem>

#include "engine/core/strings.h"
#include "framework/files/file_manager.h"
#include "framework/files/md5_utils.h"
#include "framework/log/c_log.h"
#include "framework/settings/app_setting.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::BundleAssetInfo;
using GameFramework::CLog;
using GameFramework::LogTAG;
using GameFramework::PatchElementView;
using GameFramework::RawAssetInfo;

namespace {
// Answers where a package or raw asset is read from, by walking the manifests in a fixed order:
// sandbox core first, then common (packages only), then the app's own. A sandbox entry counts as
// present only through CachedRecord, so the main cache decides between a sandbox file, the app's
// copy and a server URL. CheckContentIntegrity closes the loop for a package fetched on demand: it
// hashes the file against the same entry and, on a match, records it, after which lookups find it
// locally. DiscardPackage undoes such a record.
constexpr const char* kRed = "FF0000";
const char* Flag(bool value) { return value ? "True" : "False"; }
std::string AppPath(std::string_view obfuscatorName) {
    return GameFramework::AppSetting::ABStreamingAssetsPath() + std::string(obfuscatorName);
}
}  // namespace

// A missing cache is simply a miss, so callers fall back to the app's copy or the server.
// ContainsByMD5 gets the whole entry and is asked first, because Find takes only the MD5 and
// cannot tell whether the entry's own file is there.
const PatchElement* PatchManager::CachedRecord(const PatchElementView& entry) const {
    if (!PatchCache || !PatchCache->ContainsByMD5(entry)) return nullptr;
    return PatchCache->Find(entry.MD5);
}

BundleAssetInfo PatchManager::GetAssetBundleInfo(const std::string& bundleName) {
    // Lookups use the name as given here, so "UI/Main" is searched as "ui/main", while the game's
    // own manifest name must keep its case to be found.
    const std::string name =
        bundleName == GameFramework::AppSetting::MineGameName() ? bundleName : Engine::AsciiLower(bundleName);
    return LocateBundle(name, true);
}

BundleAssetInfo PatchManager::LocateBundle(const std::string& name, bool loud) const {
    if (loud) {
        CLog::Log(LogTAG::Patch, "GetAssetBundleInfo" + name);
        if (!CorePatchManifest) CLog::LogByColor(LogTAG::Patch, kRed, "m_PersistentPatchManifest==null");
        if (!CommonMainfest) CLog::LogByColor(LogTAG::Patch, kRed, "m_PicturePatchManifest==null");
    }
    // Empty path, empty URL and version 0: CheckHaveLocalAsset reads this as not local.
    const BundleAssetInfo notFound(name, "", "", 0, false);
    // Without the app manifest nothing is answered, not even a package the sandbox holds.
    if (!AppPatchManifest) {
        if (loud) CLog::Error("PatchSystem:APP本地资源清单为null");
        return notFound;
    }
    const auto app = AppPatchManifest->Find(name);
    // Dereferences app, so it may be called only after app was tested. The app's encryption flag
    // belongs to its whole manifest, whereas a cached package carries its own in its record.
    const auto fromApp = [&] {
        return BundleAssetInfo(name, AppPath(app->ObfuscatorName), "", app->Version,
                               AppPatchManifest->IsEncrypAB);
    };
    // A stored name that is not plain never becomes a path.
    const auto packagePath = [](std::string_view stored) { return PatchDefine::PackagePath(stored); };

    // A core entry settles the answer: each path through this block returns, so a name listed in
    // both sandbox manifests never reaches the common one.
    if (const auto e = CorePatchManifest ? CorePatchManifest->Find(name) : std::nullopt) {
        if (const auto* c = CachedRecord(*e)) {
            // Strictly greater: app version 7 against cached 5 answers with the app's copy, while
            // 7 against 7 stays with the cached file.
            if (app && app->Version > c->Version) {
                if (loud)
                    CLog::Log(LogTAG::Patch, "PatchSystem:APP本地的资源比沙盒core缓存的大，优先用APP本地的");
                return fromApp();
            }
            if (const auto path = packagePath(e->ObfuscatorName))
                return BundleAssetInfo(name, *path, "", c->Version, c->IsEncrypAB);
            return notFound;
        }
        // An uncached core package gets the app's copy whatever its version: with the entry at 9
        // and the app at 7, the answer is the app's 7. No URL is handed out for core packages.
        if (app) return fromApp();
        if (loud) CLog::Warning("PatchSystem：核心资源 Not found element in patch manifest : " + name);
        return notFound;
    }
    if (const auto e = CommonMainfest ? CommonMainfest->Find(name) : std::nullopt) {
        // Equal MD5s mean the same content, so nothing needs fetching. Versions are not compared
        // here, unlike for core: an app copy with another MD5 loses even if its version is higher.
        if (app && app->MD5 == e->MD5) return fromApp();
        return LocateCommonBundle(name, *e, loud);
    }
    if (app) return fromApp();
    if (loud) CLog::Warning("PatchSystem：Not found element in patch manifest : " + name);
    return notFound;
}

// A common package the app does not ship as it is: the cached copy, or the content server's.
BundleAssetInfo PatchManager::LocateCommonBundle(const std::string& name, const PatchElementView& e,
                                                 bool loud) const {
    // A stored name that is not plain never becomes a path.
    const auto path = PatchDefine::PackagePath(e.ObfuscatorName);
    // The URL stays empty too, so the loader is given nothing to fetch under such a name.
    if (!path) return BundleAssetInfo(name, "", "", 0, false);
    if (const auto* c = CachedRecord(e)) {
        if (loud)
            CLog::Log(LogTAG::Patch, "PatchCacheBundleName:" + c->EName + "Path" + *path +
                                         "IsEncrypAB:" + Flag(c->IsEncrypAB));
        return BundleAssetInfo(name, *path, "", c->Version, c->IsEncrypAB);
    }
    if (loud) CLog::Log(LogTAG::Patch, "remote" + *path + "IsEncrypAB:" + std::string(Flag(false)));
    // Path and URL are both filled: the URL says where the bytes come from, the path where the
    // package belongs in the sandbox. The three URL parts are joined without separators, so the
    // first two must bring their own slashes; an absent CommonResURL adds nothing.
    return BundleAssetInfo(
        name, *path,
        PatchHelper::OssBaseUrl + RemoteVersion.CommonResURL.value_or("") + std::string(e.ObfuscatorName),
        e.Version, false);
}

// The name is looked up exactly as passed, and the common manifest is not consulted. The last
// argument of the answer is false only for a file in the sandbox.
RawAssetInfo PatchManager::GetRawAssetInfo(const std::string& assetName) {
    if (!CorePatchManifest) CLog::LogByColor(LogTAG::Patch, kRed, "m_PersistentPatchManifest==null");
    if (!AppPatchManifest) {
        CLog::Error("PatchSystem:APP本地资源清单为null");
        return RawAssetInfo(assetName, "", "", 0, true);
    }
    const auto app = AppPatchManifest->Find(assetName);
    if (const auto e = CorePatchManifest ? CorePatchManifest->Find(assetName) : std::nullopt) {
        if (const auto* c = CachedRecord(*e)) {
            if (app && app->Version > c->Version) {
                CLog::Log(LogTAG::Patch, "PatchSystem:APP本地的资源比沙盒core缓存的大，优先用APP本地的");
                // The answer is the app's copy, so the device SDK gets the app-relative path.
                return RawAssetInfo(assetName, AppPath(app->ObfuscatorName), "", app->Version, true);
            }
            // A stored name that is not plain falls through to the app's copy here, whereas
            // LocateBundle answers not found.
            if (const auto path = PatchDefine::PackagePath(e->ObfuscatorName))
                return RawAssetInfo(assetName, *path, "", c->Version, false);
        }
    }
    if (app) return RawAssetInfo(assetName, AppPath(app->ObfuscatorName), "", app->Version, true);
    CLog::Warning("PatchSystem：Not found element in patch manifest : " + assetName);
    return RawAssetInfo(assetName, "", "", 0, true);
}

bool PatchManager::CheckHaveLocalAsset(const std::string& bundleName) {
    // The same answer the loader will get: a local file, not a URL.
    const BundleAssetInfo info = LocateBundle(Engine::AsciiLower(bundleName), false);
    // The path alone proves nothing, since a common package still to be downloaded has one as
    // well; only the empty URL tells that the file is already here.
    return !info.LocalPath().empty() && info.RemoteURL().empty();
}

bool PatchManager::CheckContentIntegrity(const std::string& bundleName) {
    const std::string name = Engine::AsciiLower(bundleName);
    const bool verified = _CheckContentIntegrity(name);
    // Recording happens only after the hash matched, because lookups trust a record without
    // hashing again. A cache that fails to save does not change the result: the file is still
    // reported as verified.
    if (verified)
        CacheDownloadPatchFile(name);
    else
        CLog::Warning("PatchSystem：[" + name + "]文件校验失败");
    return verified;
}

bool PatchManager::_CheckContentIntegrity(const std::string& bundleName) {
    std::optional<PatchElementView> e;
    // Core before common, the order LocateBundle uses, so the file is checked against the entry
    // that a lookup would answer from.
    if (CorePatchManifest) e = CorePatchManifest->Find(bundleName);
    if (!e && CommonMainfest) e = CommonMainfest->Find(bundleName);
    if (!e) {
        CLog::Warning("PatchSystem：Not found check content file in local patch manifest : " + bundleName);
        return false;
    }
    return CheckContentIntegrity(std::string(e->ObfuscatorName), std::string(e->MD5));
}

bool PatchManager::CheckContentIntegrity(const std::string& fileName, const std::string& md5) {
    const auto path = PatchDefine::PackagePath(fileName);
    std::error_code ec;
    // The error_code overload turns a file system error into "not there" instead of an exception.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return false;
    std::string digest;
    try {
        std::int64_t size = 0;
        digest = GameFramework::MD5Utils::MD5File(*path, size);
    } catch (const std::exception& e) {
        CLog::Warning("PatchSystem：" + fileName + " cannot be read: " + e.what());
        return false;
    }
    CLog::Log(LogTAG::Patch,
              "FileName:[" + fileName + "] 文件MS5=[" + digest + "]  清单里面的MD5[" + md5 + "]");
    // The comparison is case-sensitive, so the manifest must spell its MD5s in the same letter
    // case as MD5File does.
    return digest == md5;
}

void PatchManager::DiscardPackage(const std::string& bundleName) {
    const std::string name = Engine::AsciiLower(bundleName);
    std::optional<PatchElementView> e;
    if (CorePatchManifest) e = CorePatchManifest->Find(name);
    if (!e && CommonMainfest) e = CommonMainfest->Find(name);
    // Without an entry the file's name is unknown, and without a cache nothing is touched, the
    // file included.
    if (!e || !PatchCache) return;
    // Records are copied out first, so the cache is not changed while it is being iterated.
    // Matching goes by file name rather than MD5, since records of different content may name the
    // same file.
    std::vector<PatchElement> drop;
    for (const auto& record : PatchCache->DicPatchInfo())
        if (record.ObfuscatorName == e->ObfuscatorName) drop.push_back(record);
    CLog::Warning("PatchSystem：[" + name + "] was refused; its sandbox copy " +
                  std::string(e->ObfuscatorName) + " goes and is fetched again");
    try {
        PatchCache->RemoveCashPatchFiles(drop);
    } catch (const std::exception& ex) {
        CLog::Error(std::string(ex.what()));
    }
    // Even without a record: the refused bytes must not stay where the next run would look.
    if (const auto path = PatchDefine::PackagePath(e->ObfuscatorName))
        GameFramework::FileManager::Instance().DelFile(*path);
}

void PatchManager::CacheDownloadPatchFile(const std::string& bundleName) {
    PatchElement e;
    std::string line;
    // TryGetValue fills a separate element, so the manifest-wide encryption flag can be set on it
    // before it is recorded.
    if (CorePatchManifest && CorePatchManifest->TryGetValue(bundleName, e)) {
        e.IsEncrypAB = CorePatchManifest->IsEncrypAB;
        line = "PatchSystem：CorePatch Cache download file : " + e.EName + " : " + std::to_string(e.Version) +
               " " + Flag(e.IsEncrypAB);
    } else if (CommonMainfest && CommonMainfest->TryGetValue(bundleName, e)) {
        e.IsEncrypAB = CommonMainfest->IsEncrypAB;
        line = "PatchSystem：CommonPatch Cache download file : " + e.EName + " : " +
               std::to_string(e.Version) + " :" + Flag(e.IsEncrypAB);
    } else {
        CLog::Warning("PatchSystem：Not found cache content file in local patch manifest : " + bundleName);
        return;
    }
    CLog::Log(LogTAG::Patch, line);
    if (!PatchCache) PatchCache = std::make_shared<Patch::PatchCache>(PatchDefine::Path_PatchCashe());
    try {
        // The file holds these bytes now: no record of other content may name it, here or among the
        // verified packages waiting for a cover (whose file is rewritten without them).
        const bool forgot = PatchCache->ForgetOtherContent(e.ObfuscatorName, e.MD5);
        if (TempPatchCache && TempPatchCache->ForgetOtherContent(e.ObfuscatorName, e.MD5))
            TempPatchCache->SaveCache();
        // Asked before the package is recorded, because afterwards the MD5 would be known in
        // either case.
        const bool known = PatchCache->ContainsKey(e.MD5);
        PatchCache->CacheDownloadPatchFile(e);
        // Records were dropped although this MD5 already had one, so the cache is saved here to
        // carry the removal to disk.
        if (forgot && known) PatchCache->SaveCache();
        PatchCache->Vouch(e.MD5);
    } catch (const std::exception& ex) {
        CLog::Error(std::string(ex.what()));
    }
}

}  // namespace CommonGameModule::Patch
