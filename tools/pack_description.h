// The content packer's input: what a game ships in the app and publishes as core and common patches, read
// from a small JSON description (docs/CONTENT_PACKER.md) and checked before anything is written.
#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ContentPacker {

// A description that cannot be packed; the text names the offending key and value.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of a package: its bytes come from a file below the source folder or from inline text.
struct EntrySource {
    std::string name;
    std::string type = "TextAsset";
    std::optional<std::filesystem::path> file;  // relative to the source folder
    std::string text;                           // used when file is not set
    bool sign = false;                          // a code module: gets a sibling "<name>.sig" entry
};

struct PackageSource {
    std::string name;        // the name the app asks for ("data/xrd.pelmor3d"), written into manifests
    std::string storedName;  // the file name in the app and on the server (derived when not given)
    std::vector<std::string> dependencies;
    std::vector<EntrySource> entries;
};

enum class Destination { App, Core, Common };
const char* DestinationName(Destination destination);

// One package in one destination's manifest.
struct Listing {
    std::string package;
    std::int32_t version = 0;  // the entry's patch level (the destination's version unless given)
};

struct DestinationPlan {
    bool present = false;
    std::int32_t version = 0;  // the manifest's ResourceVersion; for core and common their patch level
    std::string data;          // the manifest's ResourceVersionData
    std::string url;           // CoreResURL / CommonResURL (not used for the app)
    bool encrypted = false;    // the packages carry the 512-byte prefix; the header says so
    std::vector<Listing> packages;
};

struct PackDescription {
    std::string game;
    std::string packageName;
    std::string versionName;
    std::string platform = "Android";
    std::string shippedFolder;  // the folder the game's packages are shipped under in the app (game)
    bool encipherManifests = false;
    std::string versionRoot;  // server sub-folder of the version-file base URL ("" for the tree's root)
    std::string cdnRoot;      // server sub-folder of the CDN root
    nlohmann::ordered_json versionInfo;  // AppVersionInfo members other than the patch ones
    DestinationPlan app, core, common;
    std::vector<Destination> gameManifest;  // where the generated game manifest package goes
    std::optional<std::filesystem::path> privateKey;
    std::vector<PackageSource> packages;
    std::optional<std::vector<EntrySource>> resources;  // the built-in resources package
    // The project settings file's language members (GameFramework::ProjectSettings); the packer adds the
    // signing key's public key.
    std::optional<nlohmann::json> projectSettings;
    // The launcher scene's file (below the source folder), written to the data folder as the start scene.
    std::optional<std::string> startScene;

    const DestinationPlan& Plan(Destination d) const;
    DestinationPlan& Plan(Destination d);
    const PackageSource* FindPackage(const std::string& name) const;
    // Problems worth telling the publisher that do not stop the pack.
    std::vector<std::string> warnings;
};

// Reads and checks a description. Relative paths in it (the private key) are taken from baseDir. Throws
// DescriptionError for unknown keys, wrong types, names that are not plain, clashing names or folders,
// and references to packages that are not described.
PackDescription ParseDescription(const nlohmann::json& json, const std::filesystem::path& baseDir);
PackDescription LoadDescription(const std::filesystem::path& file);

// The stored name the packer derives for a package: the MD5 of its name (a plain file name).
std::string DerivedStoredName(const std::string& packageName);

}  // namespace ContentPacker
