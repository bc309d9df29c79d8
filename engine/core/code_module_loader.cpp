// Metadata blob checks and in-memory loading of code modules (memfd_create, then dlopen of /proc/self/fd/N).
#include "engine/core/code_module_loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace Engine {
namespace {

std::vector<CodeModuleLoader::MetadataRecord>& Metadata() {
    static std::vector<CodeModuleLoader::MetadataRecord> records;
    return records;
}
std::vector<std::string>& Modules() {
    static std::vector<std::string> modules;
    return modules;
}
// The records start afresh; what was mapped stays mapped (see LoadModule).
const bool kReset = Statics::OnReset(
    [] {
        Metadata().clear();
        Modules().clear();
    },
    Statics::Layer::Engine);

constexpr char kMagic[4] = {'H', 'G', 'A', 'M'};
constexpr std::size_t kMaxNameLength = 255;

std::uint32_t ReadLE(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}
void WriteLE(std::string& out, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool IsModuleName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

CodeModuleLoader::ModuleLoad Failed(std::string error) { return {false, std::move(error)}; }

}  // namespace

const char* ToString(AotMetadataMode mode) {
    switch (mode) {
        case AotMetadataMode::Consistent: return "Consistent";
        case AotMetadataMode::SuperSet: return "SuperSet";
    }
    return "Invalid";
}

const char* ToString(LoadMetadataResult result) {
    switch (result) {
        case LoadMetadataResult::Ok: return "Ok";
        case LoadMetadataResult::BadFormat: return "BadFormat";
        case LoadMetadataResult::UnsupportedVersion: return "UnsupportedVersion";
        case LoadMetadataResult::InvalidMode: return "InvalidMode";
        case LoadMetadataResult::AlreadyLoaded: return "AlreadyLoaded";
    }
    return "Unknown";
}

std::string CodeModuleLoader::MakeAotMetadata(std::string_view moduleName, std::string_view payload) {
    std::string out(kMagic, sizeof(kMagic));
    WriteLE(out, kMetadataVersion, 2);
    WriteLE(out, static_cast<std::uint32_t>(moduleName.size()), 2);
    out.append(moduleName);
    WriteLE(out, static_cast<std::uint32_t>(payload.size()), 4);
    out.append(payload);
    return out;
}

LoadMetadataResult CodeModuleLoader::LoadAotMetadata(std::span<const std::uint8_t> bytes,
                                                     AotMetadataMode mode) {
    if (mode != AotMetadataMode::Consistent && mode != AotMetadataMode::SuperSet)
        return LoadMetadataResult::InvalidMode;
    // Every size is checked against what is there before it is used.
    constexpr std::size_t kFixed = sizeof(kMagic) + 2 + 2;
    if (bytes.size() < kFixed || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return LoadMetadataResult::BadFormat;
    if (ReadLE(bytes, 4, 2) != kMetadataVersion) return LoadMetadataResult::UnsupportedVersion;
    const std::size_t nameLength = ReadLE(bytes, 6, 2);
    if (nameLength == 0 || bytes.size() - kFixed < nameLength + 4) return LoadMetadataResult::BadFormat;
    const std::string name(reinterpret_cast<const char*>(bytes.data() + kFixed), nameLength);
    if (!IsModuleName(name)) return LoadMetadataResult::BadFormat;
    const std::size_t payloadLength = ReadLE(bytes, kFixed + nameLength, 4);
    if (bytes.size() - kFixed - nameLength - 4 != payloadLength) return LoadMetadataResult::BadFormat;
    for (const auto& record : Metadata())
        if (record.module == name) return LoadMetadataResult::AlreadyLoaded;
    Metadata().push_back({name, mode, payloadLength});
    return LoadMetadataResult::Ok;
}

LoadMetadataResult CodeModuleLoader::LoadAotMetadata(std::string_view bytes, AotMetadataMode mode) {
    return LoadAotMetadata(AsBytes(bytes), mode);
}

const std::vector<CodeModuleLoader::MetadataRecord>& CodeModuleLoader::LoadedMetadata() { return Metadata(); }

CodeModuleLoader::ModuleLoad CodeModuleLoader::LoadModule(std::span<const std::uint8_t> bytes,
                                                          std::string_view name) {
    static constexpr std::uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
    if (bytes.size() < sizeof(kElfMagic) || std::memcmp(bytes.data(), kElfMagic, sizeof(kElfMagic)) != 0)
        return Failed("not a shared library");
    // The memory file's name is only a label (the kernel takes at most 249 bytes).
    const std::string label = IsModuleName(name) ? std::string(name.substr(0, 64)) : std::string("module");
    const int fd = memfd_create(label.c_str(), MFD_CLOEXEC);
    if (fd < 0) return Failed(std::string("memfd_create failed: ") + std::strerror(errno));
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
            close(fd);
            return Failed("cannot write the module to memory: " + reason);
        }
        written += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // The dynamic loader knows a loaded object by its path: an object already known under this path would be
    // handed back instead of loading these bytes.
    if (void* known = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(known);
        close(fd);
        return Failed("another object is already loaded as " + path);
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        close(fd);
        return Failed(std::string("cannot load: ") + (why ? why : "unknown error"));
    }
    // The memory file stays open with the module, so its path is never reused for another module's bytes
    // while this one is known under it.
    dlerror();
    void* entry = dlsym(handle, kEntryPoint);
    if (!entry) return Failed(std::string("no entry point ") + kEntryPoint);
    try {
        reinterpret_cast<void (*)()>(entry)();
    } catch (const std::exception& e) {
        return Failed(std::string("the entry point threw: ") + e.what());
    } catch (...) {
        return Failed("the entry point threw");
    }
    Modules().push_back(label);
    return {true, {}};
}

CodeModuleLoader::ModuleLoad CodeModuleLoader::LoadModule(std::string_view bytes, std::string_view name) {
    return LoadModule(AsBytes(bytes), name);
}

const std::vector<std::string>& CodeModuleLoader::LoadedModules() { return Modules(); }

}  // namespace Engine
