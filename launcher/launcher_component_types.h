// The launcher's component types that its scene and its screen assets name ("HotGameStart.HManager", ...).
#pragma once

namespace HotGameStart {

// Adds them (and the engine's UI types and the text effects' background scaler they use) to the component
// registry's built-in set, once per process; before the launcher scene or a screen is made from data.
void RegisterLauncherComponentTypes();

}  // namespace HotGameStart
