// Layout constants of the asset package container and the little-endian codecs its reader and writer share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::AssetPackageFormat {

inline constexpr char kMagic[4] = {'H', 'G', 'P', 'K'};
inline constexpr std::uint16_t kVersion = 1;
// magic, version, header size, entry count, index size, payload size, package name length.
inline constexpr std::size_t kFixedHeaderSize = 4 + 2 + 2 + 4 + 4 + 8 + 2;
// name length, type length, payload offset, payload size (names and types are at least one byte each).
inline constexpr std::size_t kMinIndexRecordSize = 2 + 1 + 2 + 1 + 8 + 8;
inline constexpr std::size_t kMaxNameLength = 0xFFFF;

// The entry types the engine itself understands; other engine parts register loaders for theirs.
inline constexpr std::string_view kTypeTextAsset = "TextAsset";
inline constexpr std::string_view kTypePrefab = "Prefab";
inline constexpr std::string_view kTypeScene = "Scene";
inline constexpr std::string_view kTypeManifest = "AssetBundleManifest";
inline constexpr std::string_view kTypeSpriteAtlas = "SpriteAtlas";
inline constexpr std::string_view kTypeFont = "Font";
inline constexpr std::string_view kTypeSprite = "Sprite";
inline constexpr std::string_view kTypeMaterial = "Material";

inline void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from a byte range; every read is bounds-checked and a short read sets failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    std::uint64_t Unsigned(int width) {
        if (failed_ || remaining() < static_cast<std::size_t>(width)) {
            failed_ = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(width);
        return v;
    }
    std::string Bytes(std::size_t count) {
        if (failed_ || remaining() < count) {
            failed_ = true;
            return {};
        }
        std::string s(bytes_.substr(pos_, count));
        pos_ += count;
        return s;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace Engine::AssetPackageFormat
