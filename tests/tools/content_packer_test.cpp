// The content packer end to end on real files: what it writes is read back the way the app and the patch
// system read it (their path functions, the package reader, the manifest parser, the cipher).
#include "tools/content_packer.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "engine/assets/asset_bundle_manifest.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "framework/core/plain_name.h"
#include "framework/files/code_signature.h"
#include "framework/files/file_manager.h"
#include "framework/files/md5_utils.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/keyword_encryption.h"
#include "tests/tools/packer_fixture.h"

using namespace ContentPacker;
using GameFramework::AppSetting;
using GameFramework::PatchManifest;
using Json = nlohmann::json;

namespace {

// Every entry of a manifest names a file below folder whose digest and size are the entry's.
void ExpectEntriesMatchFiles(const PatchManifest& manifest, const std::filesystem::path& folder) {
    // Reads each entry as the patch system would and compares it with the bytes on disk.
    for (const auto e : manifest.DicPatchInfo()) {
        const std::string name(e.EName);
        SCOPED_TRACE(name);
        // Checked apart from the digest, because a stored name with a folder part, such as "../x",
        // could still lead to a file whose digest and size agree.
        EXPECT_TRUE(GameFramework::IsPlainName(e.ObfuscatorName));
        // Starting at -1 means that a size that is never filled in turns into a huge unsigned
        // number below and cannot equal an entry's size by chance.
        std::int64_t size = -1;
        EXPECT_EQ(GameFramework::MD5Utils::MD5File((folder / e.ObfuscatorName).string(), size), e.MD5);
        EXPECT_EQ(static_cast<std::uint64_t>(size), e.Size);
    }
}

// Uses EXPECT because a fatal assertion is allowed only in functions that return void. After a
// failure the empty path is returned, and the caller goes on with it.
std::filesystem::path LocalPath(const std::string& url) {
    auto path = Engine::LocalPathOfUrl(url);
    EXPECT_TRUE(path.has_value()) << url;
    return path.value_or("");
}

}  // namespace

TEST_F(PackerTest, AppDataFolderIsWhereTheAppReadsItsManifestPackagesAndResources) {
    Pack();
    // The app's path functions build the folder from the game's name, so it is set before any path
    // is asked for. The expected paths are then compared with what these functions answer.
    AppSetting::MineGameName("demo");
    const auto folder = LocalPath(AppSetting::ABStreamingAssetsPath());
    EXPECT_EQ(folder, dataPath / "assets/Android/demo/");

    const PatchManifest manifest(Read(LocalPath(AppSetting::StreamingAssetsURL() + AppSetting::ABFiles)));
    EXPECT_EQ(manifest.ResourceVersion, 1);
    EXPECT_EQ(manifest.ResourceVersionData, "1.2.0");
    EXPECT_FALSE(manifest.IsEncrypAB);
    ASSERT_EQ(manifest.DicPatchInfo().size(), 3u);
    ExpectEntriesMatchFiles(manifest, folder);
    for (const char* name : {"ui/loading.pelmor3d", "data/xrd.pelmor3d", "demo"}) {
        const auto e = manifest.Find(name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->Version, 1);
        EXPECT_EQ(e->ObfuscatorName, DerivedStoredName(name));
        // The manifest is not marked as encrypted, so the package must open at offset 0. The file
        // has a derived name; the listed name is stored inside the package.
        auto package = Engine::AssetPackage::LoadFromFile((folder / e->ObfuscatorName).string(), 0);
        ASSERT_NE(package, nullptr) << name;
        EXPECT_EQ(package->name(), name);
        package->Unload(true);
    }

    // The game's manifest package, named after the game, knows every package and its dependencies.
    auto gamePackage = Engine::AssetPackage::LoadFromFile((folder / DerivedStoredName("demo")).string());
    ASSERT_NE(gamePackage, nullptr);
    auto gameManifest = gamePackage->LoadAsset<Engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(gameManifest, nullptr);
    // The four are ui/loading, ui/common, data/xrd and scene/hub, though only two of them lie in
    // the app's folder. The manifest has to know the others too, because ui/loading depends on
    // ui/common, which is delivered through the common destination.
    EXPECT_EQ(gameManifest->GetAllAssetBundles().size(), 4u);
    EXPECT_EQ(gameManifest->GetDirectDependencies("ui/loading.pelmor3d"),
              std::vector<std::string>{"ui/common.pelmor3d"});

    // Entries keep their bytes; metadata blobs are found by the name without extension, as the launcher asks.
    Engine::AssetPackage::UnloadAllAssetPackages(true);
    auto xrd = Engine::AssetPackage::LoadFromFile((folder / DerivedStoredName("data/xrd.pelmor3d")).string());
    ASSERT_NE(xrd, nullptr);
    EXPECT_EQ(xrd->LoadAsset<Engine::TextAsset>("aaa1")->text(), "metadata blob");
    EXPECT_EQ(xrd->LoadAsset<Engine::TextAsset>("acs")->text(), module);

    EXPECT_NE(Engine::Resources::Load<Engine::Prefab>("HLoadingUI"), nullptr);
    // Shows that the prefab just loaded comes from the packed file in this data folder.
    EXPECT_EQ(Engine::Resources::PackagePath(), (dataPath / "Resources.pkg").string());
}

