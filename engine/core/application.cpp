// Application paths, platform and locale.
#include "engine/core/application.h"

#include "engine/core/statics.h"

namespace Engine {
namespace {
struct AppState {
    std::string dataPath = ".";
    std::string persistentDataPath = ".";
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string locale = "zh-CN";
    std::string version = "1.0.0";
    std::string identifier = "com.hgame.app";
    bool quit = false;
};
AppState& S() {
    static AppState s;
    return s;
}
const bool kReset = Statics::OnReset([] { S() = AppState{}; }, Statics::Layer::Engine);
}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    }
    return "Unknown";
}

const std::string& Application::dataPath() { return S().dataPath; }
const std::string& Application::persistentDataPath() { return S().persistentDataPath; }
std::string Application::streamingAssetsPath() {
    if (S().platform == RuntimePlatform::Android) return "jar:file://" + S().dataPath + "!/assets";
    return S().dataPath + "/StreamingAssets";
}
RuntimePlatform Application::platform() { return S().platform; }
bool Application::isEditor() {
    return S().platform == RuntimePlatform::WindowsEditor || S().platform == RuntimePlatform::OSXEditor;
}
bool Application::isMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}
const std::string& Application::locale() { return S().locale; }
const std::string& Application::version() { return S().version; }
const std::string& Application::identifier() { return S().identifier; }

void Application::SetDataPath(std::string path) { S().dataPath = std::move(path); }
void Application::SetPersistentDataPath(std::string path) { S().persistentDataPath = std::move(path); }
void Application::SetPlatform(RuntimePlatform platform) { S().platform = platform; }
void Application::SetLocale(std::string locale) { S().locale = std::move(locale); }
void Application::SetVersion(std::string version) { S().version = std::move(version); }
void Application::SetIdentifier(std::string identifier) { S().identifier = std::move(identifier); }
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }

}  // namespace Engine
