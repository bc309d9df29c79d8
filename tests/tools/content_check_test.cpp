// Checking a packed tree before it is published: the manifests listed as they stand (enciphered ones too),
// every kind of damage that verify must find, and the command line that runs both.
#include "tools/content_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "framework/files/md5_utils.h"
#include "tests/tools/packer_fixture.h"

using namespace ContentPacker;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Packs the fixture's description into a real tree and checks it in two ways: in-process through
// ListContent and VerifyContent, and by running the packer's command in a shell. The tests create
// a mismatch either by damaging packed files or by giving the checker a description that differs
// from the packed one, then look for the expected text among the reported problems. The fixture's
// description is shared state: a change to it reaches the tree only with the next Pack, but
// reaches the checker at once.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

class ContentCheckTest : public PackerTest {
protected:
    // Parsed anew on each call, so a test's latest edits to the JSON count without any further
    // step.
    PackDescription Described() const { return ParseDescription(description, sandbox); }
    VerifyResult Verify(const std::optional<std::string>& key) {
        return VerifyContent(Described(), dataPath, server(), key);
    }
    // Holds only while the core section keeps version 7 and the package has no stored name of its
    // own in the description.
    fs::path CorePackage(const std::string& name) const {
        return server() / "core/7" / DerivedStoredName(name);
    }
};

TEST_F(ContentCheckTest, ListShowsEachDestinationsPackagesAlsoFromEncipheredManifests) {
    // Set before Pack, because both the packing and the later Described() read it.
    description["encipherManifests"] = true;
    Pack();
    const auto listed = ListContent(Described(), dataPath, server());
    ASSERT_EQ(listed.size(), 3u);
    // Two separate properties: enciphered is about the manifest file, encrypted about the prefix
    // on the packages. The app row has the first without the second, and the common row has
    // neither although the description asks for enciphered manifests.
    struct Expected {
        Destination destination;
        fs::path folder;
        bool enciphered, encrypted;
        std::int32_t version;
        std::vector<std::string> names;
    };
    const Expected expected[] = {
        {Destination::App,
         dataPath / "assets/Android/demo",
         true,
         false,
         1,
         {"ui/loading.pelmor3d", "data/xrd.pelmor3d", "demo"}},
        {Destination::Core,
         server() / "core/7",
         true,
         true,
         7,
         {"data/xrd.pelmor3d", "scene/hub.pelmor.pelmor3d", "demo"}},
        {Destination::Common, server() / "common", false, false, 3, {"ui/common.pelmor3d"}},
    };
    for (size_t i = 0; i < listed.size(); ++i) {
        const auto& l = listed[i];
        const auto& x = expected[i];
        SCOPED_TRACE(DestinationName(x.destination));
        EXPECT_EQ(l.destination, x.destination);
        EXPECT_EQ(l.error, "");
        EXPECT_EQ(l.manifest, x.folder / "ABFiles.txt");
        EXPECT_EQ(l.enciphered, x.enciphered);
        EXPECT_EQ(l.encrypted, x.encrypted);
        EXPECT_EQ(l.resourceVersion, x.version);
        EXPECT_EQ(l.resourceVersionData, "1.2.0");
        // Fatal on purpose: the loop below indexes l.packages by the expected count.
        ASSERT_EQ(l.packages.size(), x.names.size());
        for (size_t k = 0; k < x.names.size(); ++k) {
            const auto& p = l.packages[k];
            EXPECT_EQ(p.name, x.names[k]);
            EXPECT_EQ(p.storedName, DerivedStoredName(p.name));
            EXPECT_EQ(p.encrypted, x.encrypted);
            // MD5File fills this in, so digest and size are both taken from the file on disk and
            // not from the packer's own figures.
            std::int64_t size = 0;
            EXPECT_EQ(p.md5, GameFramework::MD5Utils::MD5File((x.folder / p.storedName).string(), size));
            EXPECT_EQ(p.size, static_cast<std::uint64_t>(size));
        }
    }
    // Index 1 is the core destination and its second package is scene/hub, which keeps level 5
    // inside a patch of version 7.
    EXPECT_EQ(listed[1].packages[1].version, 5) << "a listing's own patch level";

    // One side only; a missing manifest is listed with its error.
    fs::remove(server() / "common/ABFiles.txt");
    // An empty data folder leaves out the app destination, so the three results become two and
    // core moves to index 0. Common keeps its place at index 1 even without a manifest, with the
    // reason in error.
    const auto serverOnly = ListContent(Described(), "", server());
    ASSERT_EQ(serverOnly.size(), 2u);
    EXPECT_EQ(serverOnly[0].error, "");
    EXPECT_NE(serverOnly[1].error.find("no manifest at"), std::string::npos) << serverOnly[1].error;
}

