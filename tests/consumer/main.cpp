// A program that uses the installed package: a player with one component, a frame run, a line through
// CLog; exits non-zero when any of it did not happen.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/player/player.h"
#include "framework/log/c_log.h"

namespace {

class Greeter : public Engine::Component {
public:
    int updates = 0;
    void Update() override {
        ++updates;
        GameFramework::CLog::Log(GameFramework::LogTAG::GameTAG1, "hello from frame",
                                 Engine::Time::frameCount());
    }
};

}  // namespace

int main() {
    Engine::LogCapture log;
    Engine::PlayerOptions options;
    options.dataPath = options.persistentDataPath = std::filesystem::temp_directory_path();
    Engine::Player player(options);
    Greeter* greeter = Engine::GameObject::Create("Greeter")->AddComponent<Greeter>();
    player.Step();

    const bool ok = greeter->updates == 1 && log.Contains("[GameTAG1:] </color>hello from frame");
    // The lines as the engine's console shows them: colour markup as colours on a terminal, else dropped.
    for (const auto& line : log.Lines())
        std::printf("%s\n", Engine::RenderColorMarkup(line.text, isatty(STDOUT_FILENO) != 0).c_str());
    std::printf("hgame consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
