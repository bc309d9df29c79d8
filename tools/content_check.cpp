// Listing and verifying a packed tree: manifests read as the app reads them, files hashed, packages opened
// without registering them, signatures checked with the app's own verifier.
#include "tools/content_check.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/asset_package.h"
#include "engine/core/local_file.h"
#include "engine/core/strings.h"
#include "framework/core/plain_name.h"
#include "framework/files/code_signature.h"
#include "framework/files/file_crypto.h"
#include "framework/files/md5_utils.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/settings/app_setting.h"
#include "tools/content_layout.h"

namespace ContentPacker {
namespace {

namespace fs = std::filesystem;
using GameFramework::AppSetting;
using GameFramework::CodeSignature;

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Manifest text starts with a numeric version and a "|" and holds no control characters but line ends;
// enciphered bytes practically never look like that.
bool LooksLikeManifest(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digits && i < text.size() && text[i] == '|';
}

const DestinationPlan* PlanIfPresent(const PackDescription& d, Destination dest) {
    const DestinationPlan& plan = d.Plan(dest);
    return plan.present ? &plan : nullptr;
}

fs::path Root(Destination dest, const fs::path& data, const fs::path& server) {
    return dest == Destination::App ? data : server;
}

// Reads one destination's manifest; the parsed form stays available for the checks.
struct ReadManifest {
    ListedDestination listed;
    std::optional<GameFramework::PatchManifest> manifest;
    fs::path folder;
};

ReadManifest Read(const PackDescription& d, Destination dest, const fs::path& root) {
    const ContentLayout layout(d);
    ReadManifest out;
    out.listed.destination = dest;
    out.folder = root / layout.Folder(dest);
    out.listed.manifest = root / (layout.Folder(dest) + AppSetting::ABFiles);
    auto bytes = Engine::ReadFile(out.listed.manifest);
    if (!bytes) {
        out.listed.error = "no manifest at " + out.listed.manifest.string();
        return out;
    }
    std::string text;
    if (LooksLikeManifest(*bytes)) {
        text = std::move(*bytes);
    } else {
        try {
            text = GameFramework::FileCrypto::DecryptText(*bytes);
        } catch (const std::exception&) {
        }
        if (!LooksLikeManifest(text)) {
            out.listed.error =
                out.listed.manifest.string() +
                " is neither manifest text nor a manifest enciphered under this build's file key";
            return out;
        }
        out.listed.enciphered = true;
    }
    try {
        out.manifest.emplace(std::move(text));
    } catch (const std::exception& e) {
        out.listed.error = out.listed.manifest.string() + ": " + e.what();
        return out;
    }
    const auto& m = *out.manifest;
    out.listed.resourceVersion = m.ResourceVersion;
    out.listed.resourceVersionData = m.ResourceVersionData;
    out.listed.encrypted = m.IsEncrypAB;
    for (const auto e : m.DicPatchInfo())
        out.listed.packages.push_back({std::string(e.EName), std::string(e.ObfuscatorName),
                                       std::string(e.MD5), e.Size, e.Version, m.IsEncrypAB});
    return out;
}

class Verifier {
public:
    Verifier(const PackDescription& d, const std::optional<std::string>& publicKey) : d_(d), key_(publicKey) {
        if (key_) *key_ = std::string(Engine::Trim(*key_));
        if (key_ && !CodeSignature::ParsePublicKey(*key_))
            Problem("the public key is not 64 hexadecimal digits");
    }

