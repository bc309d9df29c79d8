// How the sounds of one playing node are combined.
#pragma once

namespace GameFramework {

enum class AudioCompositeType { Parallel = 1, Sequence = 2, Single = 3 };

}  // namespace GameFramework
