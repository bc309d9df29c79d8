// Base of raycasters: what the event system asks to find the objects under a pointer, and how results rank.
#pragma once
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event_data.h"

namespace Engine {

class BaseRaycaster : public Component {
public:
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const = 0;
    // Results of raycasters with a higher priority come first; the lowest value means "no preference".
    virtual int sortOrderPriority() const { return std::numeric_limits<int>::min(); }
    virtual int renderOrderPriority() const { return std::numeric_limits<int>::min(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