    void CheckDestination(const fs::path& root, Destination dest) {
        const DestinationPlan* plan = PlanIfPresent(d_, dest);
        if (!plan) return;
        const std::string name = DestinationName(dest);
        ReadManifest read = Read(d_, dest, root);
        if (!read.listed.error.empty()) {
            Problem(name + ": " + read.listed.error);
            return;
        }
        const auto& m = *read.manifest;
        const std::string where = name + " (" + read.listed.manifest.string() + ")";
        // The app reads its own and the core manifest in the form its build expects; the common one is
        // always plain text.
        const bool encipher = d_.encipherManifests && dest != Destination::Common;
        if (read.listed.enciphered != encipher)
            Problem(where + ": the manifest is " + (read.listed.enciphered ? "enciphered" : "plain text") +
                    " but the description makes it " + (encipher ? "enciphered" : "plain text"));
        if (m.ResourceVersion != plan->version)
            Problem(where + ": version " + std::to_string(m.ResourceVersion) + ", the description says " +
                    std::to_string(plan->version));
        if (m.IsEncrypAB != plan->encrypted)
            Problem(where + ": the header " + (m.IsEncrypAB ? "marks" : "does not mark") +
                    " the packages as prefixed, the description " + (plan->encrypted ? "does" : "does not"));
        std::set<std::string> expected;
        for (auto& l : plan->packages) expected.insert(l.package);
        if (std::find(d_.gameManifest.begin(), d_.gameManifest.end(), dest) != d_.gameManifest.end())
            expected.insert(d_.game);
        for (auto& n : expected)
            if (!m.ContainsByBundleName(n)) Problem(where + ": lists no package " + Quoted(n));
        for (const auto e : m.DicPatchInfo()) {
            if (!expected.count(std::string(e.EName)))
                Problem(where + ": lists " + Quoted(e.EName) + ", which the description does not put there");
            File(where, read.folder, e, m.IsEncrypAB);
        }
    }

    void VersionRecord(const fs::path& server) {
        const ContentLayout layout(d_);
        const fs::path path = server / (layout.VersionFolder() + ContentLayout::kVersionFile);
        auto bytes = Engine::ReadFile(path);
        if (!bytes) return Problem("no version record at " + path.string());
        const auto info = nlohmann::json::parse(*bytes, nullptr, false);
        if (!info.is_object()) return Problem(path.string() + " is not a JSON object");
        auto expect = [&](const char* key, const nlohmann::json& value) {
            if (!info.contains(key) || info[key] != value)
                Problem(path.string() + ": " + key + " is " +
                        (info.contains(key) ? info[key].dump() : "missing") + ", the description says " +
                        value.dump());
        };
        expect("CoreResVersion", d_.core.present ? d_.core.version : 0);
        expect("CoreResURL", d_.core.url);
        expect("CommonResVersion", d_.common.present ? d_.common.version : 0);
        expect("CommonResURL", d_.common.url);
    }

    void DataExtras(const fs::path& data) {
        const ContentLayout layout(d_);
        if (d_.shippedFolder != d_.game) {
            const fs::path table = data / layout.KeywordTable();
            auto bytes = Engine::ReadFile(table);
            std::string text;
            try {
                if (bytes) text = GameFramework::FileCrypto::DecryptText(*bytes);
            } catch (const std::exception&) {
            }
            if (text != d_.game + "|" + d_.shippedFolder)
                Problem(table.string() + " does not map " + Quoted(d_.game) + " to " +
                        Quoted(d_.shippedFolder));
        }
        if (d_.resources) {
            const fs::path path = data / ContentLayout::ResourcesPackage();
            auto package = Engine::AssetPackage::OpenUnlisted(path.string(), 0);
            if (!package) return Problem(path.string() + " does not open as a package");
            Signatures(path.string(), *package, &*d_.resources);
        }
    }

    VerifyResult Take() { return std::move(result_); }

private:
    void Problem(std::string text) { result_.problems.push_back(std::move(text)); }

