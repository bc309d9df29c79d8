// Packing: every listed package is built once, then written to each destination with that destination's
// prefix, manifest line and patch level; the version file and the built-in resources follow.
#include "tools/content_packer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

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
#include "tools/staged_folder.h"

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
        CheckFolders();
        LoadKeyIfNeeded();
        std::optional<StagedFolder> data, server;
        if (!o_.data.empty()) {
            data.emplace(o_.data);
            Begin(*data, o_.data);
            WriteData();
            FindStale(*data, DataScopes());
        }
        if (!o_.server.empty()) {
            server.emplace(o_.server);
            Begin(*server, o_.server);
            WriteServer();
            FindStale(*server, ServerScopes());
        }
        result_.staleRemoved = o_.removeStale && !result_.stale.empty();
        if (data) data->Commit();
        if (server) {
            try {
                server->Commit();
            } catch (const std::exception& e) {
                if (data)
                    throw PackError(std::string(e.what()) + " (the data folder " + o_.data.string() +
                                    " is already replaced; the server tree still holds the old output)");
                throw;
            }
        }
        return std::move(result_);
    }

private:
    static bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
        auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        return f == folder.end();
    }

    // Refusals that must come before anything is written.
    void CheckFolders() const {
        const auto source = StagedFolder::Normalise(o_.source);
        std::optional<std::filesystem::path> data, server;
        if (!o_.data.empty()) data = StagedFolder::Normalise(o_.data);
        if (!o_.server.empty()) server = StagedFolder::Normalise(o_.server);
        if (data && server && (Inside(*data, *server) || Inside(*server, *data)))
            throw PackError("the data folder " + o_.data.string() + " and the server tree " +
                            o_.server.string() + " must be separate folders, neither inside the other");
        // The replaced folder is removed once the new one is in place; a process working in it would be left
        // in a folder that no longer exists.
        std::error_code ec;
        const auto cwd = StagedFolder::Normalise(std::filesystem::current_path(ec));
        for (const auto& folder : {data, server})
            if (folder && !ec && Inside(cwd, *folder))
                throw PackError("the output folder " + folder->string() +
                                " holds the current folder; run the packer from outside it");
        const auto& key = o_.privateKey ? o_.privateKey : d_.privateKey;
        if (!key) return;
        // A key in a folder that is packed or published would travel with it.
        std::vector<std::pair<std::filesystem::path, const char*>> folders{{source, "source folder"}};
        if (data) folders.emplace_back(*data, "data folder");
        if (server) folders.emplace_back(*server, "server tree");
        const auto k = StagedFolder::Normalise(*key);
        for (const auto& [folder, what] : folders)
            if (Inside(k, folder))
                throw PackError("the private key " + key->string() + " lies inside the " + what + " " +
                                folder.string() +
                                ": keep it outside every folder that is packed or published");
    }

    void Begin(const StagedFolder& folder, const std::filesystem::path& given) {
        result_.removedLeftovers.insert(result_.removedLeftovers.end(), folder.removedLeftovers().begin(),
                                        folder.removedLeftovers().end());
        root_ = folder.staging();
        given_ = given;
        written_.clear();
    }

    // Where stale files are looked for, relative to an output root: a folder and whether to descend, and a
    // name prefix (a common URL that is not a folder names its files in the folder above).
    struct Scope {
        std::string folder;
        bool recursive = false;
        std::string prefix;
    };
    std::vector<Scope> DataScopes() const {
        return {{"assets/", true, ""},
                {"StreamingAssets/", true, ""},
                {"", false, ContentLayout::ResourcesPackage()},
                {"", false, ContentLayout::kStartScene}};
    }
    std::vector<Scope> ServerScopes() const {
        std::vector<Scope> scopes{{layout_.VersionFolder(), false, ""}};
        if (d_.core.present) scopes.push_back({layout_.CoreFolder(), false, ""});
        if (d_.common.present) {
            const std::string common = layout_.CommonFolder();
            const size_t slash = common.rfind('/');
            const size_t cut = slash == std::string::npos ? 0 : slash + 1;
            scopes.push_back({common.substr(0, cut), false, common.substr(cut)});
        }
        return scopes;
    }

    void FindStale(const StagedFolder& folder, const std::vector<Scope>& scopes) {
        namespace fs = std::filesystem;
        const fs::path source = StagedFolder::Normalise(o_.source);
        const bool sourceInside = Inside(source, folder.target());
        std::set<fs::path> found;
        for (const auto& scope : scopes) {
            const fs::path dir = root_ / scope.folder;
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) continue;
            auto consider = [&](const fs::directory_entry& entry) {
                std::error_code e;
                if (entry.is_directory(e) && !entry.is_symlink(e)) return;
                const fs::path rel = entry.path().lexically_relative(root_);
                if (!entry.path().filename().string().starts_with(scope.prefix)) return;
                if (written_.count(rel.generic_string())) return;
                // Sources kept inside an output folder are inputs, never stale output.
                if (sourceInside && Inside(folder.target() / rel, source)) return;
                found.insert(rel);
            };
            if (scope.recursive) {
                for (auto it = fs::recursive_directory_iterator(dir, ec);
                     !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                    consider(*it);
            } else {
                for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
                     it.increment(ec))
                    consider(*it);
            }
            if (ec) throw PackError("cannot list " + (given_ / scope.folder).string() + ": " + ec.message());
        }
        for (const auto& rel : found) {
            result_.stale.push_back(given_ / rel);
            if (o_.removeStale) RemoveStale(rel);
        }
    }

    // Removes one stale file, and the folders that held only stale files (an old shipped folder), up to the
    // output root.
    void RemoveStale(const std::filesystem::path& rel) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove(root_ / rel, ec);
        if (ec) throw PackError("cannot remove stale " + (given_ / rel).string() + ": " + ec.message());
        for (fs::path dir = (root_ / rel).parent_path(); dir != root_ && Inside(dir, root_);
             dir = dir.parent_path())
            if (!fs::remove(dir, ec)) break;  // not empty (or not removable): stop climbing
    }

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

    // Writes the file at rel below the output root being built; the result names it where it will be.
    void Write(const std::string& rel, std::string_view bytes) {
        const auto staged = root_ / rel;
        std::string error;
        if (!Engine::WriteFileAtomic(staged, bytes, &error))
            throw PackError("cannot write " + (given_ / rel).string() + ": " + error);
        WrittenFile file{given_ / rel, {}, 0};
        file.md5 = GameFramework::MD5Utils::MD5File(staged.string(), file.size);
        result_.files.push_back(std::move(file));
        written_.insert(std::filesystem::path(rel).lexically_normal().generic_string());
    }

    // The destination's packages and its "ABFiles.txt", below the output root being built.
    void WriteDestination(Destination dest) {
        const DestinationPlan& plan = d_.Plan(dest);
        const std::string folder = layout_.Folder(dest);
        ManifestDocument manifest{plan.version, plan.data, plan.encrypted, {}};
        auto add = [&](const std::string& name, const std::string& storedName, std::int32_t version) {
            std::string bytes = plan.encrypted ? EncryptedPrefix(storedName) : std::string();
            bytes += PackageBytes(name);
            Write(folder + storedName, bytes);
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
        Write(folder + GameFramework::AppSetting::ABFiles,
              encipher ? manifest.Enciphered() : manifest.Text());
    }

    void WriteData() {
        if (d_.app.present) WriteDestination(Destination::App);
        if (d_.shippedFolder != d_.game)
            Write(layout_.KeywordTable(),
                  GameFramework::FileCrypto::EncryptText(d_.game + "|" + d_.shippedFolder));
        if (d_.resources) Write(ContentLayout::ResourcesPackage(), Build("", *d_.resources, "resources"));
        if (d_.projectSettings) WriteProjectSettings();
        WriteStartScene();
    }

    // The app refuses a data folder without the launcher scene: the pack writes it or says it is missing.
    void WriteStartScene() {
        if (!d_.startScene) {
            result_.warnings.push_back(std::string("startScene: not given, so the data folder holds no ") +
                                       ContentLayout::kStartScene +
                                       " and the app refuses it (the launcher's resources hold one)");
            return;
        }
        const auto path = o_.source / *d_.startScene;
        const auto text = Engine::ReadFile(path);
        if (!text) throw PackError("startScene: cannot read " + path.string());
        const auto scene = nlohmann::json::parse(*text, nullptr, false);
        if (!scene.is_object() || !scene.contains("roots"))
            throw PackError("startScene: " + path.string() + " is no scene (a JSON object with \"roots\")");
        Write(ContentLayout::kStartScene, *text);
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
        Write(layout_.ProjectSettingsFile(), settings->ToJson());
    }

    void WriteServer() {
        if (d_.core.present) WriteDestination(Destination::Core);
        if (d_.common.present) WriteDestination(Destination::Common);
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
        Write(layout_.VersionFolder() + ContentLayout::kVersionFile, info.dump(2) + "\n");
    }

    const PackDescription& d_;
    const PackOptions& o_;
    ContentLayout layout_;
    PackResult result_;
    std::unique_ptr<SigningKey> key_;
    std::map<std::string, std::string> built_;
    // The output root being built (its staging folder), the path the caller gave for it, and the files
    // written below it (relative, "/"-separated).
    std::filesystem::path root_, given_;
    std::set<std::string> written_;
};

}  // namespace

PackResult Pack(const PackDescription& description, const PackOptions& options) {
    try {
        return Packer(description, options).Run();
    } catch (const std::invalid_argument& e) {
        throw PackError(e.what());  // the package writer's refusals
    } catch (const SigningError& e) {
        throw PackError(e.what());
    } catch (const PackError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw PackError(e.what());  // staging and moving the output into place, file system errors
    }
}

}  // namespace ContentPacker
