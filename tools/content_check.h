// Reading a packed tree back before it is published: what each destination's manifest lists, and whether
// every file, package and code signature in it is what the manifests and the app's public key say.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack_description.h"

namespace ContentPacker {

// One package line of a manifest as it stands on disk.
struct ListedPackage {
    std::string name;
    std::string storedName;
    std::string md5;
    std::uint64_t size = 0;
    std::int32_t version = 0;
    bool encrypted =
        false;  // carries the 512-byte prefix: the manifest's header says so for all its packages
};

struct ListedDestination {
    Destination destination = Destination::App;
    std::filesystem::path manifest;  // the "ABFiles.txt" that was read
    std::string error;               // why it could not be read; "" when it was
    bool enciphered = false;         // stored in the enciphered (release) form
    std::int32_t resourceVersion = 0;
    std::string resourceVersionData;
    bool encrypted = false;
    std::vector<ListedPackage> packages;  // in manifest order
};

// The manifest of every destination the description has, below the data folder (app) and the server tree
// (core, common); an empty folder path leaves that side out. Enciphered manifests are deciphered under the
// build's file key. A manifest that is missing or unreadable is listed with its error.
std::vector<ListedDestination> ListContent(const PackDescription& description,
                                           const std::filesystem::path& data,
                                           const std::filesystem::path& server);

struct VerifyResult {
    std::vector<std::string> problems;
    int files = 0;       // package files checked against their manifest line
    int signatures = 0;  // code signatures checked against the public key
    bool ok() const { return problems.empty(); }
};

// Checks a packed tree against itself and its description:
// - each manifest is there, readable, in the form the app reads it (enciphered exactly when the description
//   says so), with the description's version, prefix flag and packages;
// - every file it lists is a plain name in its folder, with the listed size and MD5, opens as a package of
//   the listed name (after the prefix when the header says so);
// - every "<entry>.sig" in a package verifies over its module under publicKey (64 hexadecimal digits), and
//   every entry the description marks "sign" has one;
// - the version record names the description's core and common folders, the name table maps the game to
//   its shipped folder, and the built-in resources open and their signatures verify.
// Signatures without a public key are a problem of their own. Nothing is written.
VerifyResult VerifyContent(const PackDescription& description, const std::filesystem::path& data,
                           const std::filesystem::path& server, const std::optional<std::string>& publicKey);

}  // namespace ContentPacker
