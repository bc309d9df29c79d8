// What the fuzz targets that run frames share: a player over a temporary sandbox of the process's own,
// removed with the player when the process exits.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/player/player.h"

namespace FuzzSupport {

struct FuzzPlayer {
    std::filesystem::path folder;
    std::unique_ptr<Engine::Player> player;
};

inline FuzzPlayer& Fuzz() {
    static FuzzPlayer fuzz;
    return fuzz;
}

// Made once per process; name tells the sandboxes of the targets apart.
inline FuzzPlayer& StartPlayer(const std::string& name) {
    FuzzPlayer& fuzz = Fuzz();
    if (fuzz.player) return fuzz;
    std::error_code ec;
    fuzz.folder =
        std::filesystem::temp_directory_path(ec) / ("hgame-" + name + "-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fuzz.folder / "data", ec);
    Engine::PlayerOptions options;
    options.dataPath = fuzz.folder / "data";
    options.persistentDataPath = fuzz.folder;
    fuzz.player = std::make_unique<Engine::Player>(options);
    return fuzz;
}

// Ends the player and removes its sandbox when the process exits. Called once the target's set-up has
// made every static its frames use, so that the player goes before them.
inline void EndAtExit() {
    std::atexit([] {
        Fuzz().player.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Fuzz().folder, ignored);
    });
}

}  // namespace FuzzSupport