TEST_F(PackerTest, ServerTreeFollowsTheUrlCompositionOfThePatchSystem) {
    // The first five fields go into the description; the last three are the paths that must come
    // out of them.
    struct Case {
        std::string versionRoot, cdnRoot, coreUrl;
        int coreVersion;
        std::string commonUrl;
        // Expected, relative to the server's root: the patch system joins these parts as they are.
        std::string versionFile, coreFolder, commonPrefix;
    };
    // The rows differ in where slashes stand. "cdn" and "cdn/" both give a single slash, so "cdn"
    // with "patch/core/" and 12 becomes "cdn/patch/core/12/". The core URL is joined to the number
    // as it is: "core_v" and 3 give "core_v3/". An empty common URL puts the common files directly
    // into the root, and "shared" without a slash becomes the start of their file names.
    const Case cases[] = {
        {"", "", "core/", 7, "common/", "com.example.demo/1.2.0/AppVersionInfo.txt", "core/7/", "common/"},
        {"v", "cdn", "patch/core/", 12, "patch/common/", "v/com.example.demo/1.2.0/AppVersionInfo.txt",
         "cdn/patch/core/12/", "cdn/patch/common/"},
        {"v/", "cdn/", "core_v", 3, "", "v/com.example.demo/1.2.0/AppVersionInfo.txt", "cdn/core_v3/",
         "cdn/"},
        {"", "", "c/", 1, "shared", "com.example.demo/1.2.0/AppVersionInfo.txt", "c/1/", "shared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coreUrl + " " + c.commonUrl);
        description["versionRoot"] = c.versionRoot;
        description["cdnRoot"] = c.cdnRoot;
        description["core"]["url"] = c.coreUrl;
        description["core"]["version"] = c.coreVersion;
        description["common"]["url"] = c.commonUrl;
        // This listing has a level of its own, 5 in the fixture. It moves along with the core
        // version, so that it does not exceed the versions 3 and 1 used in the last two rows.
        description["core"]["packages"][1]["version"] = c.coreVersion;
        // The core URLs are all different, so each row gets a server root of its own and no file
        // of an earlier row can satisfy a later check.
        const auto root = sandbox / ("server-" + c.coreUrl);
        Pack(sandbox / "data-unused", root);

        const auto info = Json::parse(Read(root / c.versionFile));
        EXPECT_EQ(info["CoreResVersion"], c.coreVersion);
        EXPECT_EQ(info["CoreResURL"], c.coreUrl);
        EXPECT_EQ(info["CommonResVersion"], 3);
        EXPECT_EQ(info["CommonResURL"], c.commonUrl);

        const PatchManifest core(Read(root / (c.coreFolder + "ABFiles.txt")));
        EXPECT_EQ(core.ResourceVersion, c.coreVersion);
        EXPECT_EQ(core.DicPatchInfo().size(), 3u);
        ExpectEntriesMatchFiles(core, root / c.coreFolder);
        // A common prefix that is not a folder names its files in the folder above ("sharedABFiles.txt").
        const PatchManifest common(Read(root / (c.commonPrefix + "ABFiles.txt")));
        ASSERT_EQ(common.DicPatchInfo().size(), 1u);
        // ExpectEntriesMatchFiles joins folder and name with a slash, which would be wrong for the
        // prefix "shared". The path is therefore built by plain concatenation.
        const auto shared = *common.Find("ui/common.pelmor3d");
        EXPECT_TRUE(
            std::filesystem::is_regular_file(root / (c.commonPrefix + std::string(shared.ObfuscatorName))));
    }
}

TEST_F(PackerTest, VersionRecordHoldsEveryMemberInOrder) {
    // Values for three optional members. The key check further down shows that each lands at its
    // fixed place in the record and not in the order given here.
    description["versionInfo"] = {
        {"ClientVersion", "120"}, {"IsForcedUpdate", true}, {"AppDownloadURL", "u"}};
    Pack();
    const std::string text = Read(server() / "com.example.demo/1.2.0/AppVersionInfo.txt");
    // Where char is signed, the byte 0xEF reads as -17 and would differ from 239 even with a mark
    // present; the cast makes the comparison meaningful.
    EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF);  // a byte-order mark would fail the app's parse
    // ordered_json keeps the members as they stand in the file. Plain nlohmann::json sorts them by
    // key, so the order could not be checked with it.
    const auto info = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto& [k, v] : info.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Platform", "AppVersion", "ClientVersion", "IsForcedUpdate",
                                              "CoreResVersion", "CoreResURL", "CommonResVersion",
                                              "CommonResURL", "AppDownloadURL"}));
    EXPECT_EQ(info["Platform"], "Android");
    EXPECT_EQ(info["AppVersion"], "1.2.0");
    EXPECT_EQ(info["ClientVersion"], "120");
    EXPECT_EQ(info["IsForcedUpdate"], true);
    EXPECT_EQ(info["AppDownloadURL"], "u");

    // Without core and common sections the record says there are none (0), and no patch folder is written.
    description.erase("core");
    description.erase("common");
    // The game manifest may go only to destinations that are described, and core has just been
    // removed, so the list is cut down to the app.
    description["gameManifest"] = {"app"};
    // A fresh root, since the first pack already wrote a core folder below server().
    const auto root = sandbox / "bare";
    Pack(sandbox / "bare-data", root);
    const auto bare = Json::parse(Read(root / "com.example.demo/1.2.0/AppVersionInfo.txt"));
    EXPECT_EQ(bare["CoreResVersion"], 0);
    EXPECT_EQ(bare["CommonResVersion"], 0);
    EXPECT_FALSE(std::filesystem::exists(root / "core"));
}

