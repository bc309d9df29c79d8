// Asset packages: opening and validating the container, entry lookup and loading, scenes, the loaded list.
#include "engine/assets/asset_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/asset_load_queue.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/asset_package_format.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "engine/core/strings.h"
#include "engine/core/world.h"

namespace Engine {
namespace {
namespace Format = AssetPackageFormat;

// The list holds strong references, so a listed package stays open until Unload or a reset, even
// if the caller drops its pointer. Packages opened with OpenUnlisted do not appear here.
struct PackageState {
    std::vector<std::shared_ptr<AssetPackage>> loaded;  // load order
};
PackageState& S() {
    static PackageState s;
    return s;
}

// Reads exactly size bytes or returns false. pread may deliver less than asked, so the loop
// continues from where it stopped, and a signal just repeats the call. Zero bytes read means the
// end of the file, which counts as failure. The descriptor's own position is not used, so whole
// reads and frame-stepped reads can share one descriptor.
bool ReadAt(int fd, char* out, std::uint64_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// "Loading/logos_mm.png" -> "Loading/logos_mm"; a dot in a folder name is not an extension.
std::string_view WithoutExtension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A leading dot belongs to the name as well: ".hidden" and "a/.hidden" are returned whole, and
    // so is "v1.2/logo", whose dot comes before the last slash.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot == 0 ||
        dot == slash + 1)
        return name;
    return name.substr(0, dot);
}
std::string_view LastPart(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}
}  // namespace

// The jobs that load packages and their assets across frames.
class AssetPackageJobs {
public:
    static std::shared_ptr<AssetPackage> Open(const std::string& path, std::uint64_t offset, bool listed);
    static void AddAssetLoad(std::shared_ptr<AssetPackage> package, std::vector<std::size_t> indices,
                             std::shared_ptr<AssetPackageRequest> request);
    static void RegisterScenes(const std::shared_ptr<AssetPackage>& package);
    // May be called repeatedly, since the descriptor is set to -1 after closing; the destructor
    // relies on the same mark. Clearing loaded_ makes later operations on a package that somebody
    // still holds fail through CheckLoaded instead of reading from a closed descriptor.
    static void Close(AssetPackage& package) {
        if (package.fd_ >= 0) ::close(package.fd_);
        package.fd_ = -1;
        package.loaded_ = false;
    }
};

