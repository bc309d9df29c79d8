// Which generation of content-server key the app's region uses.
#pragma once

namespace GameFramework {

enum class CdnType { Old = 0, New = 1 };

}  // namespace GameFramework