TEST_F(ContentCheckTest, VerifyPassesAFreshTreeAndFindsEveryKindOfDamage) {
    Pack();
    const auto clean = Verify(publicKey);
    EXPECT_TRUE(clean.ok()) << Joined(clean.problems);
    // Three packages in the app, three in the core patch and one in common: 3 + 3 + 1 = 7.
    EXPECT_EQ(clean.files, 7);
    EXPECT_EQ(clean.signatures, 2) << "the code module in the app and in the core patch";

    // A well-formed key that signed nothing here, so the row using it fails on the signature and
    // not on the key's format.
    const std::string otherKey = SigningKey::Generate(sandbox / "keys/other.pem", sandbox / "keys/other.pub");
    auto rewrite = [&](const fs::path& path, const std::function<void(std::string&)>& edit) {
        std::string text = Read(path);
        edit(text);
        TestSupport::WriteTestFile(path, text);
    };
    // damage alters the packed tree, describe alters only the copy of the description given to
    // verify, and key is the public key passed in. A row that leaves damage empty therefore tests
    // a sound tree against wrong expectations.
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::function<void(Json&)> describe;  // the description verify is given, when it differs
        std::optional<std::string> key;
        std::string problem;
    };
    const std::string commonStored = DerivedStoredName("ui/common.pelmor3d");
    const Case cases[] = {
        {"a changed byte",
         [&] {
             // Inverting the byte changes it whatever its value was. The size stays the same, so
             // only the digest can reveal it, and offset 900 lies beyond the 512-byte prefix,
             // inside the package itself.
             rewrite(CorePackage("data/xrd.pelmor3d"),
                     [](std::string& b) { b[900] = static_cast<char>(~b[900]); });
         },
         nullptr, publicKey, "has MD5"},
        {"a grown file", [&] { rewrite(CorePackage("demo"), [](std::string& b) { b += "x"; }); }, nullptr,
         publicKey, "bytes, the manifest says"},
        {"a missing file", [&] { fs::remove(server() / "common" / commonStored); }, nullptr, publicKey,
         "no file"},
        {"another public key", [] {}, nullptr, otherKey, "does not verify under the public key"},
        {"no public key", [] {}, nullptr, std::nullopt, "no public key was given"},
        {"a public key that is not one", [] {}, nullptr, "xyz", "not 64 hexadecimal digits"},
        {"a manifest line pointing outside its folder",
         [&] {
             // If the stored name were not in the text, find would give npos and replace would
             // throw std::out_of_range, so this row cannot pass by leaving the manifest untouched.
             rewrite(server() / "common/ABFiles.txt",
                     [&](std::string& t) { t.replace(t.find(commonStored), commonStored.size(), "../x"); });
         },
         nullptr, publicKey, "stored name '../x' is not a plain file name"},
        {"a package the description puts there is not listed",
         [&] { TestSupport::WriteTestFile(server() / "common/ABFiles.txt", "3|1.2.0"); }, nullptr, publicKey,
         "lists no package 'ui/common.pelmor3d'"},
        {"bytes that are no manifest",
         [&] {
             TestSupport::WriteTestFile(server() / "core/7/ABFiles.txt", std::string("\x01\x02\x03\x04", 4));
         },
         nullptr, publicKey, "neither manifest text nor a manifest enciphered"},
        {"the version record names another core patch",
         [&] {
             // Edited as parsed JSON so that the record stays well-formed and only the value of
             // CoreResVersion contradicts the description. The core folder on disk is still the
             // one for version 7.
             rewrite(server() / "com.example.demo/1.2.0/AppVersionInfo.txt", [](std::string& t) {
                 auto j = Json::parse(t);
                 j["CoreResVersion"] = 6;
                 t = j.dump();
             });
         },
         nullptr, publicKey, "CoreResVersion is 6, the description says 7"},
        {"plain manifests for a release build", [] {}, [](Json& j) { j["encipherManifests"] = true; },
         publicKey, "the manifest is plain text but the description makes it enciphered"},
        {"an entry meant to be signed carries no signature", [] {},
         [](Json& j) { j["packages"][1]["entries"][0]["sign"] = true; }, publicKey,
         "'HLoadingUI' is marked \"sign\" but carries no signature"},
        {"the prefix flag differs from the description", [] {},
         [](Json& j) { j["core"]["encrypted"] = false; }, publicKey,
         "the header marks the packages as prefixed, the description does not"},
    };
    // Packing again for each row keeps one row's damage out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pack();
        c.damage();
        // describe works on a copy, so the next Pack still uses the fixture's own description.
        Json j = description;
        if (c.describe) c.describe(j);
        const auto result = VerifyContent(ParseDescription(j, sandbox), dataPath, server(), c.key);
        EXPECT_FALSE(result.ok());
        // One kind of damage may bring further problems with it, so the expected text may stand
        // anywhere in the list.
        EXPECT_TRUE(Mentions(result.problems, c.problem)) << Joined(result.problems);
    }
}