namespace {
const bool kReset = Statics::OnReset(
    [] {
        // Packages are closed before the list is dropped because others may still hold them; those
        // holders then see an unloaded package rather than an open one that is missing from the
        // list.
        for (auto& p : S().loaded) AssetPackageJobs::Close(*p);
        S() = PackageState{};
    },
    Statics::Layer::Engine);

// Parses and checks the header and index against the real file size; never trusts a size it read.
bool ReadIndex(int fd, std::uint64_t fileSize, std::uint64_t offset, std::string& name,
               std::uint64_t& payloadStart, std::vector<AssetPackage::Entry>& entries, std::string& error) {
    // offset is where the package begins inside the file, so a package may be embedded in a larger
    // one. Testing offset first keeps the subtraction from wrapping below zero.
    if (offset > fileSize || fileSize - offset < Format::kFixedHeaderSize) {
        error = "the file is too short for a package header";
        return false;
    }
    const std::uint64_t available = fileSize - offset;
    std::string fixed(Format::kFixedHeaderSize, '\0');
    if (!ReadAt(fd, fixed.data(), fixed.size(), offset)) {
        error = "cannot read the header";
        return false;
    }
    Format::Reader header(fixed);
    if (header.Bytes(4) != std::string_view(Format::kMagic, 4)) {
        error = "not an asset package (bad magic)";
        return false;
    }
    const auto version = header.Unsigned(2);
    if (version != Format::kVersion) {
        error = "unsupported format version " + std::to_string(version);
        return false;
    }
    const std::uint64_t headerSize = header.Unsigned(2);
    const std::uint64_t count = header.Unsigned(4);
    const std::uint64_t indexSize = header.Unsigned(4);
    const std::uint64_t payloadSize = header.Unsigned(8);
    const std::uint64_t nameLength = header.Unsigned(2);
    // The package name follows the fixed fields, so the header has to be large enough to contain
    // it. A larger header is accepted, and the bytes between the name and the index are skipped.
    if (headerSize < Format::kFixedHeaderSize + nameLength) {
        error = "the header size is smaller than its fields";
        return false;
    }
    // Each size is compared with what remains after the earlier ones, so no sum can overflow. With
    // 100 bytes available, a header of 30 and an index of 50, a payload of 20 passes and 21 is
    // refused. The order matters: each test makes the next subtraction valid. Bytes after the
    // payload are allowed.
    if (headerSize > available || indexSize > available - headerSize ||
        payloadSize > available - headerSize - indexSize) {
        // The header and index sizes are at most 16 and 32 bits wide; only the payload size can carry the
        // sum past 64 bits, and a wrapped sum would print as a small number.
        const std::uint64_t fixedPart = headerSize + indexSize;
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        const std::string described = payloadSize > kMax - fixedPart
                                          ? "more than " + std::to_string(kMax)
                                          : std::to_string(fixedPart + payloadSize);
        error = "truncated: the header describes " + described + " bytes but the file holds " +
                std::to_string(available) + " after offset " + std::to_string(offset);
        return false;
    }
    // Limits count by the bytes actually present before entries.reserve uses it; otherwise a small
    // file claiming billions of entries would cause a huge allocation.
    if (count > indexSize / Format::kMinIndexRecordSize) {
        error = "the index is too small for " + std::to_string(count) + " entries";
        return false;
    }
    name.assign(nameLength, '\0');
    std::string index(indexSize, '\0');
    if (!ReadAt(fd, name.data(), nameLength, offset + Format::kFixedHeaderSize) ||
        !ReadAt(fd, index.data(), indexSize, offset + headerSize)) {
        error = "cannot read the index";
        return false;
    }
    Format::Reader in(index);
    std::uint64_t payloadEnd = 0;  // end of the previous entry's payload
    entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        AssetPackage::Entry e;
        e.name = in.Bytes(in.Unsigned(2));
        e.type = in.Bytes(in.Unsigned(2));
        e.offset = in.Unsigned(8);
        e.size = in.Unsigned(8);
        // One check after the four reads covers a record cut at any field, and it comes before any
        // of the values are used.
        if (in.failed()) {
            error = "index record " + std::to_string(i) + " is cut short";
            return false;
        }
        if (e.name.empty() || e.type.empty()) {
            error = "index record " + std::to_string(i) + " has an empty name or type";
            return false;
        }
        // Written as a subtraction for the same reason as the size checks above: in a payload area
        // of 100 bytes, an entry at offset 90 may hold 10 bytes, and 11 are refused without
        // computing a sum that could wrap.
        if (e.offset > payloadSize || e.size > payloadSize - e.offset) {
            error = "entry '" + e.name + "' lies outside the payload area";
            return false;
        }
        // Payloads follow each other in index order without sharing bytes, so loading every entry never
        // reads (or allocates) more than the payload area, which the file's size bounds.
        if (e.offset < payloadEnd) {
            error = "entry '" + e.name + "' overlaps or precedes the payload of the entry before it";
            return false;
        }
        // Gaps between payloads are accepted, and an empty entry may start exactly where the
        // previous one ended.
        payloadEnd = e.offset + e.size;
        entries.push_back(std::move(e));
    }
    // The record count and the index size must agree exactly; leftover bytes mean that one of them
    // is wrong.
    if (in.remaining() != 0) {
        error = "the index has " + std::to_string(in.remaining()) + " bytes after its last record";
        return false;
    }
    // This is a position in the file, while entry offsets count from the start of the payload
    // area. ReadEntry and the asynchronous load add the two.
    payloadStart = offset + headerSize + indexSize;
    return true;
}

}  // namespace

