// Modules the registry knows by priority whose insides serve the game's code; they initialise at once.
#pragma once
#include "framework/core/game_frame_module.h"

namespace GameFramework {

// Gives a family of modules one shared life cycle in which only the priority P and the names
// differ. Init completes within the call, Start and Update do nothing, and Shutdown clears IsInit.
// The concrete classes fix P and add their names through HGAME_MODULE_NAMES, so ProcedureManager
// reports 90 and MineGameLogicModule 12.
template <int P>
class ReservedModule : public GameFrameModule {
public:
    int Priority() const override { return P; }
    // FinishInit is called directly because there is nothing to wait for; a module that gains
    // loading work must override this.
    void Init() override { FinishInit(); }
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override { IsInit = false; }
};

class ProcedureManager : public ReservedModule<90> {
public:
    HGAME_MODULE_NAMES("ProcedureManager", "GameFramework.ProcedureManager")
};
class ObjectPoolManager : public ReservedModule<70> {
public:
    HGAME_MODULE_NAMES("ObjectPoolManager", "GameFramework.ObjectPoolManager")
};
class TimeModule : public ReservedModule<60> {
public:
    HGAME_MODULE_NAMES("TimeModule", "GameFramework.TimeModule")
};
class RedDotModule : public ReservedModule<25> {
public:
    HGAME_MODULE_NAMES("RedDotModule", "GameFramework.RedDotModule")
};
class EffectModule : public ReservedModule<20> {
public:
    HGAME_MODULE_NAMES("EffectModule", "GameFramework.EffectModule")
};
class MineGameLogicModule : public ReservedModule<12> {
public:
    HGAME_MODULE_NAMES("MineGameLogicModule", "GameFramework.MineGameLogicModule")
};

}  // namespace GameFramework
