// How the packer replaces its output folders: a failed pack leaves them exactly as they were, files that a
// repack no longer writes are named and removed only on request, and the private key may not lie in any
// folder that is packed or published.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/local_file.h"
#include "framework/manifest/patch_manifest.h"
#include "tests/tools/packer_fixture.h"

using namespace ContentPacker;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Every file below root with its bytes, by "/"-separated relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // A root that does not exist gives an empty map, the same as a folder without files, so a
    // caller can snapshot an output folder before the first pack. Empty directories leave no entry
    // either, which means that comparing two snapshots checks file names and bytes but not bare
    // folders.
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::exists(root, ec)) return files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[e.path().lexically_relative(root).generic_string()] = *Engine::ReadFile(e.path());
    return files;
}

// Names in folder that a staging or parking folder of the packer would have.
std::vector<std::string> Leftovers(const fs::path& folder) {
    // Only the direct children of folder are looked at, and directory_iterator throws if folder is
    // missing, so the folder has to exist when this is called.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".pack-") != std::string::npos || name.find(".old-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// Path equality compares element by element without touching the disk, so "a/b" and "a/./b"
// differ; expected paths must be spelt as the packer spells them.
bool Contains(const std::vector<fs::path>& paths, const fs::path& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

class PackOutputTest : public PackerTest {
protected:
    // The write fault is set through a free function and would outlive the test object. Clearing
    // it here covers a test that stops at a failed ASSERT before its own reset, and doing so first
    // keeps the fault out of the base class's teardown.
    void TearDown() override {
        Engine::SetWriteFaultForTests(nullptr);
        PackerTest::TearDown();
    }
};

// Each case goes through the same rounds: a good pack as the baseline, a failing repack over it, a
// failing pack into new folders, then a repack that has to succeed.
TEST_F(PackOutputTest, AFailedPackLeavesEveryOutputFolderAsItWas) {
    struct Case {
        const char* what;
        // Called twice per case, because the fault is cleared after the first failure. For the
        // missing source file the second call does nothing: fs::remove merely returns false when
        // the file is already gone.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the core manifest cannot be written",
         [] {
             // Both the app folder and the common folder get an ABFiles.txt too, so the parent's
             // name is checked as well: "7" is the core version in the description. Matching on
             // the last two parts works whatever folder stands above them.
             Engine::SetWriteFaultForTests([](const fs::path& p) {
                 return p.filename() == "ABFiles.txt" && p.parent_path().filename() == "7";
             });
         }},
        {"the version record, the last file, cannot be written",
         [] {
             Engine::SetWriteFaultForTests(
                 [](const fs::path& p) { return p.filename() == "AppVersionInfo.txt"; });
         }},
        {"a source file of the second app package is missing", [&] { fs::remove(source / "meta/aaa1.bin"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSources();
        // Erasing an absent key is harmless in a JSON object, so the baseline ships this package
        // under its derived name in each case, including the first.
        description["packages"][0].erase("storedName");
        Pack();
        // Without the check that data holds something, two empty snapshots would compare equal and
        // the test would prove nothing.
        const auto data = Snapshot(dataPath), tree = Snapshot(server());
        ASSERT_FALSE(data.empty());

        // The repack would rename a package, so a half-written one would leave a mix of both.
        description["packages"][0]["storedName"] = "x0";
        c.arrange();
        EXPECT_THROW(Pack(), PackError);
        Engine::SetWriteFaultForTests(nullptr);
        EXPECT_EQ(Snapshot(dataPath), data);
        EXPECT_EQ(Snapshot(server()), tree);
        // The server tree lies in out and out lies in sandbox, so these two checks cover the
        // folders directly beside each of them.
        EXPECT_TRUE(Leftovers(sandbox).empty());
        EXPECT_TRUE(Leftovers(out).empty());

        // A pack into folders that do not exist yet leaves none behind.
        const auto fresh = sandbox / "fresh";
        // The fault was cleared above, so it has to be set again before this second failure.
        c.arrange();
        EXPECT_THROW(Pack(fresh / "data", fresh / "server"), PackError);
        Engine::SetWriteFaultForTests(nullptr);
        EXPECT_FALSE(fs::exists(fresh / "data"));
        EXPECT_FALSE(fs::exists(fresh / "server"));
        fs::remove_all(fresh);

        // Once the cause is gone the same pack goes through, and the new output is whole.
        WriteSources();
        Pack();
        // The file on disk and the name in the core manifest must agree, as a client finds the
        // package through the manifest.
        EXPECT_TRUE(fs::is_regular_file(server() / "core/7/x0"));
        EXPECT_EQ(GameFramework::PatchManifest(Read(server() / "core/7/ABFiles.txt"))
                      .Find("data/xrd.pelmor3d")
                      ->ObfuscatorName,
                  "x0");
        description["packages"][0].erase("storedName");
    }
}

TEST_F(PackOutputTest, AFolderSymlinkedToIsReplacedBehindTheLink) {
    const auto real = sandbox / "real-server";
    fs::create_directories(real);
    // create_directory_symlink does not create missing parents, and the fixture only names out
    // without creating it.
    fs::create_directories(out);
    fs::create_directory_symlink(real, out / "server");
    Pack();
    EXPECT_TRUE(fs::is_symlink(out / "server")) << "the link stays a link";
    // Looking through the real path shows that the files landed in the link's target; a packer
    // that swapped the link for a folder would leave real-server empty.
    EXPECT_TRUE(fs::is_regular_file(real / "core/7/ABFiles.txt"));
    // The first pack met an empty target. This one has to replace a filled folder behind the link.
    Pack();
    EXPECT_TRUE(fs::is_regular_file(out / "server/core/7/ABFiles.txt"));
}

TEST_F(PackOutputTest, StaleFilesAreNamedAndRemovedOnlyOnRequest) {
    Pack();
    const auto app = dataPath / "assets/Android/demo";
    // Worked out while the common package still has no storedName, so this is the path the first
    // pack wrote and the repack abandons.
    const auto oldCommon = server() / "common" / DerivedStoredName("ui/common.pelmor3d");
    // Files of other owners and older core folders are never stale.
    TestSupport::WriteTestFile(dataPath / "profile.json", "{}");
    TestSupport::WriteTestFile(server() / "core/6/ABFiles.txt", "6|1.1.0");
    TestSupport::WriteTestFile(server() / "index.html", "hello");

    // The repack renames the common package, ships under another folder and drops the built-in resources.
    description["packages"][3]["storedName"] = "c0mm0n";
    description["shippedFolder"] = "d1";
    description.erase("resources");
    auto result = Pack();
    // Three single files plus the three from the loop make six paths. The last name in the loop,
    // "demo", is the game's name and not a package of the description.
    std::vector<fs::path> expected = {dataPath / "Resources.pkg", oldCommon, app / "ABFiles.txt"};
    for (const char* name : {"ui/loading.pelmor3d", "data/xrd.pelmor3d", "demo"})
        expected.push_back(app / DerivedStoredName(name));
    for (const auto& path : expected) {
        EXPECT_TRUE(Contains(result.stale, path)) << path;
        EXPECT_TRUE(fs::exists(path)) << "named, not removed: " << path;
    }
    // The six expected paths are distinct and were each found above, so an equal count proves that
    // nothing else was named, the three foreign files included.
    EXPECT_EQ(result.stale.size(), expected.size());
    EXPECT_FALSE(result.staleRemoved);

    const auto d = ParseDescription(description, sandbox);
    // The fixture's Pack has no way to ask for removal, so the options are built by hand. The
    // empty last member leaves the key to the description.
    PackOptions removing{source, dataPath, server(), std::nullopt};
    removing.removeStale = true;
    result = ContentPacker::Pack(d, removing);
    EXPECT_TRUE(result.staleRemoved);
    // The repack before this one left the stale files in place, and they are still reported
    // although that pack did not write them: a skipped removal can be made up for later.
    EXPECT_EQ(result.stale.size(), expected.size());
    for (const auto& path : expected) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(app)) << "a folder that held only stale files goes too";
    for (const auto& kept :
         {dataPath / "profile.json", server() / "core/6/ABFiles.txt", server() / "index.html"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    const GameFramework::PatchManifest common(Read(server() / "common/ABFiles.txt"));
    EXPECT_TRUE(fs::is_regular_file(server() / "common/c0mm0n"));
    EXPECT_EQ(common.Find("ui/common.pelmor3d")->ObfuscatorName, "c0mm0n");
    EXPECT_TRUE(Pack().stale.empty()) << "nothing is stale after a clean repack";
}

TEST_F(PackOutputTest, SourcesInsideAnOutputFolderAreNeverStale) {
    // WriteSources fills whatever folder source names, so it must run again after the move. The
    // key stays in sandbox/keys, outside the data folder.
    source = dataPath / "assets/src";
    WriteSources();
    const auto d = ParseDescription(description, sandbox);
    PackOptions removing{source, dataPath, server(), std::nullopt};
    removing.removeStale = true;
    // With removal switched on, a source file wrongly counted as stale would be deleted, which the
    // checks on disk below would show.
    const auto result = ContentPacker::Pack(d, removing);
    for (const auto& s : result.stale) EXPECT_FALSE(s.string().find("/src/") != std::string::npos) << s;
    EXPECT_TRUE(fs::is_regular_file(source / "code/acs.so"));
    EXPECT_TRUE(fs::is_regular_file(source / "ui/loading.json"));
}

TEST_F(PackOutputTest, APrivateKeyInAFolderThatIsPackedOrPublishedIsRefused) {
    struct Case {
        const char* what;
        fs::path key;
        // Chooses the route by which the key reaches the packer: the command-line option when
        // true, signing.privateKey in the description when false.
        bool onCommandLine;
        std::string message;
    };
    const Case cases[] = {
        {"in the source folder", source / "keys/code.pem", false, "inside the source folder"},
        {"in the source folder, given as --key", source / "code.pem", true, "inside the source folder"},
        {"in the data folder", sandbox / "fresh/data/code.pem", false, "inside the data folder"},
        {"in the server tree", sandbox / "fresh/server/keys/code.pem", true, "inside the server tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sandbox / "fresh");
        // For the data and server cases this also creates the output folder itself, since the key
        // has to lie inside it before the pack starts.
        fs::create_directories(c.key.parent_path());
        SigningKey::Generate(c.key, c.key.string() + ".pub");
        Json j = description;
        // In the command-line cases the description still names the fixture's key outside these
        // folders, so the refusal has to come from the option.
        if (!c.onCommandLine) j["signing"]["privateKey"] = c.key.string();
        const auto d = ParseDescription(j, sandbox);
        // Empty for the two source cases, where fresh does not exist; in the other two it holds
        // the key pair just generated.
        const auto before = Snapshot(sandbox / "fresh");
        try {
            ContentPacker::Pack(d, {source, sandbox / "fresh/data", sandbox / "fresh/server",
                                    c.onCommandLine ? std::optional<fs::path>(c.key) : std::nullopt});
            ADD_FAILURE() << "packed with the key there";
        } catch (const PackError& e) {
            // Other causes raise PackError too, so the message must name the folder that was the
            // reason.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Snapshot(sandbox / "fresh"), before) << "refused before anything was written";
        // The source folder is kept from case to case, so the pair is taken out to leave the next
        // case with its own key as the only one in the way.
        fs::remove(c.key);
        fs::remove(c.key.string() + ".pub");
    }
}

TEST_F(PackOutputTest, AnOutputFolderHoldingTheCurrentFolderIsRefused) {
    const auto here = fs::current_path();
    fs::create_directories(out / "server/core");
    // The current folder is a level below the server folder, so the packer has to look at parents
    // and not just compare the two paths. It belongs to the whole process, hence the saved value.
    fs::current_path(out / "server/core");
    EXPECT_THROW(Pack(sandbox / "data2", out / "server"), PackError);
    // EXPECT_THROW records a failure and carries on, so this line is reached either way and later
    // tests do not start in a folder of this sandbox.
    fs::current_path(here);
    EXPECT_FALSE(fs::exists(sandbox / "data2"));
}

TEST_F(PackOutputTest, OutputFoldersInsideEachOtherAreRefused) {
    // The pairs are data inside the tree, the tree inside data, and one folder spelt two ways. The
    // trailing slash adds an empty last element, so a plain path comparison would call "same" and
    // "same/" different.
    for (const auto& [data, tree] :
         {std::pair{out / "server/data", out / "server"}, std::pair{out, out / "server"},
          std::pair{out / "same", out / "same/"}}) {
        SCOPED_TRACE(data.string() + " " + tree.string());
        EXPECT_THROW(Pack(data, tree), PackError);
        EXPECT_FALSE(fs::exists(tree / "core"));
    }
}
