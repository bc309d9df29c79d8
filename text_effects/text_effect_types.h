// The text effects' component types that data names: rich text, typewriter, outline, relative canvas,
// vertical gradient and the background scaler (under its two names).
#pragma once

namespace UIComponment {

// Adds them to the component registry's built-in set (kept across Statics resets); once per process, before
// anything that names them is made from data. The engine's UI types come with them.
void RegisterTextEffectTypes();

}  // namespace UIComponment
