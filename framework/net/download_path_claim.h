// A process-wide claim on a download's target path, held while a transfer writes it: one writer per path.
#pragma once
#include <memory>
#include <set>
#include <string>

namespace GameFramework {

class DownloadPathClaim {
public:
    // Claims downloadPath for one transfer; null while another claim holds it. One path is the same as
    // another when both name the same file (after "." and "..", links and relative paths are resolved), or
    // when one is the other's temporary file ("<path>.download"), which the other's rename would replace.
    static std::unique_ptr<DownloadPathClaim> TryTake(const std::string& downloadPath,
                                                      const std::string& temporaryExtension);
    ~DownloadPathClaim();
    DownloadPathClaim(const DownloadPathClaim&) = delete;
    DownloadPathClaim& operator=(const DownloadPathClaim&) = delete;

    // The resolved path the claim is held on.
    const std::string& Key() const { return m_Key; }

private:
    using Registry = std::set<std::string>;
    DownloadPathClaim(std::shared_ptr<Registry> registry, std::string key);

    std::shared_ptr<Registry> m_Registry;
    std::string m_Key;
};

}  // namespace GameFramework
