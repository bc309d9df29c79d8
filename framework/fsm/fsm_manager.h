// The state-machine module: owns every machine by full name and ticks them in creation order.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/game_frame_module.h"
#include "framework/fsm/fsm_base.h"
#include "framework/fsm/i_fsm_manager.h"

namespace GameFramework {

// None of its operations needs the module to be initialised.
class FsmManager final : public GameFrameModule, public IFsmManager {
public:
    HGAME_MODULE_NAMES("FsmManager", "GameFramework.FsmManager")

    int Priority() const override { return 80; }
    void Init() override { FinishInit(); }
    void Start() override {}
    // Walks the update list by index against its current length: a machine destroyed during the walk
    // leaves the list at once, so the one behind it moves into its slot and waits for the next tick.
    void Update(float elapseSeconds, float realElapseSeconds) override;
    // Shuts every machine down in creation order, empties the module and clears IsInit.
    void Shutdown() override;

    int Count() const override { return static_cast<int>(m_Fsms.size()); }
    std::vector<std::shared_ptr<Fsm::FsmBase>> GetAllFsms() const override { return m_TempFsms; }

protected:
    std::shared_ptr<Fsm::FsmBase> FindFsm(std::string_view fullName) const override;
    void AddFsm(std::shared_ptr<Fsm::FsmBase> fsm) override;
    bool DestroyFsmByFullName(std::string_view fullName, const Fsm::FsmBase* only) override;

private:
    std::map<std::string, std::shared_ptr<Fsm::FsmBase>, std::less<>> m_Fsms;
    // The update list, in creation order.
    std::vector<std::shared_ptr<Fsm::FsmBase>> m_TempFsms;
};

}  // namespace GameFramework
