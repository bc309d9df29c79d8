// An output folder rebuilt beside itself and swapped into place only when complete, so that a failed or
// interrupted pack leaves the folder exactly as it was and a reader never sees half of a new output.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ContentPacker {

class StagedFolder {
public:
    // Prepares a sibling of target (".<name>.pack-<n>") holding what target holds now, as hard links (a
    // copy where links cannot be made): the packer writes every file by temporary name and rename, so the
    // old tree's files are never changed through their links. target need not exist yet. Throws
    // std::runtime_error when the staging folder cannot be made.
    explicit StagedFolder(std::filesystem::path target);
    // Removes the staging folder unless Commit succeeded.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // What dead packs left beside target (their staging and parking folders), removed before this one
    // stages: an interrupted pack cannot clean up after itself.
    const std::vector<std::filesystem::path>& removedLeftovers() const { return removedLeftovers_; }

    // Where the new output is written.
    const std::filesystem::path& staging() const { return staging_; }
    // The folder being replaced, as an absolute path (a symbolic link to a folder stands for its target).
    const std::filesystem::path& target() const { return target_; }

    // Puts the staged tree in target's place: one atomic exchange where the file system offers it (the old
    // tree is then removed), else two renames. Throws std::runtime_error when the target cannot be
    // replaced; target then still holds the old tree.
    void Commit();

    // The absolute, normalised form of a folder path as StagedFolder uses it (no final separator; a symbolic
    // link to a folder resolved), so that callers can compare folders.
    static std::filesystem::path Normalise(const std::filesystem::path& folder);

private:
    void Mirror();
    void RemoveLeftovers();

    std::filesystem::path target_;
    std::filesystem::path staging_;
    bool committed_ = false;
    std::vector<std::filesystem::path> removedLeftovers_;
};

}  // namespace ContentPacker
