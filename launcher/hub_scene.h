// The hub scene "GameFrameworkLoad": its component type for scenes that come from packages, and a scene of
// the same name built in code.
#pragma once

namespace HotGameStart {

// Adds GameFrameworkLoad to the component registry's built-in set (kept across resets; once per process),
// so a hub scene in a package can carry the component by its type name "GameFrameworkLoad".
void RegisterHubComponentTypes();

// Registers the scene "GameFrameworkLoad" built in code: one object "GameFrameworkLoad" holding the
// component. A scene of that name in a package loaded later takes its place.
void RegisterHubScene();

}  // namespace HotGameStart
