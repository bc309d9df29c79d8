// Packing: every listed package is built once, then written to each destination with that destination's
// prefix, manifest line and patch level; the version file and the built-in resources follow.
#include "tools/content_packer.h"

#include <map>
#include <memory>

#include "engine/assets/asset_bundle_manifest.h"
#include "engine/assets/asset_package_format.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/core/local_file.h"
#include "framework/files/code_signature.h"
#include "framework/files/file_crypto.h"
#include "framework/files/md5_utils.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/project_settings.h"
#include "tools/code_signing.h"
#include "tools/content_layout.h"
#include "tools/manifest_document.h"

namespace ContentPacker {
namespace {

namespace Format = Engine::AssetPackageFormat;

// The 512 bytes before an encrypted package's header. The loader only skips them; they are filled with a
// digest chain of the stored name so that a pack is reproducible and the prefix does not look empty.
std::string EncryptedPrefix(const std::string& storedName) {
    std::string prefix;
    std::string link = GameFramework::MD5Utils::MD5String("prefix:" + storedName);
    while (prefix.size() < static_cast<size_t>(GameFramework::AppSetting::BundleOffset)) {
        prefix += link;
        link = GameFramework::MD5Utils::MD5String(link);
    }
    prefix.resize(GameFramework::AppSetting::BundleOffset);
    return prefix;
}

class Packer {
public:
    Packer(const PackDescription& d, const PackOptions& o) : d_(d), o_(o), layout_(d) {
        result_.warnings = d.warnings;
    }

    PackResult Run() {
        LoadKeyIfNeeded();
        if (!o_.data.empty()) WriteData();
        if (!o_.server.empty()) WriteServer();
        return std::move(result_);
    }

private:
    void LoadKeyIfNeeded() {
        bool needed = false;
        for (auto& p : d_.packages)
            for (auto& e : p.entries) needed |= e.sign;
        if (d_.resources)
            for (auto& e : *d_.resources) needed |= e.sign;
        const auto& path = o_.privateKey ? o_.privateKey : d_.privateKey;
        // The app's project settings carry the public key of the key its code modules are signed with.
        const bool settingsKey = d_.projectSettings && path && !o_.data.empty();
        if (!needed && !settingsKey) return;
        if (!path)
            throw PackError(
                "entries are marked \"sign\" but no private key was given (signing.privateKey or "
                "--key)");
        key_ = std::make_unique<SigningKey>(SigningKey::Load(*path));
        result_.publicKey = key_->PublicKeyText();
    }

    std::string EntryPayload(const EntrySource& e, const std::string& owner) const {
        if (!e.file) return e.text;
        const auto path = o_.source / *e.file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw PackError(owner + ": entry '" + e.name + "': no file " + path.string());
        auto bytes = Engine::ReadFile(path);
        if (!bytes) throw PackError(owner + ": entry '" + e.name + "': cannot read " + path.string());
        return std::move(*bytes);
    }

    // Payloads of the structured types are checked here, so a broken one fails the pack, not the game.
    static void CheckPayload(const EntrySource& e, const std::string& payload, const std::string& owner) {
        const bool structured =
            e.type == Format::kTypePrefab || e.type == Format::kTypeScene || e.type == Format::kTypeManifest;
        if (!structured) return;
        const auto json = nlohmann::json::parse(payload, nullptr, false);
        std::string error = "not a JSON object";
        bool ok = json.is_object();
        if (ok && e.type == Format::kTypeScene) {
            ok = json.contains("roots") && json["roots"].is_array();
            error = "a scene needs a \"roots\" list";
        }
        if (ok && e.type == Format::kTypeManifest)
            ok = Engine::AssetBundleManifest::Parse(json, error).has_value();
        if (!ok) throw PackError(owner + ": entry '" + e.name + "' (" + e.type + "): " + error);
    }

    std::string Build(const std::string& packageName, const std::vector<EntrySource>& entries,
                      const std::string& owner) const {
        Engine::AssetPackageWriter writer(packageName);
        for (auto& e : entries) {
            std::string payload = EntryPayload(e, owner);
            CheckPayload(e, payload, owner);
            std::string signature;
            if (e.sign) {
                signature = key_->Sign(payload);
                // A signature that does not check out would only surface on a player's device.
                if (!GameFramework::CodeSignature::Verify(payload, signature, result_.publicKey))
                    throw PackError(owner + ": entry '" + e.name + "': the signature does not verify");
            }
            writer.Add(e.name, e.type, std::move(payload));
            if (e.sign)
                writer.Add(GameFramework::CodeSignature::SignatureEntryName(e.name),
                           std::string(Format::kTypeTextAsset), std::move(signature));
        }
        return writer.Build();
    }

