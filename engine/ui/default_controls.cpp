// Ready-made UI objects.
#include "engine/ui/default_controls.h"

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

// Creates the object with a RectTransform from the start, which the static_cast relies on, then
// sizes it and adds the image.
GameObject* DefaultControls::CreateImage() {
    GameObject* go = GameObject::Create<RectTransform>("Image");
    static_cast<RectTransform*>(go->transform())->SetSizeDelta({100, 100});
    go->AddComponent<Image>();
    return go;
}

}  // namespace Engine