    void File(const std::string& where, const fs::path& folder, const GameFramework::PatchElementView& e,
              bool prefixed) {
        const std::string label = where + ": " + Quoted(e.EName);
        // A manifest names files by stored name only; anything else would point outside its folder.
        if (!GameFramework::IsPlainName(e.ObfuscatorName))
            return Problem(label + ": stored name " + Quoted(e.ObfuscatorName) + " is not a plain file name");
        const fs::path path = folder / std::string(e.ObfuscatorName);
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return Problem(label + ": no file " + path.string());
        ++result_.files;
        std::int64_t size = 0;
        std::string md5;
        try {
            md5 = GameFramework::MD5Utils::MD5File(path.string(), size);
        } catch (const std::exception& x) {
            return Problem(label + ": cannot read " + path.string() + ": " + x.what());
        }
        if (static_cast<std::uint64_t>(size) != e.Size)
            Problem(label + ": " + path.string() + " holds " + std::to_string(size) +
                    " bytes, the manifest says " + std::to_string(e.Size));
        if (md5 != e.MD5)
            return Problem(label + ": " + path.string() + " has MD5 " + md5 + ", the manifest says " +
                           std::string(e.MD5));
        auto package =
            Engine::AssetPackage::OpenUnlisted(path.string(), prefixed ? AppSetting::BundleOffset : 0);
        if (!package)
            return Problem(label + ": " + path.string() + " does not open as a package" +
                           (prefixed ? " after the 512-byte prefix" : ""));
        if (package->name() != e.EName)
            Problem(label + ": " + path.string() + " holds the package " + Quoted(package->name()));
        const PackageSource* source = d_.FindPackage(std::string(e.EName));
        Signatures(path.string(), *package, source ? &source->entries : nullptr);
    }

    // Every signature entry against its module; every entry the description signs must carry one.
    void Signatures(const std::string& path, Engine::AssetPackage& package,
                    const std::vector<EntrySource>* described) {
        const auto& entries = package.entries();
        std::map<std::string, std::size_t> index;
        for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].name, i);
        const std::string suffix = CodeSignature::kEntrySuffix;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& name = entries[i].name;
            if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
            const std::string module = name.substr(0, name.size() - suffix.size());
            auto it = index.find(module);
            if (it == index.end()) {
                Problem(path + ": signature " + Quoted(name) + " has no module " + Quoted(module));
                continue;
            }
            if (!key_) {
                if (!missingKeyTold_)
                    Problem("signed code modules found but no public key was given to check them");
                missingKeyTold_ = true;
                continue;
            }
            std::string bytes, signature;
            if (!package.ReadEntry(it->second, bytes) || !package.ReadEntry(i, signature)) {
                Problem(path + ": cannot read " + Quoted(module) + " or its signature");
                continue;
            }
            ++result_.signatures;
            if (!CodeSignature::Verify(bytes, signature, *key_))
                Problem(path + ": the signature of " + Quoted(module) +
                        " does not verify under the public key");
        }
        if (!described) return;
        for (const auto& e : *described)
            if (e.sign && !index.count(CodeSignature::SignatureEntryName(e.name)))
                Problem(path + ": " + Quoted(e.name) + " is marked \"sign\" but carries no signature");
    }

    const PackDescription& d_;
    std::optional<std::string> key_;
    VerifyResult result_;
    bool missingKeyTold_ = false;
};

}  // namespace

std::vector<ListedDestination> ListContent(const PackDescription& description, const fs::path& data,
                                           const fs::path& server) {
    std::vector<ListedDestination> out;
    for (auto dest : {Destination::App, Destination::Core, Destination::Common}) {
        const fs::path root = Root(dest, data, server);
        if (root.empty() || !PlanIfPresent(description, dest)) continue;
        out.push_back(Read(description, dest, root).listed);
    }
    return out;
}

VerifyResult VerifyContent(const PackDescription& description, const fs::path& data, const fs::path& server,
                           const std::optional<std::string>& publicKey) {
    Verifier verifier(description, publicKey);
    if (!data.empty()) {
        verifier.CheckDestination(data, Destination::App);
        verifier.DataExtras(data);
    }
    if (!server.empty()) {
        verifier.CheckDestination(server, Destination::Core);
        verifier.CheckDestination(server, Destination::Common);
        verifier.VersionRecord(server);
    }
    return verifier.Take();
}

}  // namespace ContentPacker