TEST_F(ContentCheckTest, VerifyChecksTheBuiltInResourcesAndTheNameTable) {
    // Gives the app's folder another name than the game, which is what makes the name table need
    // an entry from 'demo' to 'd1'.
    description["shippedFolder"] = "d1";
    description["resources"]["entries"].push_back(
        {{"name", "boot.bytes"}, {"file", "code/acs.so"}, {"sign", true}});
    Pack();
    const auto clean = Verify(publicKey);
    EXPECT_TRUE(clean.ok()) << Joined(clean.problems);
    // The signed built-in resource adds one to the two copies of the code module: 2 + 1 = 3.
    EXPECT_EQ(clean.signatures, 3);

    // Both files are spoiled before a single run, so verify must go on after the first problem to
    // report the second.
    TestSupport::WriteTestFile(dataPath / "assets/Android/buildpackege", "not the table");
    TestSupport::WriteTestFile(dataPath / "Resources.pkg", "not a package");
    const auto damaged = Verify(publicKey);
    EXPECT_TRUE(Mentions(damaged.problems, "does not map 'demo' to 'd1'")) << Joined(damaged.problems);
    EXPECT_TRUE(Mentions(damaged.problems, "Resources.pkg does not open as a package"))
        << Joined(damaged.problems);
}

// ---- the command line

class PackCommandTest : public PackerTest {
protected:
    struct Run {
        int status;
        std::string output;
    };
    // Runs the command through the shell with stderr merged into stdout, so that usage text and
    // error messages land in one string. The pipe is read to its end before pclose, since a child
    // that still had output to write could otherwise block or be stopped by a closed pipe. Status
    // -1 means that the pipe could not be opened or the process did not exit normally.
    static Run Command(const std::string& args) {
        const std::string line = std::string(HGAME_PACK_COMMAND) + " " + args + " 2>&1";
        FILE* pipe = ::popen(line.c_str(), "r");
        Run run{-1, ""};
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int raw = ::pclose(pipe);
        // WEXITSTATUS has a meaning only after a normal exit; for a process ended by a signal it
        // would give a misleading code.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return run;
    }
    // Single quotes make the shell take spaces and special characters literally; the path itself
    // must not contain a single quote.
    std::string Q(const fs::path& path) const { return "'" + path.string() + "'"; }
};

