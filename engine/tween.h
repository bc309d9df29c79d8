// Tweens of values over scaled or unscaled time; stepped once per frame by the player.
#pragma once

namespace Engine::Tweens {

// Frame step.
void StepAll();

}  // namespace Engine::Tweens