TEST_F(PackerTest, EncryptedDestinationPrefixesPackagesAndMarksItsManifestHeader) {
    Pack();
    const std::string text = Read(server() / "core/7/ABFiles.txt");
    // The format as written: a four-field header, then "EName|ObfuscatorName|MD5|Size|Version" lines.
    std::vector<std::string> lines;
    // Splits by hand so that an empty piece after a final line feed would be kept: "a\nb" gives
    // two pieces, "a\nb\n" three. The count of four below thus means a header and three entries,
    // with no line feed at the end.
    for (size_t start = 0;;) {
        const size_t lf = text.find('\n', start);
        lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    ASSERT_EQ(lines.size(), 4u);
    // The fields are the patch version, the version data, the mark for prefixed packages and the
    // prefix length in bytes. A reader needs the last two to open the packages at the right
    // offset.
    EXPECT_EQ(lines[0], "7|1.2.0|encrypted|512");
    // The two groups of 32 hexadecimal digits are the stored name and the MD5; size and version
    // are plain decimal numbers.
    const std::regex line(R"(([^|]+)\|([0-9a-f]{32})\|([0-9a-f]{32})\|([0-9]+)\|([0-9]+))");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];

    const PatchManifest core(text);
    EXPECT_TRUE(core.IsEncrypAB);
    // Listed without a level of its own, so it takes the destination's version, 7.
    EXPECT_EQ(core.Find("data/xrd.pelmor3d")->Version, 7);
    EXPECT_EQ(core.Find("scene/hub.pelmor.pelmor3d")->Version, 5);  // the listing's own level
    EXPECT_EQ(core.Find("demo")->Version, 7);
    for (const auto e : core.DicPatchInfo()) {
        const std::string name(e.EName);
        const auto path = (server() / "core/7" / e.ObfuscatorName).string();
        // Opening at offset 0 must fail, which proves that the prefix is really in the file and
        // not merely announced in the header. The same file then opens at BundleOffset.
        EXPECT_EQ(Engine::AssetPackage::LoadFromFile(path, 0), nullptr) << name;
        auto package = Engine::AssetPackage::LoadFromFile(path, AppSetting::BundleOffset);
        ASSERT_NE(package, nullptr) << name;
        EXPECT_EQ(package->name(), name);
        package->Unload(true);
    }
    // Opened once more after the loop unloaded it, this time with the literal 512 from the header,
    // to see that a scene package keeps its content behind the prefix.
    auto hub = Engine::AssetPackage::LoadFromFile(
        (server() / "core/7" / DerivedStoredName("scene/hub.pelmor.pelmor3d")).string(), 512);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetAllScenePaths().size(), 1u);

    const PatchManifest common(Read(server() / "common/ABFiles.txt"));
    EXPECT_FALSE(common.IsEncrypAB);
    EXPECT_EQ(common.ResourceVersion, 3);
    EXPECT_EQ(common.Find("ui/common.pelmor3d")->Version, 3);
}