// Each name is registered once per package, above whatever registration of it came before; unloading the
// package removes only its own registrations, so what it shadowed is loadable again.
void AssetPackageJobs::RegisterScenes(const std::shared_ptr<AssetPackage>& package) {
    // Two scenes of one package can share a short name: with "a/one.scene" and "b/one.scene", the
    // first gets "one" and the second can be reached by its full name alone. The set also stops a
    // package from shadowing its own registration.
    std::set<std::string> registered;
    const auto& entries = package->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type != Format::kTypeScene) continue;
        const std::string full = entries[i].name;
        const std::string shortName(WithoutExtension(LastPart(full)));
        // The builder is handed to SceneManager, and a strong pointer inside it would keep the
        // package alive for as long as the builder exists.
        std::weak_ptr<AssetPackage> weak = package;
        auto builder = [weak, i, shortName] {
            auto p = weak.lock();
            // Both tests are needed: the package object may be destroyed, or it may be unloaded
            // while somebody still holds it.
            if (!p || !p->isLoaded()) {
                Debug::LogError("AssetPackage: the scene '" + shortName +
                                "' is gone with its unloaded package");
                return;
            }
            std::string bytes;
            // The scene's bytes are read and parsed anew on each build and are not kept in the
            // slot table. ReadEntry logs its own failures.
            if (!p->ReadEntry(i, bytes)) return;
            auto tree = nlohmann::json::parse(bytes, nullptr, false);
            if (tree.is_discarded()) {
                Debug::LogError("AssetPackage: the scene '" + shortName + "' in '" + p->name() +
                                "' is not valid JSON");
                return;
            }
            ObjectTree::BuildScene(tree, p->Resolver(), p->name() + ":" + shortName);
        };
        for (const std::string& n : {shortName, full}) {
            if (!registered.insert(n).second) continue;  // a scene at the top level without an extension
            if (SceneManager::HasScene(n))
                Debug::LogWarning("AssetPackage: the scene '" + n + "' of '" + package->name() + "' in '" +
                                  package->path() +
                                  "' shadows a scene of the same name until the package is unloaded");
            package->sceneRegistrations_.push_back(SceneManager::RegisterScene(n, builder));
        }
    }
}
// The steps go from cheap checks to visible effects: open, validate the file and its index, reject
// duplicates, and only then list the package and register its scenes. A failure at any point
// returns null and leaves neither a list entry nor a scene behind.
std::shared_ptr<AssetPackage> AssetPackageJobs::Open(const std::string& path, std::uint64_t offset,
                                                     bool listed) {
    auto fail = [&](const std::string& why) {
        Debug::LogError("AssetPackage: cannot load '" + path + "' at offset " + std::to_string(offset) +
                        ": " + why);
        return nullptr;
    };
    // Non-blocking, so that a FIFO or a device at the path cannot stall the open; only regular files are
    // read, and reads of a regular file ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    // Once fd_ is set, the package owns the descriptor, and its destructor closes it on every
    // early return below.
    std::shared_ptr<AssetPackage> package(new AssetPackage());
    package->fd_ = fd;
    package->path_ = path;
    package->offset_ = offset;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    std::string error;
    // The order of the operands matters: IndexNames works on entries_, which ReadIndex must have
    // filled successfully first.
    if (!ReadIndex(fd, static_cast<std::uint64_t>(st.st_size), offset, package->name_, package->payloadStart_,
                   package->entries_, error) ||
        !package->IndexNames(error))
        return fail(error);
    package->loadedAssets_.resize(package->entries_.size());
    // An unlisted package skips the duplicate check and registers no scenes, so it can be opened
    // beside a listed one of the same file. Other packages' resolvers do not search it.
    if (!listed) return package;
    package->fileKey_ = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    // Device and inode identify the file, so another path or a link to it is still recognised. The
    // offset is not part of the key, so a second package inside the same file is refused too.
    // Packages with an empty name are compared by file alone.
    for (auto& other : S().loaded)
        if (other->fileKey_ == package->fileKey_ ||
            (!package->name_.empty() && other->name_ == package->name_)) {
            Debug::LogError(
                "AssetPackage: the package '" + package->name_ + "' in '" + path +
                "' can't be loaded because another package with the same files is already loaded ('" +
                other->path_ + "').");
            return nullptr;
        }
    S().loaded.push_back(package);
    RegisterScenes(package);
    return package;
}

