// The result codes of a patch run: the local-read and cover side and the download side each keep one.
#pragma once
#include <string>

namespace CommonGameModule::Patch {

enum class ErrorCode {
    None = 0,
    // The remote record has no common patch; counts as success at the end of the download.
    IgnorePatch = 1,
    HttpError = 2,
    AppPatchManifestReadError = 3,
    AppVersionNull = 4,
    AppVersionReadException = 5,
    // Never set: a failure around the remote core manifest goes on to the common step without a code.
    CorePatchReadException = 6,
    CommonPatchReadException = 7,
};

// The member's name ("HttpError"); the number as text for a value outside the enumeration.
std::string ToString(ErrorCode code);

}  // namespace CommonGameModule::Patch
