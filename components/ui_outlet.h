// The named objects of a UI screen, named in the screen's package JSON and given to the framework's outlet
// lookup (OutletObjects) through IUIoutlet.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "framework/core/full_type_name.h"
#include "framework/ui/i_ui_outlet.h"

namespace GameFramework {

class UIOutlet : public Engine::Component, public IUIoutlet {
public:
    HGAME_FULL_TYPE_NAME(UIOutlet, "GameFramework.UIOutlet")

    // The outlets; data names this field "OutletInfos" (the interface's accessor has that name here).
    std::vector<OutletInfo> m_OutletInfos;

    Engine::GameObject* MgameObject() const override { return gameObject(); }
    const std::vector<OutletInfo>& OutletInfos() const override { return m_OutletInfos; }
};

}  // namespace GameFramework