std::shared_ptr<AssetPackage> AssetPackage::LoadFromFile(const std::string& path, std::uint64_t offset) {
    return AssetPackageJobs::Open(path, offset, true);
}

std::shared_ptr<AssetPackage> AssetPackage::OpenUnlisted(const std::string& path, std::uint64_t offset) {
    return AssetPackageJobs::Open(path, offset, false);
}

// Opening happens in a single step on a later frame than the call. The job is done whether or not
// the open worked: on failure the request completes with a null package_.
std::shared_ptr<AssetPackageCreateRequest> AssetPackage::LoadFromFileAsync(const std::string& path,
                                                                           std::uint64_t offset) {
    auto request = std::make_shared<AssetPackageCreateRequest>();
    AssetLoadQueue::Add([request, path, offset](std::size_t& budget) {
        request->package_ = AssetPackageJobs::Open(path, offset, true);
        // The header and index are read whole, even when they exceed what is left of the frame's
        // budget. The minimum stops the unsigned budget from wrapping: with 1000 bytes left and
        // 3000 read, it becomes 0.
        if (request->package_)  // the header and index were read this frame
            budget -= std::min<std::uint64_t>(budget, request->package_->payloadStart_ - offset);
        World::Guard(nullptr, "asset package load", [&] { request->Complete(); });
        return true;
    });
    return request;
}

std::vector<std::shared_ptr<AssetPackage>> AssetPackage::GetAllLoadedAssetPackages() { return S().loaded; }

void AssetPackage::UnloadAllAssetPackages(bool unloadAllObjects) {
    // Iterates over a copy because each Unload erases its package from the list.
    auto loaded = S().loaded;
    for (auto& p : loaded) p->Unload(unloadAllObjects);
}

AssetPackage::~AssetPackage() {
    if (fd_ >= 0) ::close(fd_);
}

std::string AssetPackage::ToString() const { return name_ + " (AssetPackage)"; }

bool AssetPackage::IsAsset(std::size_t index) const { return entries_[index].type != Format::kTypeScene; }

// Builds the three lookup tables that Match searches. "UI/Logo.png" is stored under its exact
// name, under "ui/logo.png" ignoring case, and under the stem "ui/logo". Exact names must be
// unique, while names differing only in case, or sharing a stem, collect in one list in index
// order.
bool AssetPackage::IndexNames(std::string& error) {
    names_.exact.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& n = entries_[i].name;
        if (!names_.exact.emplace(n, i).second) {
            error = "two entries are named '" + n + "'";
            return false;
        }
        names_.caseless[AsciiLower(n)].push_back(i);
        // A name without an extension is its own stem: the tiers above always find it first.
        const std::string_view stem = WithoutExtension(n);
        if (stem.size() != n.size()) names_.stems[AsciiLower(stem)].push_back(i);
    }
    return true;
}

// The best match comes first, and callers walk the list until one fits. With entries "a/Logo.png"
// and "a/logo.png", asking for "a/logo.png" gives the second and then the first; asking for
// "a/logo" finds both by stem, in index order. Scenes are included, so callers filter with
// IsAsset.
std::vector<std::size_t> AssetPackage::Match(std::string_view name) const {
    // Each entry belongs to the first tier it matches: the exact name, the name ignoring case, the stem.
    std::vector<std::size_t> out;
    if (auto it = names_.exact.find(std::string(name)); it != names_.exact.end()) out.push_back(it->second);
    const std::string lower = AsciiLower(name);
    if (auto it = names_.caseless.find(lower); it != names_.caseless.end())
        for (auto i : it->second)
            if (entries_[i].name != name) out.push_back(i);
    if (auto it = names_.stems.find(lower); it != names_.stems.end())
        for (auto i : it->second)
            if (!EqualsIgnoreCaseAscii(entries_[i].name, name)) out.push_back(i);
    return out;
}

// Answers from the index without loading anything, so true does not promise that the entry will
// load. On an unloaded package it returns false without logging, which the resolver relies on when
// it probes packages.
bool AssetPackage::Contains(std::string_view name) const {
    if (!loaded_) return false;
    for (auto i : Match(name))
        if (IsAsset(i)) return true;
    return false;
}

