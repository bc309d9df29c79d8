// The run-time code loader: supplementary metadata blobs for ahead-of-time compiled modules, and game code
// modules (shared libraries) loaded from their bytes, which then register their components and scenes.
//
// A code module links none of the engine or the framework: it uses the executable's copy (the app exports
// its symbols), so it sees the same registry, world, scenes and statics. Checking where the bytes came from
// (the module's signature) is the caller's job and must come first: loading runs the module's code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// How a metadata blob must match the module it describes: exactly, or as a superset of it.
enum class AotMetadataMode : int { Consistent = 0, SuperSet = 1 };
const char* ToString(AotMetadataMode mode);

// LoadAotMetadata's answer: 0 for success, another value for each kind of refusal.
enum class LoadMetadataResult : int {
    Ok = 0,
    BadFormat = 1,           // not a metadata blob, cut short or with bytes after its end
    UnsupportedVersion = 2,  // a blob format this loader does not know
    InvalidMode = 3,         // a mode outside AotMetadataMode
    AlreadyLoaded = 4,       // metadata for that module was loaded before
};
const char* ToString(LoadMetadataResult result);

class CodeModuleLoader {
public:
    // The registration function every code module exports (see HGAME_CODE_MODULE_ENTRY).
    static constexpr const char* kEntryPoint = "HGameModuleRegister";

    // Metadata blob layout (little-endian): "HGAM", u16 format version (1), u16 module-name length n
    // (1..255), the module's name, u32 payload length p, the payload; nothing after it.
    static constexpr std::uint16_t kMetadataVersion = 1;
    // A well-formed blob describing moduleName (for the build tools and tests).
    static std::string MakeAotMetadata(std::string_view moduleName, std::string_view payload);

    struct MetadataRecord {
        std::string module;
        AotMetadataMode mode;
        std::size_t payloadSize;
    };
    // Checks the blob and records it for its module.
    static LoadMetadataResult LoadAotMetadata(std::span<const std::uint8_t> bytes, AotMetadataMode mode);
    static LoadMetadataResult LoadAotMetadata(std::string_view bytes, AotMetadataMode mode);
    static const std::vector<MetadataRecord>& LoadedMetadata();

    struct ModuleLoad {
        bool loaded = false;
        std::string error;  // why not, when not loaded
        explicit operator bool() const { return loaded; }
    };
    // Loads a shared library from memory (an anonymous memory file opened by the dynamic loader) and calls
    // its registration entry point. The module stays loaded for the life of the process, also when its entry
    // point is missing or throws (its static constructors have run by then; unloading could leave the
    // registrations they made pointing at unmapped code). name labels the module in logs and in the memory
    // file's name.
    static ModuleLoad LoadModule(std::span<const std::uint8_t> bytes, std::string_view name);
    static ModuleLoad LoadModule(std::string_view bytes, std::string_view name);
    // Names of the modules whose registration ran, in load order.
    static const std::vector<std::string>& LoadedModules();
};

}  // namespace Engine

// Defines a code module's registration function: HGAME_CODE_MODULE_ENTRY { Register...(); }
#define HGAME_CODE_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) void HGameModuleRegister()
