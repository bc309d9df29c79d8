// The content packer: builds a game's packages from a source folder and a description, and writes the app's
// data folder and the content server's tree (docs/CONTENT_PACKER.md).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pack_description.h"

namespace ContentPacker {

// A pack that could not be completed: a missing or unreadable source file, a bad entry payload, a write
// that failed, signing without a key, a private key inside a folder that is packed or published, or output
// folders inside each other. The output folders then hold exactly what they held before.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackOptions {
    std::filesystem::path source;  // the folder entry files are read from
    std::filesystem::path data;    // the app's data folder; empty: not written
    std::filesystem::path server;  // the content server's tree; empty: not written
    // Overrides the description's signing.privateKey.
    std::optional<std::filesystem::path> privateKey;
    // Removes the stale files (see PackResult::stale) instead of only naming them.
    bool removeStale = false;
};

struct WrittenFile {
    std::filesystem::path path;
    std::string md5;
    std::int64_t size = 0;
};

struct PackResult {
    std::vector<WrittenFile> files;     // in the order written
    std::vector<std::string> warnings;  // the description's and the pack's
    std::string publicKey;              // the signing key's text form, when something was signed
    // Files that an earlier pack left in the folders this pack writes and that this pack did not write (a
    // renamed package's old file, an old shipped folder): in the data folder everything below its
    // streaming-assets folders and "Resources.pkg"; in the server tree the files directly in the version,
    // core and common folders. Paths below the source folder never count. Removed when removeStale was set.
    std::vector<std::filesystem::path> stale;
    bool staleRemoved = false;
    // What interrupted packs left beside the destinations (hidden staging folders), removed by this one.
    std::vector<std::filesystem::path> removedLeftovers;
};

// Builds the whole output beside each destination folder and moves it into place only once complete: a
// failed pack leaves the destinations as they were. The data folder is replaced before the server tree.
PackResult Pack(const PackDescription& description, const PackOptions& options);

}  // namespace ContentPacker
