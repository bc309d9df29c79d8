// Tween stepping.
#include "engine/tween.h"

namespace Engine::Tweens {

void StepAll() {}

}  // namespace Engine::Tweens