std::vector<std::string> AssetPackage::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (!loaded_) return out;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (IsAsset(i)) out.push_back(entries_[i].name);
    return out;
}

std::vector<std::string> AssetPackage::GetAllScenePaths() const {
    std::vector<std::string> out;
    if (!loaded_) return out;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!IsAsset(i)) out.push_back(entries_[i].name);
    return out;
}

bool AssetPackage::CheckLoaded(const char* operation) const {
    if (loaded_) return true;
    Debug::LogError(std::string("AssetPackage: ") + operation + " on the unloaded package '" + name_ + "'");
    return false;
}

// An index out of range fails silently, the other failures log. After a short read out is emptied,
// so the caller is not left with a partly filled buffer padded with zeros.
bool AssetPackage::ReadEntry(std::size_t index, std::string& out) {
    if (index >= entries_.size() || !CheckLoaded("a read")) return false;
    const Entry& e = entries_[index];
    out.assign(e.size, '\0');
    if (ReadAt(fd_, out.data(), e.size, payloadStart_ + e.offset)) return true;
    out.clear();
    Debug::LogError("AssetPackage: '" + path_ + "' ended before the entry '" + e.name +
                    "' (the file was truncated or changed)");
    return false;
}

// Turns an entry into its asset once and keeps it in the slot, so later calls return true at once.
// With payload set, the bytes come from there and are moved out; otherwise they are read here. A
// failed load leaves the slot unfilled, so the next request tries again.
bool AssetPackage::LoadEntry(std::size_t index, std::string* payload) {
    Loaded& slot = loadedAssets_[index];
    if (slot.done) return true;
    const Entry& e = entries_[index];
    // Without this test, a loader that looks up its own entry would recurse without end. The flag
    // also catches longer circles, such as a loading b while b asks for a.
    if (slot.loading) {  // a loader looking its own entry up, directly or through others
        Debug::LogError("AssetPackage: the entry '" + e.name + "' in '" + name_ +
                        "' refers to itself while loading");
        return false;
    }
    AssetLoadContext context;
    context.entryName = e.name;
    context.type = e.type;
    // Requires the package to be owned by a shared_ptr. The context also keeps the package alive
    // while the loader runs.
    context.package = shared_from_this();
    if (payload)
        context.payload = std::move(*payload);
    else if (!ReadEntry(index, context.payload))
        return false;
    // Set after the bytes are in hand, so a failed read does not leave the entry marked as loading
    // and blocked for later calls.
    slot.loading = true;
    auto asset = AssetLoaders::Load(context);
    if (index < loadedAssets_.size()) loadedAssets_[index].loading = false;
    if (!asset) {
        Debug::LogError("AssetPackage: cannot load '" + e.name + "' (" + e.type + ") from '" + name_ +
                        "': " + context.error);
        return false;
    }
    // An entry "Loading/logos_mm.png" gives the name "logos_mm"; a name the loader has set itself
    // is kept.
    if (asset->name().empty()) asset->SetName(std::string(WithoutExtension(LastPart(e.name))));
    // Re-fetched: the slot table is replaced if the loader unloaded the package.
    Loaded& filled = loadedAssets_[index];
    filled.done = true;
    filled.main = std::move(asset);
    filled.subAssets = std::move(context.subAssets);
    return true;
}

// The main asset goes first and its sub-assets after it. The resolver depends on this order when
// it skips element 0 to search the sub-assets. An entry that has not been loaded adds nothing.
void AssetPackage::CollectEntry(std::size_t index, std::vector<std::shared_ptr<Asset>>& out) const {
    const Loaded& slot = loadedAssets_[index];
    if (!slot.done) return;
    out.push_back(slot.main);
    out.insert(out.end(), slot.subAssets.begin(), slot.subAssets.end());
}

std::shared_ptr<Asset> AssetPackage::LoadAssetMatching(std::string_view name,
                                                       const std::function<bool(const Asset&)>& accepts) {
    if (!CheckLoaded("LoadAsset")) return nullptr;
    // A match that is a scene, fails to load or is turned down by accepts does not end the search;
    // the next one is tried. An asset that was turned down stays loaded in its slot.
    for (auto i : Match(name)) {
        if (!IsAsset(i) || !LoadEntry(i)) continue;
        auto& main = loadedAssets_[i].main;
        if (!accepts || accepts(*main)) return main;
    }
    return nullptr;
}

