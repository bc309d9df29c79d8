// The sandbox folder tree under "LocalFile/" and the current game's data and patch folders.
#pragma once
#include <string>

namespace GameFramework {

class GamePath {
public:
    // Built, and its base folders created, on first use; throws std::filesystem::filesystem_error when
    // a folder cannot be created.
    static GamePath& Instance();

    const std::string& RootPath() const { return m_RootPath; }
    const std::string& LogPath() const { return m_LogPath; }
    const std::string& UserDataPath() const { return m_UserDataPath; }
    const std::string& AssetsDataPath() const { return m_AssetsDataPath; }
    const std::string& StreamingAssetsPath() const { return m_StreamingAssetsPath; }
    const std::string& MineGameDataBasePath() const { return m_MineGameDataBasePath; }
    const std::string& MineGameDataPath() const { return m_MineGameDataPath; }
    const std::string& PatchMainfestPath() const { return m_PatchMainfestPath; }
    const std::string& PatchAseetsPath() const { return m_PatchAseetsPath; }

    // The current game's data and patch folders, created when missing. A game name that is not a plain
    // name is refused: the four paths become empty, nothing is created, and false is returned.
    bool FindMineGamePath();
    // Recomputes the game's data folders only (after a login change); false when the game name is refused.
    bool ReshMineGameDataPath();

private:
    GamePath();

    std::string m_RootPath, m_LogPath, m_UserDataPath, m_AssetsDataPath, m_StreamingAssetsPath;
    std::string m_MineGameDataBasePath, m_MineGameDataPath, m_PatchMainfestPath, m_PatchAseetsPath;
};

}  // namespace GameFramework
