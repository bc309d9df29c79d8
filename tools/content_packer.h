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
// that failed, or signing without a key. Files written before the failure stay.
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
};

PackResult Pack(const PackDescription& description, const PackOptions& options);

}  // namespace ContentPacker