TEST_F(PackerTest, ReleaseFormEnciphersTheAppAndCoreManifestsButNeverTheCommonOne) {
    // The plain form goes to folders of its own and is packed before the flag is set, so both
    // forms exist side by side for the comparison.
    Pack(sandbox / "plain-data", sandbox / "plain-server");
    description["encipherManifests"] = true;
    Pack();
    struct Case {
        std::filesystem::path plain, release;
        bool enciphered;
    };
    const Case cases[] = {
        {sandbox / "plain-data/assets/Android/demo/ABFiles.txt", dataPath / "assets/Android/demo/ABFiles.txt",
         true},
        {sandbox / "plain-server/core/7/ABFiles.txt", server() / "core/7/ABFiles.txt", true},
        // The patch system reads the common manifest as plain text in every build.
        {sandbox / "plain-server/common/ABFiles.txt", server() / "common/ABFiles.txt", false},
    };
    // Comparing whole texts works only because both packs give the same stored names, digests and
    // sizes. Anything that varied from run to run, such as a time stamp inside a package, would
    // change an MD5 and break the equality.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release.string());
        const std::string plain = Read(c.plain), release = Read(c.release);
        if (c.enciphered) {
            // Both checks are needed: a manifest left plain must fail the first, and one that
            // cannot be turned back into the exact plain text must fail the second.
            EXPECT_NE(release, plain);
            EXPECT_EQ(GameFramework::FileManager::Instance().DecryptString(release), plain);
        } else {
            EXPECT_EQ(release, plain);
        }
    }
    // Packing is reproducible: the same description gives the same packages, so the digests agree too.
    EXPECT_EQ(Read(sandbox / "plain-server/core/7" / DerivedStoredName("data/xrd.pelmor3d")),
              Read(server() / "core/7" / DerivedStoredName("data/xrd.pelmor3d")));
}