TEST_F(PackCommandTest, PackListAndVerifyAnswerWithTheirExitCodes) {
    const auto file = TestSupport::WriteTestFile(sandbox / "pack.json", description.dump());
    const std::string where = Q(file) + " --out " + Q(sandbox / "tree");

    // The statuses form three groups: 0 for success, 1 when the work was tried and failed or found
    // problems, and 2 when the arguments themselves are wrong.
    struct Case {
        const char* what;
        std::string args;
        int status;
        std::vector<std::string> says;
    };
    // The order of the rows matters: "pack" creates the tree that the "list" and "verify" rows
    // after it read. The rows before it need no tree, as they end with help or a usage error.
    const Case cases[] = {
        {"help", "--help", 0, {"usage:", "hgame-pack list", "hgame-pack verify", "--remove-stale"}},
        {"help after a command", "verify --help", 0, {"usage:"}},
        {"no command", "", 2, {"a command is needed"}},
        {"pack without folders", "pack " + Q(file), 2, {"--out, --data or --server is needed"}},
        {"unknown option", "list " + where + " --key k", 2, {"unexpected argument '--key'"}},
        {"pack",
         "pack " + where + " --source " + Q(source),
         0,
         {"core/7/ABFiles.txt", "public key: " + publicKey}},
        {"list",
         "list " + where,
         0,
         {"core  ", "enciphered", "plain text",
          "data/xrd.pelmor3d  " + DerivedStoredName("data/xrd.pelmor3d"), "version 5  encrypted"}},
        {"verify",
         "verify " + where + " --public-key " + Q(sandbox / "keys/code.pub"),
         0,
         {"7 file(s) and 2 signature(s) checked; no problems"}},
        {"verify with the key's text", "verify " + where + " --public-key " + publicKey, 0, {"no problems"}},
        {"verify with a key file that is not there",
         "verify " + where + " --public-key " + Q(sandbox / "keys/missing.pub"),
         1,
         {"cannot read the public key file " + (sandbox / "keys/missing.pub").string() +
          ": No such file or directory"}},
        {"keygen",
         "keygen " + Q(sandbox / "keys/new.pem") + " " + Q(sandbox / "keys/new.pub"),
         0,
         {"public key (written to " + (sandbox / "keys/new.pub").string() +
          "; the app's settings hold it): "}},
        {"verify without a key",
         "verify " + where,
         1,
         {"problem: signed code modules found but no public key"}},
    };
    // With this flag one listing shows both words the "list" row looks for: the app and core
    // manifests are enciphered and the common one is plain text. The file is rewritten before the
    // first command runs.
    description["encipherManifests"] = true;
    TestSupport::WriteTestFile(file, description.dump());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = Command(c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const auto& text : c.says)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }

    // A damaged tree fails verify; a misspelt key fails pack and names the key.
    TestSupport::WriteTestFile(sandbox / "tree/server/common" / DerivedStoredName("ui/common.pelmor3d"), "x");
    // The common package now holds a single byte, so the problem line must start with that
    // destination's name.
    auto run = Command("verify " + where + " --public-key " + publicKey);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("problem: common"), std::string::npos) << run.output;
    // The value moves to a key with two letters swapped, which makes the description wrong twice:
    // an unknown key is present and a required one is absent. The message must name the unknown
    // key, as that leads to the mistake.
    Json misspelt = description;
    misspelt["versionNmae"] = misspelt["versionName"];
    misspelt.erase("versionName");
    TestSupport::WriteTestFile(file, misspelt.dump());
    run = Command("pack " + where + " --source " + Q(source));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("versionNmae: unknown key (did you mean 'versionName'?)"), std::string::npos)
        << run.output;
}

TEST_F(PackCommandTest, WhatAKilledPackLeftIsRemovedByTheNextPackWhichSaysSo) {
    const auto file = TestSupport::WriteTestFile(sandbox / "pack.json", description.dump());
    const std::string where = Q(file) + " --out " + Q(sandbox / "tree") + " --source " + Q(source);
    // The first pack creates the tree folder in which the leftovers are then planted.
    ASSERT_EQ(Command("pack " + where).status, 0);
    // A dead process's staging and parking folders, and one of a pack that runs now (this process).
    const fs::path dead = sandbox / "tree/.data.pack-999999999-0";
    // The first number in these names is a process id. Linux ids stay below 4194304, so 999999999
    // cannot belong to a running process, and both the ".pack-" and the ".old-" form must go.
    const fs::path parked = sandbox / "tree/.server.old-999999999-3";
    const fs::path live = sandbox / ("tree/.server.pack-" + std::to_string(::getpid()) + "-0");
    // Starts like a staging folder, but "notes" stands where a process id belongs, so it must be
    // taken for someone's own folder.
    const fs::path other = sandbox / "tree/.data.pack-notes";
    for (const auto& folder : {dead, parked, live, other})
        TestSupport::WriteTestFile(folder / "assets/x.bin", std::string(1000, 'x'));

    const auto run = Command("pack " + where);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(parked));
    EXPECT_TRUE(fs::exists(live)) << "a live pack's folder is its own";
    EXPECT_TRUE(fs::exists(other)) << "only the packer's own names are leftovers";
    EXPECT_NE(run.output.find("removed the leftover of an interrupted pack: " + dead.string()),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("removed the leftover of an interrupted pack: " + parked.string()),
              std::string::npos);
    // The live folder and the "notes" folder still exist during this third pack, so the check also
    // shows that folders left in place are not reported.
    EXPECT_EQ(Command("pack " + where).output.find("leftover"), std::string::npos) << "reported once";
}
