// Reader of the framework's configuration tables.
#pragma once

namespace GameFramework {

class ConfigRead {
public:
    // Whether tables are read with the engine's JSON utility; cleared when the registry shuts down.
    static inline bool IsUserJsonUtility = false;
};

}  // namespace GameFramework
