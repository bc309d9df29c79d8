// Names of the result codes, as reports and log lines carry them.
#include "patch/error_code.h"

namespace CommonGameModule::Patch {

// Each enumerator returns its own spelling from its case; there is no default, so an enumerator
// added without a case here would come out as its number.
std::string ToString(ErrorCode code) {
    switch (code) {
        case ErrorCode::None: return "None";
        case ErrorCode::IgnorePatch: return "IgnorePatch";
        case ErrorCode::HttpError: return "HttpError";
        case ErrorCode::AppPatchManifestReadError: return "AppPatchManifestReadError";
        case ErrorCode::AppVersionNull: return "AppVersionNull";
        case ErrorCode::AppVersionReadException: return "AppVersionReadException";
        case ErrorCode::CorePatchReadException: return "CorePatchReadException";
        case ErrorCode::CommonPatchReadException: return "CommonPatchReadException";
    }
    // Reached only when no case matched: static_cast<ErrorCode>(8) gives "8", so the text is never
    // empty.
    return std::to_string(static_cast<int>(code));
}

}  // namespace CommonGameModule::Patch
