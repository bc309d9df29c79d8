// The model press and its UI test.
#include "components/model_click.h"

#include "framework/ui/utils.h"

namespace GameFramework {

void ModelClick::OnMouseDown() { MouseDown(); }

void ModelClick::MouseDown() {
    if (Utils::IsClickOnUI() && NeedCheck()) return;
    pelmorEvent.Invoke();
}

bool ModelClick::NeedCheck() { return needCheck; }

}  // namespace GameFramework