std::shared_ptr<Asset> AssetPackage::LoadAsset(std::string_view name) {
    return LoadAssetMatching(name, nullptr);
}

std::vector<std::shared_ptr<Asset>> AssetPackage::LoadAssetWithSubAssets(std::string_view name) {
    std::vector<std::shared_ptr<Asset>> out;
    if (!CheckLoaded("LoadAssetWithSubAssets")) return out;
    for (auto i : Match(name))
        if (IsAsset(i) && LoadEntry(i)) {
            // Stops at the first match that loads, so the result holds the assets of a single
            // entry.
            CollectEntry(i, out);
            break;
        }
    return out;
}

// Entries that fail to load are logged and left out, so the result can be shorter than
// GetAllAssetNames, and longer where entries have sub-assets.
std::vector<std::shared_ptr<Asset>> AssetPackage::LoadAllAssets() {
    std::vector<std::shared_ptr<Asset>> out;
    if (!CheckLoaded("LoadAllAssets")) return out;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (IsAsset(i) && LoadEntry(i)) CollectEntry(i, out);
    return out;
}

// Queues one job that loads the given entries in order, spreading the reading over frames. With a
// budget of 4 MiB per frame and no other jobs, a first entry of 10 MiB takes 4, 4 and 2 MiB, and
// the 2 MiB left in the third frame go to the next entry. Parsing happens in one piece once an
// entry's bytes are complete.
void AssetPackageJobs::AddAssetLoad(std::shared_ptr<AssetPackage> package, std::vector<std::size_t> indices,
                                    std::shared_ptr<AssetPackageRequest> request) {
    struct Progress {
        std::size_t next = 0;
        std::string buffer;
        std::uint64_t read = 0;
        bool reading = false;
    };
    // The position lives behind a shared pointer because the step is a const call and could not
    // change a value it captured.
    auto state = std::make_shared<Progress>();
    AssetLoadQueue::Add([package, indices = std::move(indices), request, state](std::size_t& budget) {
        auto& s = *state;
        // The package may be unloaded between two steps, which closes its descriptor, so loaded_
        // is tested before each entry is touched. The job then ends early and the request
        // completes without assets. An empty index list also completes, in the first step.
        while (package->loaded_ && s.next < indices.size()) {
            const std::size_t index = indices[s.next];
            const auto& entry = package->entries_[index];
            if (!package->loadedAssets_[index].done) {
                if (!s.reading) {
                    s.buffer.assign(entry.size, '\0');
                    s.read = 0;
                    s.reading = true;
                }
                while (s.read < entry.size) {
                    if (budget == 0) {
                        // Progress counts finished entries, not bytes: while the second of four is
                        // being read it shows 0.25.
                        request->SetProgress(static_cast<float>(s.next) / static_cast<float>(indices.size()));
                        // Returning false keeps the job queued, and s.read holds the position from
                        // which the next frame continues.
                        return false;
                    }
                    const std::uint64_t n = std::min<std::uint64_t>(budget, entry.size - s.read);
                    if (!ReadAt(package->fd_, s.buffer.data() + s.read, n,
                                package->payloadStart_ + entry.offset + s.read)) {
                        Debug::LogError("AssetPackage: '" + package->path_ + "' ended before the entry '" +
                                        entry.name + "' (the file was truncated or changed)");
                        break;
                    }
                    s.read += n;
                    budget -= static_cast<std::size_t>(n);
                }
                // After a failed read s.read is short of the size, so the entry is not parsed. An
                // empty entry needs no read and is loaded from an empty buffer.
                if (s.read == entry.size) package->LoadEntry(index, &s.buffer);
                s.reading = false;
                // Swapping with a temporary gives the memory back, which clear() would not be
                // required to do.
                std::string().swap(s.buffer);
            }
            // Advances after a failure as well, so one broken entry does not hold up the rest.
            ++s.next;
        }
        // Results are gathered at the end from the slots, in the order of indices; entries that
        // failed add nothing. This must come before Complete, so that whoever waits for the
        // request finds the assets there.
        if (package->loaded_)
            for (auto index : indices) package->CollectEntry(index, request->assets_);
        World::Guard(nullptr, "asset load", [&] { request->Complete(); });
        return true;
    });
}

