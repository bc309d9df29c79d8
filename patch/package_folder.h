// The package folder held open for a run of questions about its files, so that each asks about one name
// in it rather than walking the folder's whole path again.
#pragma once
#include <sys/stat.h>

#include <optional>
#include <string_view>

namespace CommonGameModule::Patch {

class PackageFolder {
public:
    // The package folder (PatchDefine::PrePatchAseetsPath), opened at the first question, so holding one
    // costs nothing while no file is asked about; one that cannot be opened is asked by path.
    PackageFolder() = default;
    ~PackageFolder();
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    // The status of the stored file of that name, a link followed, as a reader of its path finds it; nullopt
    // when there is none. A name that is not a plain file name is refused as PatchDefine::PackagePath
    // refuses it (with its error line), and nothing is asked.
    std::optional<struct stat> Status(std::string_view obfuscatorName) const;

private:
    mutable bool m_Opened = false;
    mutable int m_Fd = -1;
};

}  // namespace CommonGameModule::Patch
