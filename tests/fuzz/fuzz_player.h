// What the fuzz targets that run frames share: a player over a temporary sandbox that lives until the
// process exits, and the check that turns a broken promise into a crash libFuzzer reports.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/player/player.h"

namespace FuzzSupport {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// The player, made on the first call over "<temp>/hgame-<name>-fuzz-<pid>" (its data folder is "data" in
// there); the folder goes at exit. The player itself is never destroyed: the objects a target keeps across
// inputs use statics that are made after the exit handler is set, and so are gone before it runs.
inline Engine::Player& FuzzPlayer(const std::string& name, std::filesystem::path* sandbox = nullptr) {
    static std::filesystem::path folder;
    static Engine::Player* player = nullptr;
    if (!player) {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) /
                 ("hgame-" + name + "-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data", ec);
        Engine::PlayerOptions options;
        options.dataPath = folder / "data";
        options.persistentDataPath = folder;
        player = new Engine::Player(options);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    if (sandbox) *sandbox = folder;
    return *player;
}

}  // namespace FuzzSupport