std::shared_ptr<AssetPackageRequest> AssetPackage::LoadAssetAsync(std::string_view name) {
    auto request = std::make_shared<AssetPackageRequest>();
    std::vector<std::size_t> indices;
    // Picks the first asset entry among the matches and stays with it: unlike LoadAsset, a failed
    // load does not move on to the next match. For an unloaded package or an unknown name the job
    // is queued with no entries, so the request still completes, on a later frame, with no assets.
    if (CheckLoaded("LoadAssetAsync"))
        for (auto i : Match(name))
            if (IsAsset(i)) {
                indices.push_back(i);
                break;
            }
    AssetPackageJobs::AddAssetLoad(shared_from_this(), std::move(indices), request);
    return request;
}

std::shared_ptr<AssetPackageRequest> AssetPackage::LoadAllAssetsAsync() {
    auto request = std::make_shared<AssetPackageRequest>();
    std::vector<std::size_t> indices;
    if (CheckLoaded("LoadAllAssetsAsync"))
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (IsAsset(i)) indices.push_back(i);
    AssetPackageJobs::AddAssetLoad(shared_from_this(), std::move(indices), request);
    return request;
}

// With unloadAllLoadedObjects, the assets are unloaded even while others hold them; without it,
// the package just drops its references and assets still in use live on. A second call does
// nothing.
void AssetPackage::Unload(bool unloadAllLoadedObjects) {
    if (!loaded_) return;
    // The list may hold the last reference, and erasing it would destroy the package in the middle
    // of this method.
    auto keep = shared_from_this();
    AssetPackageJobs::Close(*this);
    auto& loaded = S().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), keep), loaded.end());
    // Removes exactly this package's registrations by token, so scenes that others registered
    // under the same names remain.
    for (int token : sceneRegistrations_) SceneManager::RemoveRegistration(token);
    sceneRegistrations_.clear();
    auto assets = std::move(loadedAssets_);
    // The fresh table keeps one slot per entry, so an index held by a LoadEntry call whose loader
    // triggered this unload still points inside it.
    loadedAssets_.assign(entries_.size(), Loaded{});
    if (!unloadAllLoadedObjects) return;
    for (auto& slot : assets) {
        // Slots of entries that were not loaded have no main asset.
        if (slot.main) slot.main->Unload();
        for (auto& sub : slot.subAssets) sub->Unload();
    }
}

ObjectTree::AssetResolver AssetPackage::Resolver() const {
    // Prefabs keep this resolver and the package keeps its loaded prefabs, so a strong pointer
    // here would form a cycle that is not freed. If the package is gone, the other loaded packages
    // are still searched.
    return
        [weak = weak_from_this()](std::string_view name, std::string_view subName) -> std::shared_ptr<Asset> {
            // A snapshot with strong references: loading an asset may run loaders that open or
            // unload packages and so change the list during the search. The own package goes
            // first, so its assets win over others of the same name.
            std::vector<std::shared_ptr<AssetPackage>> order;
            auto self = std::const_pointer_cast<AssetPackage>(weak.lock());
            if (self) order.push_back(self);
            for (auto& p : S().loaded)
                if (p != self) order.push_back(p);
            for (auto& p : order) {
                // Contains comes first because it is silent; going straight to the load would log
                // an error for a package unloaded during the search.
                if (!p->isLoaded() || !p->Contains(name)) continue;
                if (subName.empty()) {
                    if (auto a = p->LoadAsset(name)) return a;
                    continue;
                }
                auto all = p->LoadAssetWithSubAssets(name);
                // Starts at 1 because element 0 is the entry's main asset. If no sub-asset has the
                // name, the search goes on with the next package.
                for (std::size_t i = 1; i < all.size(); ++i)
                    if (all[i]->name() == subName) return all[i];
            }
            return nullptr;
        };
}

}  // namespace Engine
