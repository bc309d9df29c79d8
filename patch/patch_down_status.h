// The steps of a download as the progress event arguments name them.
#pragma once

namespace CommonGameModule::Patch {

enum class PatchDownStatus {
    Start = 0,
    RequestGameVersion = 1,
    ReadLocalPatchManifest = 2,
    GetWebPatchManifest = 3,
    CheckDownPatchManifest = 4,
    DownPatchManifest = 5,
    VerifyPatchManifest = 6,
    Complete = 7,
};

}  // namespace CommonGameModule::Patch
