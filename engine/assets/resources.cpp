// The built-in resources package.
#include "engine/assets/resources.h"

#include "engine/assets/asset_load_queue.h"
#include "engine/core/application.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
struct ResourcesState {
    std::shared_ptr<AssetPackage> package;
    std::string path;
};
ResourcesState& S() {
    static ResourcesState s;
    return s;
}
const bool kReset = Statics::OnReset([] { S() = ResourcesState{}; }, Statics::Layer::Engine);
}  // namespace

std::string Resources::PackagePath() { return Application::dataPath() + "/" + kPackageFileName; }

std::shared_ptr<AssetPackage> Resources::Package() {
    const std::string path = PackagePath();
    if (S().package && S().path == path) return S().package;
    S().package = AssetPackage::OpenUnlisted(path);
    S().path = S().package ? path : std::string();
    return S().package;
}

std::shared_ptr<Asset> Resources::Load(std::string_view path) {
    auto package = Package();
    return package ? package->LoadAsset(path) : nullptr;
}

std::shared_ptr<AssetPackageRequest> Resources::LoadAsync(std::string_view path) {
    if (auto package = Package()) return package->LoadAssetAsync(path);
    auto request = std::make_shared<AssetPackageRequest>();
    AssetLoadQueue::Add([request](std::size_t&) {
        World::Guard(nullptr, "resource load", [&] { request->Complete(); });
        return true;
    });
    return request;
}

}  // namespace Engine
