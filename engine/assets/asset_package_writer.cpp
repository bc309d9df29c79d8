// Serialising asset packages.
#include "engine/assets/asset_package_writer.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/asset_package_format.h"
#include "engine/core/local_file.h"

namespace Engine {
namespace Format = AssetPackageFormat;

// Collects named, typed payloads in memory and serialises them as one package: header, index, then
// the payloads back to back. The typed helpers turn text or JSON into payload bytes and go through
// Add, which checks names and types. Build changes no state, so it can be repeated, with more
// entries added in between. The limit on the package name keeps the header size, 26 bytes plus the
// name, within its 16-bit field.
AssetPackageWriter::AssetPackageWriter(std::string packageName) : packageName_(std::move(packageName)) {
    if (packageName_.size() > 0xFFFF - Format::kFixedHeaderSize)
        throw std::invalid_argument("package name too long");
}

AssetPackageWriter& AssetPackageWriter::Add(std::string name, std::string type, std::string payload) {
    if (name.empty() || name.size() > Format::kMaxNameLength)
        throw std::invalid_argument("entry name must be 1 to 65535 bytes: '" + name + "'");
    if (type.empty() || type.size() > Format::kMaxNameLength)
        throw std::invalid_argument("entry type must be 1 to 65535 bytes (entry '" + name + "')");
    // Checked before anything is stored, so a refused entry leaves the writer unchanged.
    if (names_.count(name)) throw std::invalid_argument("duplicate entry name '" + name + "'");
    // The set takes a copy here because the next line moves the name away.
    names_.insert(name);
    entries_.push_back({std::move(name), std::move(type), std::move(payload)});
    return *this;
}

AssetPackageWriter& AssetPackageWriter::AddText(std::string name, std::string text) {
    return Add(std::move(name), std::string(Format::kTypeTextAsset), std::move(text));
}
AssetPackageWriter& AssetPackageWriter::AddPrefab(std::string name, const nlohmann::json& tree) {
    return Add(std::move(name), std::string(Format::kTypePrefab), tree.dump());
}
AssetPackageWriter& AssetPackageWriter::AddScene(std::string name, const nlohmann::json& scene) {
    return Add(std::move(name), std::string(Format::kTypeScene), scene.dump());
}
// The entry name is fixed, so a second call throws as a duplicate.
AssetPackageWriter& AssetPackageWriter::AddManifest(const std::vector<AssetBundleManifest::Bundle>& bundles) {
    return Add("AssetBundleManifest", std::string(Format::kTypeManifest),
               AssetBundleManifest(bundles).ToJson().dump());
}

std::string AssetPackageWriter::Build() const {
    std::string index;
    std::uint64_t payloadSize = 0;
    for (auto& e : entries_) {
        Format::PutU16(index, static_cast<std::uint16_t>(e.name.size()));
        index += e.name;
        Format::PutU16(index, static_cast<std::uint16_t>(e.type.size()));
        index += e.type;
        // Offsets count from the first payload byte: payloads of 5 and 3 bytes get offsets 0 and
        // 5, and the total becomes 8.
        Format::PutU64(index, payloadSize);
        Format::PutU64(index, e.payload.size());
        payloadSize += e.payload.size();
    }
    // Must precede the 32-bit casts below, which would silently drop the high bits.
    if (entries_.size() > 0xFFFFFFFFu || index.size() > 0xFFFFFFFFu)
        throw std::length_error("too many entries for one package");
    std::string out(Format::kMagic, 4);
    Format::PutU16(out, Format::kVersion);
    Format::PutU16(out, static_cast<std::uint16_t>(Format::kFixedHeaderSize + packageName_.size()));
    Format::PutU32(out, static_cast<std::uint32_t>(entries_.size()));
    Format::PutU32(out, static_cast<std::uint32_t>(index.size()));
    Format::PutU64(out, payloadSize);
    Format::PutU16(out, static_cast<std::uint16_t>(packageName_.size()));
    out += packageName_;
    out += index;
    // Same order as the index loop, which the offsets rely on.
    for (auto& e : entries_) out += e.payload;
    return out;
}

bool AssetPackageWriter::Write(const std::filesystem::path& path, std::string_view prefix,
                               std::string* error) const {
    // The prefix shifts no stored offset, since those are relative to the payload area.
    std::string bytes(prefix);
    bytes += Build();
    return WriteFileAtomic(path, bytes, error);
}

}  // namespace Engine
