// Package opening with dependencies and hold counts, the manifest package, and the host object.
#include "framework/resources/asset_bundle_manager.h"

#include <map>

#include "engine/core/game_object.h"
#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "framework/core/game_frame_entry.h"
#include "framework/log/c_log.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"

namespace GameFramework {
namespace {
using PackagePtr = std::shared_ptr<Engine::AssetPackage>;
using Opened = std::function<void(const PackagePtr&)>;

// One hold that a load took; released only while the same package is loaded under the name.
struct HeldPackage {
    std::string name;
    std::weak_ptr<Engine::AssetPackage> package;
};
struct Bundle {
    PackagePtr package;
    // One per load that holds it: its own loads, the loads of packages that depend on it, the manifest.
    int refs = 0;
    // For each of its own loads still held, the dependencies that load holds (released with it).
    std::vector<std::vector<HeldPackage>> directLoads;
};
struct State {
    std::map<std::string, Bundle> loaded;
    // Packages whose file is being opened, with who waits for them.
    std::map<std::string, std::vector<Opened>> opening;
    std::string manifestName;
    std::shared_ptr<Engine::AssetBundleManifest> manifest;
    Engine::Ref<AssetBundleManager> host;
};
State& S() {
    static State s;
    return s;
}
const bool kReset = Engine::Statics::OnReset([] { S() = State{}; }, Engine::Statics::Layer::Framework);

// The loaded package of that name; forgets one that was unloaded behind the manager's back.
PackagePtr FindLoaded(const std::string& name) {
    auto it = S().loaded.find(name);
    if (it == S().loaded.end()) return nullptr;
    if (!it->second.package || !it->second.package->isLoaded()) {
        S().loaded.erase(it);
        return nullptr;
    }
    return it->second.package;
}

// Takes one hold of a loaded package; false when it is not (or no longer) loaded as package.
bool Hold(const std::string& name, const PackagePtr& package) {
    auto it = S().loaded.find(name);
    if (it == S().loaded.end() || !package || it->second.package != package) return false;
    ++it->second.refs;
    return true;
}

// Drops one hold; a package nobody holds is unloaded. A hold on a package that has been unloaded since
// (and perhaps loaded again under the same name by others) is gone already.
void Release(const std::string& name, bool unloadAllLoadedObjects) {
    auto it = S().loaded.find(name);
    if (it == S().loaded.end()) return;
    if (--it->second.refs > 0) return;
    PackagePtr package = std::move(it->second.package);
    S().loaded.erase(it);
    if (package) package->Unload(unloadAllLoadedObjects);
}
void Release(const HeldPackage& held, bool unloadAllLoadedObjects) {
    auto it = S().loaded.find(held.name);
    if (it == S().loaded.end() || it->second.package != held.package.lock()) return;
    Release(held.name, unloadAllLoadedObjects);
}

// Opens one package file (no dependencies); done gets the package, or null when it cannot be opened. Runs
// done at once when the package is loaded already or cannot be located.
void OpenBundle(const std::string& name, Opened done) {
    if (auto package = FindLoaded(name)) return done(package);
    auto& state = S();
    if (auto it = state.opening.find(name); it != state.opening.end()) {
        it->second.push_back(std::move(done));
        return;
    }
    std::string path;
    std::uint64_t offset = 0;
    if (!AssetBundleManager::Locate(name, path, offset)) return done(nullptr);
    state.opening[name].push_back(std::move(done));
    auto request = Engine::AssetPackage::LoadFromFileAsync(path, offset);
    // The request owns this callback, which therefore holds it by plain pointer (see AssetResLoader::Load).
    request->OnCompleted([name, request = request.get()](Engine::AsyncOperation&) {
        std::vector<Opened> waiters;
        if (auto it = S().opening.find(name); it != S().opening.end()) {
            waiters = std::move(it->second);
            S().opening.erase(it);
        }
        const PackagePtr& package = request->package();
        if (!package) {
            for (auto& waiter : waiters) waiter(nullptr);
            return;
        }
        // The opening holds the package while its waiters take their holds: a waiting load that fails
        // releases its own hold before the next waiter has taken one.
        auto& bundle = S().loaded[name];
        bundle.package = package;
        ++bundle.refs;
        for (auto& waiter : waiters) waiter(package);
        Release(HeldPackage{name, package}, false);
    });
}
}  // namespace

AssetBundleManager* AssetBundleManager::Instance() {
    if (auto* live = S().host.Get()) return live;
    auto* object = Engine::GameObject::Find(kObjectName);
    if (!object) object = Engine::GameObject::Create(kObjectName);
    auto* host = object->GetComponent<AssetBundleManager>();
    if (!host) host = object->AddComponent<AssetBundleManager>();
    Engine::DontDestroyOnLoad(object);
    S().host = host;
    return host;
}

void AssetBundleManager::Initialize() { Instance(); }

bool AssetBundleManager::Locate(const std::string& bundleName, std::string& path, std::uint64_t& offset) {
    auto module = GameFrameEntry::HaveModule<ResourcesModule>();
    auto services = module ? module->bundleServices : nullptr;
    offset = 0;
    if (!services) {
        CLog::Error("No package-location service is installed: cannot locate [" + bundleName + "]");
        return false;
    }
    const BundleAssetInfo info = services->GetAssetBundleInfo(bundleName);
    offset = info.IsEncrypAB ? AppSetting::BundleOffset : 0;
    if (info.LocalPath().empty()) {
        CLog::Warning("[" + bundleName + "]本地资源未找到 offset=" + std::to_string(offset));
        return false;
    }
    // A package still to be fetched: whatever lies at its path has not been verified.
    if (!info.RemoteURL().empty()) {
        CLog::Warning("[" + bundleName + "] is not verified locally yet; it is downloaded from " +
                      info.RemoteURL() + " first");
        return false;
    }
    auto local = Engine::LocalPathOfUrl(info.LocalPath());
    if (!local) {
        CLog::Error("The package [" + bundleName + "] is not a local file: " + info.LocalPath());
        return false;
    }
    path = local->string();
    return true;
}

std::shared_ptr<AssetBundleLoadOperation> AssetBundleManager::LoadAssetBundleAsync(
    const std::string& bundleName) {
    auto op = std::make_shared<AssetBundleLoadOperation>();
    std::vector<std::string> dependencies;
    if (S().manifest) dependencies = S().manifest->GetAllDependencies(bundleName);

    // The load holds each package the moment it has it, so that another load's failure or unload in the
    // meantime cannot take it away; a failed load releases exactly the holds it took.
    struct Join {
        std::size_t pending = 0;
        PackagePtr main;
        bool mainHeld = false;
        std::vector<HeldPackage> held;
    };
    auto join = std::make_shared<Join>();
    join->pending = dependencies.size() + 1;
    auto finish = [op, join, bundleName] {
        if (--join->pending > 0) return;
        auto it = S().loaded.find(bundleName);
        // Everything was unloaded while the dependencies were still opening: the package is gone.
        const bool stillHeld = join->mainHeld && it != S().loaded.end() && it->second.package == join->main &&
                               join->main->isLoaded();
        if (stillHeld) {
            it->second.directLoads.push_back(join->held);
            op->m_Package = join->main;
        } else {
            if (join->mainHeld) Release(HeldPackage{bundleName, join->main}, false);
            for (const auto& dependency : join->held) Release(dependency, false);
        }
        op->Complete();
    };
    for (const auto& dependency : dependencies)
        OpenBundle(dependency, [join, dependency, finish](const PackagePtr& package) {
            if (Hold(dependency, package)) join->held.push_back({dependency, package});
            finish();
        });
    OpenBundle(bundleName, [join, bundleName, finish](const PackagePtr& package) {
        join->main = package;
        join->mainHeld = Hold(bundleName, package);
        finish();
    });
    return op;
}

std::shared_ptr<Engine::AsyncOperation> AssetBundleManager::LoadManifest(const std::string& manifestName) {
    auto op = std::make_shared<Engine::AsyncOperation>();
    // Only one manifest is current: the previous game's manifest package goes as well.
    for (const std::string& name : {S().manifestName, manifestName}) {
        auto it = S().loaded.find(name);
        if (it == S().loaded.end()) continue;
        PackagePtr old = std::move(it->second.package);
        S().loaded.erase(it);
        if (old) old->Unload(true);
    }
    S().manifest.reset();
    S().manifestName = manifestName;
    OpenBundle(manifestName, [op, manifestName](const PackagePtr& package) {
        if (!package) return op->Complete();
        Hold(manifestName, package);
        auto request = package->LoadAssetAsync("AssetBundleManifest");
        request->OnCompleted([op, request = request.get(), manifestName](Engine::AsyncOperation&) {
            auto manifest = request->assetAs<Engine::AssetBundleManifest>();
            if (!manifest)
                CLog::Error("The package [" + manifestName + "] holds no AssetBundleManifest");
            else if (S().manifestName == manifestName)
                S().manifest = std::move(manifest);
            op->Complete();
        });
    });
    return op;
}

std::shared_ptr<Engine::AssetBundleManifest> AssetBundleManager::AssetBundleManifestObject() {
    return S().manifest;
}

std::shared_ptr<Engine::AssetPackage> AssetBundleManager::GetLoadedAssetBundle(
    const std::string& bundleName) {
    return FindLoaded(bundleName);
}

std::vector<std::string> AssetBundleManager::GetLoadedAssetBundleNames() {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : S().loaded) names.push_back(name);
    return names;
}

void AssetBundleManager::UnloadAssetBundle(const std::string& bundleName, bool unloadAllLoadedObjects) {
    auto it = S().loaded.find(bundleName);
    if (it == S().loaded.end()) return;
    // The last load's holds go first; a package held only as a dependency has none of its own to drop.
    std::vector<HeldPackage> dependencies;
    if (!it->second.directLoads.empty()) {
        dependencies = std::move(it->second.directLoads.back());
        it->second.directLoads.pop_back();
    }
    Release(bundleName, unloadAllLoadedObjects);
    for (const auto& dependency : dependencies) Release(dependency, unloadAllLoadedObjects);
}

void AssetBundleManager::UnloadAllAssetBundle(bool unloadAllLoadedObjects) {
    auto loaded = std::move(S().loaded);
    S().loaded.clear();
    S().manifest.reset();
    for (auto& [name, bundle] : loaded)
        if (bundle.package) bundle.package->Unload(unloadAllLoadedObjects);
}

}  // namespace GameFramework
