// The framework's persistent host object: main-thread identity, pause arbitration, focus, the game-info
// table.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace GameFramework {

class GameFrameWorkMono : public Engine::Component {
public:
    enum class EPauseState { Normal = 0, Pause = 1 };
    enum class EPauseSource { AppFocus = 0, AppPause = 1, ActiveTriggerPause = 2 };

    // Logs, creates the host, marks it initialised and records the main thread.
    static void Init();
    // The live host, created on demand on an object "GameFrameWorkMono" kept across scene loads.
    static GameFrameWorkMono* Instance();

    EPauseState PauseState = EPauseState::Normal;
    EPauseSource PauseSource = EPauseSource::AppFocus;
    bool IsInitialized = false;
    bool HasFocus = true;

    // A pause or resume request from a source; a lower source cannot lift a higher source's pause.
    void ApplyPause(bool pause, EPauseSource source);

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // The first-frame routine that loads the game-info table from streaming assets.
    Engine::Routine LoadGameInfos();
};

std::string ToString(GameFrameWorkMono::EPauseSource source);

// The persistent object on which other parts run routines that resume on later frames.
class UpdateManager : public Engine::Component {
public:
    static UpdateManager* Instance();
};

}  // namespace GameFramework