TEST_F(PackerTest, ShippedFolderAndPlatformMoveTheAppFolderAsTheNameTableSays) {
    description["platform"] = "iOS";
    description["shippedFolder"] = "d1";
    Pack();
    // The engine's platform must agree with the one packed, because the app's paths depend on it:
    // here the table is expected under StreamingAssets/iOS, not under assets/Android.
    Engine::Application::SetPlatform(Engine::RuntimePlatform::IPhonePlayer);
    AppSetting::MineGameName("demo");
    const auto table = LocalPath(GameFramework::KeywordEncryption::TablePath());
    EXPECT_EQ(table, dataPath / "StreamingAssets/iOS/buildpackege");
    // Parsed before the manifest is looked up: the app asks for the game 'demo', but its files lie
    // in the folder 'd1', and only the table connects the two names.
    GameFramework::KeywordEncryption::ParseTable(Read(table));
    EXPECT_EQ(GameFramework::KeywordEncryption::GetValue("demo"), "d1");
    const PatchManifest manifest(Read(LocalPath(AppSetting::StreamingAssetsURL() + AppSetting::ABFiles)));
    ExpectEntriesMatchFiles(manifest, LocalPath(AppSetting::ABStreamingAssetsPath()));
    EXPECT_EQ(Json::parse(Read(server() / "com.example.demo/1.2.0/AppVersionInfo.txt"))["Platform"], "iOS");
}

TEST_F(PackerTest, CodeModuleCarriesASignatureThatVerifiesUnderTheAppsKey) {
    const auto result = Pack();
    EXPECT_EQ(result.publicKey, publicKey);
    // The same module is delivered twice, in the core patch and in the app, and both copies must
    // carry a signature.
    for (const auto& path : {server() / "core/7" / DerivedStoredName("data/xrd.pelmor3d"),
                             dataPath / "assets/Android/demo" / DerivedStoredName("data/xrd.pelmor3d")}) {
        SCOPED_TRACE(path.string());
        // Only the core copy starts with the 512-byte prefix, so the offset depends on which of
        // the two paths is being read.
        const bool encrypted = path.string().find("core") != std::string::npos;
        auto xrd = Engine::AssetPackage::LoadFromFile(path.string(), encrypted ? 512 : 0);
        ASSERT_NE(xrd, nullptr);
        const std::string bytes = xrd->LoadAsset<Engine::TextAsset>("acs.bytes")->text();
        // The signature is an ordinary entry of the same package, named after the module with
        // ".sig" added.
        const auto sig = xrd->LoadAsset<Engine::TextAsset>("acs.bytes.sig");
        ASSERT_NE(sig, nullptr);
        EXPECT_TRUE(GameFramework::CodeSignature::Verify(bytes, sig->text(), publicKey));
        std::string tampered = bytes;
        // Flips a single bit of byte 100, the smallest possible change, so the module must be
        // longer than 100 bytes.
        tampered[100] = static_cast<char>(tampered[100] ^ 0x20);
        EXPECT_FALSE(GameFramework::CodeSignature::Verify(tampered, sig->text(), publicKey));
        // Only the code module is signed.
        EXPECT_FALSE(xrd->Contains("aaa1.bytes.sig"));
        // Both copies have the same package name, so the first is released before the second is
        // opened.
        Engine::AssetPackage::UnloadAllAssetPackages(true);
    }
}

