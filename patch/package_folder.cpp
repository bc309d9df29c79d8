// The package folder's files asked about relative to the open folder.
#include "patch/package_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "patch/patch_define.h"

namespace CommonGameModule::Patch {

PackageFolder::~PackageFolder() {
    if (m_Fd >= 0) ::close(m_Fd);
}

std::optional<struct stat> PackageFolder::Status(std::string_view obfuscatorName) const {
    if (!m_Opened) {
        m_Fd = ::open(PatchDefine::PrePatchAseetsPath().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_Opened = true;
    }
    struct stat info {};
    if (m_Fd < 0) {
        const auto path = PatchDefine::PackagePath(obfuscatorName);
        if (!path || ::stat(path->c_str(), &info) != 0) return std::nullopt;
        return info;
    }
    if (!PatchDefine::IsPackageName(obfuscatorName)) return std::nullopt;
    // No file name is longer than NAME_MAX: such a name is no file, as stat of its path would say.
    if (obfuscatorName.size() > NAME_MAX) return std::nullopt;
    char name[NAME_MAX + 1];
    std::memcpy(name, obfuscatorName.data(), obfuscatorName.size());
    name[obfuscatorName.size()] = '\0';
    if (::fstatat(m_Fd, name, &info, 0) != 0) return std::nullopt;
    return info;
}

}  // namespace CommonGameModule::Patch
