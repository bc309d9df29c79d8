// Tweens of UI and transform properties; each targets its component, so Tweens::Kill(component) stops it and
// destroying the component ends it silently.
#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class Slider;
class Transform;

namespace Tweens {

// The graphic's colour alpha.
std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration);
std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration);
// The whole colour, alpha included.
std::shared_ptr<Tweener<Engine::Color>> Recolor(Graphic* graphic, Engine::Color end, float duration);
std::shared_ptr<Tweener<Vector2>> AnchorPos(RectTransform* rect, Vector2 end, float duration);
// The slider's value, through SetValue (so listeners hear every step).
std::shared_ptr<Tweener<float>> Value(Slider* slider, float end, float duration);
std::shared_ptr<Tweener<Vector3>> LocalMove(Transform* transform, Vector3 end, float duration);
std::shared_ptr<Tweener<Vector3>> Scale(Transform* transform, Vector3 end, float duration);

}  // namespace Tweens
}  // namespace Engine