    const std::string& PackageBytes(const std::string& name) {
        auto it = built_.find(name);
        if (it != built_.end()) return it->second;
        std::string bytes;
        if (name == d_.game) {
            std::vector<Engine::AssetBundleManifest::Bundle> bundles;
            for (auto& p : d_.packages) bundles.push_back({p.name, p.dependencies});
            bytes = Engine::AssetPackageWriter(d_.game).AddManifest(bundles).Build();
        } else {
            const PackageSource* p = d_.FindPackage(name);
            bytes = Build(p->name, p->entries, "package '" + p->name + "'");
        }
        return built_.emplace(name, std::move(bytes)).first->second;
    }

    void Write(const std::filesystem::path& path, std::string_view bytes) {
        std::string error;
        if (!Engine::WriteFileAtomic(path, bytes, &error))
            throw PackError("cannot write " + path.string() + ": " + error);
        WrittenFile file{path, {}, 0};
        file.md5 = GameFramework::MD5Utils::MD5File(path.string(), file.size);
        result_.files.push_back(std::move(file));
    }

    // The destination's packages and its "ABFiles.txt", below root.
    void WriteDestination(Destination dest, const std::filesystem::path& root) {
        const DestinationPlan& plan = d_.Plan(dest);
        const std::string folder = layout_.Folder(dest);
        ManifestDocument manifest{plan.version, plan.data, plan.encrypted, {}};
        auto add = [&](const std::string& name, const std::string& storedName, std::int32_t version) {
            std::string bytes = plan.encrypted ? EncryptedPrefix(storedName) : std::string();
            bytes += PackageBytes(name);
            Write(root / (folder + storedName), bytes);
            GameFramework::PatchElement e;
            e.EName = name;
            e.ObfuscatorName = storedName;
            e.MD5 = result_.files.back().md5;
            e.Size = static_cast<std::uint64_t>(result_.files.back().size);
            e.Version = version;
            manifest.elements.push_back(std::move(e));
        };
        for (auto& l : plan.packages) add(l.package, d_.FindPackage(l.package)->storedName, l.version);
        for (auto gm : d_.gameManifest)
            if (gm == dest) add(d_.game, DerivedStoredName(d_.game), plan.version);
        // The app reads its own and the core manifest enciphered in a release build; the common manifest is
        // always read as plain text.
        const bool encipher = d_.encipherManifests && dest != Destination::Common;
        Write(root / (folder + GameFramework::AppSetting::ABFiles),
              encipher ? manifest.Enciphered() : manifest.Text());
    }

    void WriteData() {
        if (d_.app.present) WriteDestination(Destination::App, o_.data);
        if (d_.shippedFolder != d_.game)
            Write(o_.data / layout_.KeywordTable(),
                  GameFramework::FileCrypto::EncryptText(d_.game + "|" + d_.shippedFolder));
        if (d_.resources)
            Write(o_.data / ContentLayout::ResourcesPackage(), Build("", *d_.resources, "resources"));
        if (d_.projectSettings) WriteProjectSettings();
    }

    void WriteProjectSettings() {
        std::string error;
        auto settings = GameFramework::ProjectSettings::Parse(d_.projectSettings->dump(), error);
        if (!settings) throw PackError("projectSettings: " + error);
        if (key_)
            settings->CodeSigningPublicKey = key_->PublicKeyText();
        else
            result_.warnings.push_back(
                "projectSettings: no signing key was given, so the app will refuse every code module");
        Write(o_.data / layout_.ProjectSettingsFile(), settings->ToJson());
    }

    void WriteServer() {
        if (d_.core.present) WriteDestination(Destination::Core, o_.server);
        if (d_.common.present) WriteDestination(Destination::Common, o_.server);
        nlohmann::ordered_json info;
        info["Platform"] = d_.versionInfo["Platform"];
        info["AppVersion"] = d_.versionInfo["AppVersion"];
        info["ClientVersion"] = d_.versionInfo["ClientVersion"];
        info["IsForcedUpdate"] = d_.versionInfo["IsForcedUpdate"];
        info["CoreResVersion"] = d_.core.present ? d_.core.version : 0;
        info["CoreResURL"] = d_.core.url;
        info["CommonResVersion"] = d_.common.present ? d_.common.version : 0;
        info["CommonResURL"] = d_.common.url;
        info["AppDownloadURL"] = d_.versionInfo["AppDownloadURL"];
        Write(o_.server / (layout_.VersionFolder() + ContentLayout::kVersionFile), info.dump(2) + "\n");
    }

    const PackDescription& d_;
    const PackOptions& o_;
    ContentLayout layout_;
    PackResult result_;
    std::unique_ptr<SigningKey> key_;
    std::map<std::string, std::string> built_;
};

}  // namespace

PackResult Pack(const PackDescription& description, const PackOptions& options) {
    try {
        return Packer(description, options).Run();
    } catch (const std::invalid_argument& e) {
        throw PackError(e.what());  // the package writer's refusals
    } catch (const SigningError& e) {
        throw PackError(e.what());
    }
}

}  // namespace ContentPacker