TEST_F(PackerTest, KeyFromTheCommandLineOverridesTheDescriptionAndAMissingKeyStopsThePack) {
    const auto other = sandbox / "keys/other.pem";
    const std::string otherPublic = SigningKey::Generate(other, sandbox / "keys/other.pub");
    const auto d = ParseDescription(description, sandbox);
    // The namespace is written out because the fixture's own Pack member hides the free function
    // of that name here. The last argument is the private key file, which takes precedence over
    // the one in the description.
    EXPECT_EQ(ContentPacker::Pack(d, {source, dataPath, server(), other}).publicKey, otherPublic);

    description.erase("signing");
    const auto unsigned_ = ParseDescription(description, sandbox);
    // A folder that no earlier step has created, so its mere existence after the refusal would
    // show that something was written.
    const auto fresh = sandbox / "fresh";
    try {
        // With the signing section erased and std::nullopt passed, there is no key from either
        // source, while the description still holds a module to be signed.
        ContentPacker::Pack(unsigned_, {source, fresh / "data", fresh / "server", std::nullopt});
        ADD_FAILURE() << "packed a code module without a key";
    } catch (const PackError& e) {
        EXPECT_NE(std::string(e.what()).find("private key"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));  // refused before anything was written
}

TEST_F(PackerTest, BadDescriptionsAreRefusedWithTheKeyThatIsWrong) {
    using Mutation = std::function<void(Json&)>;
    // Each row makes one change to a valid description. message is a fragment of the expected
    // error, mostly the path of the wrong key, such as "packages[0].name", so that an error raised
    // for another reason does not pass.
    struct Case {
        const char* what;
        Mutation mutate;
        std::string message;
    };
    // Some rows rest on derived values. The core URL "core/" with version 7 gives the folder
    // "core/7/", so a common URL of "core/7/" would mix two manifests. 4294967296 is 2 to the
    // power of 32, one more than 32 bits can hold. A package called "demo" collides with the game
    // manifest package, which already bears the game's name.
    const Case cases[] = {
        {"game climbs out", [](Json& j) { j["game"] = "../x"; }, "game"},
        {"game absolute", [](Json& j) { j["game"] = "/abs"; }, "game"},
        {"package name with a folder", [](Json& j) { j["packageName"] = "com/example"; }, "packageName"},
        {"version name '..'", [](Json& j) { j["versionName"] = ".."; }, "versionName"},
        {"version name needs escaping", [](Json& j) { j["versionName"] = "1 2"; }, "URL"},
        {"core url absolute", [](Json& j) { j["core"]["url"] = "/core/"; }, "core.url"},
        {"core url climbs out", [](Json& j) { j["core"]["url"] = "core/../../x/"; }, "core.url"},
        {"core url empty part", [](Json& j) { j["core"]["url"] = "a//b/"; }, "core.url"},
        {"cdn root climbs out", [](Json& j) { j["cdnRoot"] = ".."; }, "cdnRoot"},
        {"package climbs out", [](Json& j) { j["packages"][0]["name"] = "../evil.pelmor3d"; },
         "packages[0].name"},
        {"package absolute", [](Json& j) { j["packages"][0]["name"] = "/data/xrd"; }, "packages[0].name"},
        {"package name breaks a manifest line", [](Json& j) { j["packages"][0]["name"] = "a|b"; }, "'|'"},
        {"stored name with a folder", [](Json& j) { j["packages"][0]["storedName"] = "a/b"; }, "storedName"},
        {"stored name of the manifest", [](Json& j) { j["packages"][0]["storedName"] = "ABFiles.txt"; },
         "storedName"},
        {"entry file climbs out",
         [](Json& j) { j["packages"][0]["entries"][0]["file"] = "../keys/code.pem"; }, "entries[0].file"},
        {"entry file absolute", [](Json& j) { j["packages"][0]["entries"][0]["file"] = "/etc/passwd"; },
         "entries[0].file"},
        {"misspelt key", [](Json& j) { j["core"]["encryped"] = true; },
         "core.encryped: unknown key (did you mean 'encrypted'?)"},
        {"misspelt required key",
         [](Json& j) {
             // The value is moved and not just dropped, so an unknown key and a missing required
             // key occur together. The error must be about the unknown one, with its suggestion.
             j["gmae"] = j["game"];
             j.erase("game");
         },
         "gmae: unknown key (did you mean 'game'?)"},
        {"misspelt required key of a package",
         [](Json& j) {
             // Only the case of one letter differs: keys are compared exactly, yet the suggestion
             // still finds the right one.
             j["packages"][1]["Name"] = j["packages"][1]["name"];
             j["packages"][1].erase("name");
         },
         "packages[1].Name: unknown key (did you mean 'name'?)"},
        {"key far from every known one", [](Json& j) { j["colour"] = 1; }, "colour: unknown key"},
        {"package name with capitals", [](Json& j) { j["packages"][0]["name"] = "Data/XRD.pelmor3d"; },
         "packages[0].name: 'Data/XRD.pelmor3d' can never be loaded: the app lower-cases every package name"},
        {"package name with a capital extension",
         [](Json& j) { j["packages"][2]["name"] = "scene/hub.pelmor.PELMOR3D"; },
         "name it 'scene/hub.pelmor.pelmor3d'"},
        {"core version 0", [](Json& j) { j["core"]["version"] = 0; }, "core.version"},
        {"version as text", [](Json& j) { j["common"]["version"] = "3"; }, "common.version"},
        {"version too large", [](Json& j) { j["app"]["version"] = 4294967296LL; }, "app.version"},
        {"unknown package listed", [](Json& j) { j["app"]["packages"].push_back("nope.pelmor3d"); },
         "nope.pelmor3d"},
        {"package listed twice", [](Json& j) { j["app"]["packages"].push_back("ui/loading.pelmor3d"); },
         "twice"},
        {"package described twice", [](Json& j) { j["packages"].push_back(j["packages"][0]); }, "twice"},
        {"entry twice",
         [](Json& j) {
             // The package already has an entry of this name, and a lookup by name could return
             // only one of the two.
             j["packages"][0]["entries"].push_back({{"name", "aaa1.bytes"}, {"text", "x"}});
         },
         "twice"},
        {"entry where the signature goes",
         [](Json& j) {
             // Nothing in the description has this name yet. It clashes with the entry the packer
             // itself adds for the signature of acs.bytes.
             j["packages"][0]["entries"].push_back({{"name", "acs.bytes.sig"}, {"text", "x"}});
         },
         "twice"},
        {"file and text", [](Json& j) { j["packages"][0]["entries"][0]["text"] = "x"; },
         "either file or text"},
        {"unknown dependency", [](Json& j) { j["packages"][1]["dependencies"] = {"nope.pelmor3d"}; },
         "nope.pelmor3d"},
        {"unknown platform", [](Json& j) { j["platform"] = "Linux"; }, "platform"},
        {"common in the core folder", [](Json& j) { j["common"]["url"] = "core/7/"; }, "core patch's folder"},
        {"manifest data breaks the header", [](Json& j) { j["app"]["data"] = "a|b"; }, "app.data"},
        {"two packages, one stored name",
         [](Json& j) { j["packages"][0]["storedName"] = DerivedStoredName("ui/loading.pelmor3d"); },
         "share the stored name"},
        {"game manifest to nowhere", [](Json& j) { j["gameManifest"] = {"server"}; }, "gameManifest"},
        {"package named like the game", [](Json& j) { j["packages"][3]["name"] = "demo"; }, "game manifest"},
        {"no packages", [](Json& j) { j.erase("packages"); }, "packages: is required"},
    };
    for (const auto& c : cases) {
        // Each change is made to a copy, so the rows stay independent of one another.
        Json j = description;
        c.mutate(j);
        try {
            ParseDescription(j, sandbox);
            // Reached only when no exception came. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(PackerTest, BrokenSourcesFailThePackNamingTheEntry) {
    // These descriptions are valid; the fault lies in the files they refer to. It therefore shows
    // only when the pack reads them, as a PackError.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"missing file", [&] { std::filesystem::remove(source / "meta/aaa1.bin"); }, "aaa1.bytes"},
        {"folder instead of a file",
         [&] {
             // The file has to go first, as create_directories cannot make a folder where a
             // regular file stands. The path then exists but has no content to read as a file.
             std::filesystem::remove(source / "meta/aaa1.bin");
             std::filesystem::create_directories(source / "meta/aaa1.bin");
         },
         "aaa1.bytes"},
        {"prefab that is not JSON",
         [&] { TestSupport::WriteTestFile(source / "ui/loading.json", "{broken"); }, "HLoadingUI"},
        {"scene without roots", [&] { TestSupport::WriteTestFile(source / "ui/hub.scene.json", "{}"); },
         "roots"},
    };
    for (const auto& c : cases) {
        // Fresh sources for each row, so that the entry named in the error belongs to this row's
        // fault and not to an earlier one.
        WriteSources();
        c.arrange();
        try {
            Pack();
            ADD_FAILURE() << c.what << ": packed";
        } catch (const PackError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(PackerTest, WarnsOfPackagesTheAppWouldNeverFetchOrUse) {
    // Version 1 in the core patch equals the version the app ships with. A copy must be strictly
    // newer to be fetched, so this one would never be used.
    description["core"]["packages"][0] = {{"name", "data/xrd.pelmor3d"}, {"version", 1}};
    description["common"]["url"] = "shared";
    // Described with no entries and put in no destination's list, which is what the third warning
    // is about.
    description["packages"].push_back({{"name", "unused.pelmor3d"}, {"entries", Json::array()}});
    const auto warnings = Pack().warnings;
    auto has = [&](const std::string& text) {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("'data/xrd.pelmor3d' (version 1) is not newer than the app's copy (version 1)"));
    EXPECT_TRUE(has("common.url 'shared' does not end in '/'"));
    EXPECT_TRUE(has("'unused.pelmor3d' is described but not listed"));
    // The exact count also shows that the fixture's unchanged parts cause no warning of their own.
    EXPECT_EQ(warnings.size(), 3u);

    // Only a load without the extension asks for a package named without it.
    description["packages"].push_back({{"name", "raw/blob"}, {"entries", Json::array()}});
    // Listed in a destination, so that the warning about its name is not joined by the one for
    // packages that are described but not listed.
    description["common"]["packages"].push_back("raw/blob");
    // The three earlier changes are still in the description and warn again, so the new text is
    // searched for among them.
    const auto more = Pack().warnings;
    EXPECT_TRUE(std::any_of(more.begin(), more.end(), [](const std::string& w) {
        return w ==
               "package 'raw/blob' does not end in '.pelmor3d': only a load without the extension "
               "(LoadAssetNoExtName) can ask for it";
    }));
}

TEST_F(PackerTest, DescriptionFileNamesItselfInErrorsAndAnchorsTheKeyPathAtItsFolder) {
    const auto file = TestSupport::WriteTestFile(sandbox / "game/pack.json", description.dump());
    // The fixture's key lies in sandbox/keys, so this result shows that a relative key path starts
    // at the description file's folder. Loading the description only composes the path; the key is
    // not needed until something is signed.
    EXPECT_EQ(*LoadDescription(file).privateKey, sandbox / "game/keys/code.pem");

    // Cut off in the middle of an object. missing.json is never written, and both cases must give
    // the same type of error with the full path in it.
    TestSupport::WriteTestFile(sandbox / "game/broken.json", "{\"game\": ");
    for (const auto& bad : {sandbox / "game/broken.json", sandbox / "game/missing.json"}) {
        try {
            LoadDescription(bad);
            ADD_FAILURE() << bad;
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(PackerTest, TheStartSceneGoesToTheDataFolderOrItsAbsenceIsSaid) {
    Pack();
    // The scene arrives byte for byte as in the source, spacing included; it is not parsed and
    // written out again.
    EXPECT_EQ(Engine::ReadFile(dataPath / "HGameStart.scene.json"), R"({"roots": [{"name": "HManager"}]})");

    // Leaving out the start scene is allowed, so Pack must succeed and mention it only as a
    // warning.
    description.erase("startScene");
    const auto warnings = Pack().warnings;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("startScene: not given, so the data folder holds no HGameStart.scene.json") !=
               std::string::npos;
    })) << ::testing::PrintToString(warnings);

    // Unlike an absent key, a key that is given but cannot be used stops the pack, both for a file
    // that holds no scene and for one that does not exist.
    description["startScene"] = "ui/loading.json";  // JSON, but no scene
    EXPECT_THROW(Pack(), ContentPacker::PackError);
    description["startScene"] = "ui/none.json";
    EXPECT_THROW(Pack(), ContentPacker::PackError);
}
