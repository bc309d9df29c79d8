// Sandbox paths per platform; names from settings and the login are checked before they become folders.
#include "framework/settings/game_path.h"

#include <filesystem>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/statics.h"
#include "framework/core/plain_name.h"
#include "framework/log/c_log.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"

namespace GameFramework {

namespace {
// Works out the sandbox folder tree once, in a single object created at first use, and adds the
// current game's folders on request. The constructor fills only the base paths, so the four game
// paths stay empty until FindMineGamePath or ReshMineGameDataPath has run. FindMineGamePath builds
// on ReshMineGameDataPath, then adds the patch paths and creates the folders. After a change of
// game or login the old paths remain until one of the two is called again.
std::unique_ptr<GamePath> g_instance;
// Destroys the object, so a reference taken from Instance() or its getters must not be kept across
// a reset. The next Instance() call works the paths out anew.
const bool kReset = Engine::Statics::OnReset([] { g_instance.reset(); }, Engine::Statics::Layer::Framework);

using Engine::RuntimePlatform;

std::string BasePath() {
    const auto platform = Engine::Application::platform();
    if (platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer)
        return Engine::Application::persistentDataPath() + "/";
    const auto& data = Engine::Application::dataPath();
    // The slash is kept because callers append to the result directly: "C:/Game/App_Data" gives
    // "C:/Game/". Without any slash the base is empty and the tree becomes relative to the current
    // directory.
    const size_t cut = data.rfind('/');
    return cut == std::string::npos ? std::string() : data.substr(0, cut + 1);
}

// The form differs by platform: Android, iOS and the Windows player get a URL, the editors a plain
// path. Code that opens files by path cannot use the URL forms as they are.
std::string StreamingAssetsOfPlatform() {
    const auto& data = Engine::Application::dataPath();
    switch (Engine::Application::platform()) {
        case RuntimePlatform::Android: return "jar:file://" + data + "!/assets";
        case RuntimePlatform::IPhonePlayer: return "file://" + data + "/Raw";
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor: return data + "/StreamingAssets";
        case RuntimePlatform::WindowsPlayer: return "file://" + Engine::Application::streamingAssetsPath();
        case RuntimePlatform::LinuxPlayer: break;
    }
    return Engine::Application::streamingAssetsPath();
}

void CreateFolder(const std::string& path) {
    if (!std::filesystem::exists(path)) std::filesystem::create_directories(path);
}

// The game name as a folder name, or null (logged) when it could reach outside the sandbox.
const std::string* CheckedGameName() {
    // The pointer handed back leads to AppSetting's own string, so it should be used before the
    // name is set again or reset.
    const std::string& name = AppSetting::MineGameName();
    if (IsPlainName(name)) return &name;
    CLog::Error("GamePath: the game name [" + name +
                "] is not a plain folder name; its folders are not used");
    return nullptr;
}
}  // namespace

GamePath& GamePath::Instance() {
    // The constructor is private, so std::make_unique could not call it.
    if (!g_instance) g_instance.reset(new GamePath());
    return *g_instance;
}

GamePath::GamePath() {
    m_RootPath = BasePath() + "LocalFile/";
    m_LogPath = m_RootPath + "Log/";
    m_UserDataPath = m_RootPath + "UserData/";
    m_AssetsDataPath = m_RootPath + "AssetsData/";
    m_StreamingAssetsPath = StreamingAssetsOfPlatform();
    for (const auto* folder : {&m_RootPath, &m_LogPath, &m_UserDataPath, &m_AssetsDataPath})
        CreateFolder(*folder);
}

bool GamePath::ReshMineGameDataPath() {
    const std::string* name = CheckedGameName();
    if (!name) {
        // Emptied so that a refused name does not leave the previous game's folders in use.
        m_MineGameDataBasePath.clear();
        m_MineGameDataPath.clear();
        return false;
    }
    m_MineGameDataBasePath = m_RootPath + *name + "/";
    m_MineGameDataPath = m_MineGameDataBasePath;
    const std::string user = GlobalData::LoginUserID();
    // Without a login both data paths are the same folder. With game "g" and user "u1" the base
    // ends in "LocalFile/g/" and the data path in "LocalFile/g/u1/".
    if (user.empty()) return true;
    if (IsPlainName(user))
        m_MineGameDataPath += user + "/";
    else
        CLog::Error("GamePath: the login id [" + user +
                    "] is not a plain folder name; the game's shared folder is used");
    return true;
}

bool GamePath::FindMineGamePath() {
    if (!ReshMineGameDataPath()) {
        m_PatchMainfestPath.clear();
        m_PatchAseetsPath.clear();
        return false;
    }
    // ReshMineGameDataPath only sets the strings; the folders themselves are made here.
    CreateFolder(m_MineGameDataBasePath);
    CreateFolder(m_MineGameDataPath);
    // Already checked by the ReshMineGameDataPath call above, so it can go into the patch paths
    // without a second test.
    const std::string& name = AppSetting::MineGameName();
    m_PatchMainfestPath = m_AssetsDataPath + name + "/";
    m_PatchAseetsPath = m_AssetsDataPath + name + "/Data/";
    CreateFolder(m_PatchMainfestPath);
    CreateFolder(m_PatchAseetsPath);
    return true;
}

}  // namespace GameFramework
