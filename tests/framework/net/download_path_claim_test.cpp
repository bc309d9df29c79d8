// The download path registry: which spellings name one file, and that a claim's key is the path resolved
// the way the standard library resolves a partly existing path (links of the existing part followed).
#include "framework/net/download_path_claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/statics.h"

using GameFramework::DownloadPathClaim;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporary = ".download";

class DownloadPathClaimTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Statics::ResetAll();
        char pattern[] = "/tmp/hgame-claim-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // Links in the sandbox's own path too, as a device's storage path may have.
        fs::create_directories(root / "real" / "Patch" / "sub");
        fs::create_directory_symlink(root / "real", root / "alias");
        fs::create_directory_symlink("Patch", root / "real" / "relative-link");
        std::ofstream(root / "real" / "Patch" / "target.bin") << "x";
        fs::create_symlink(root / "real" / "Patch" / "target.bin", root / "real" / "Patch" / "file-link");
        fs::create_symlink(root / "real" / "Patch" / "gone.bin", root / "real" / "Patch" / "dangling");
        fs::create_symlink("loop", root / "real" / "Patch" / "loop");
        std::ofstream(root / "real" / "Patch" / "plain-file") << "x";
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(previous, ec);
        fs::remove_all(root, ec);
    }
    static std::string Expected(const fs::path& path) {
        std::error_code ec;
        fs::path resolved = fs::weakly_canonical(fs::absolute(path), ec);
        if (ec) resolved = fs::absolute(path).lexically_normal();
        return resolved.string();
    }

    fs::path root;
    fs::path previous = fs::current_path();
};

TEST_F(DownloadPathClaimTest, KeyIsThePathWithTheLinksOfItsExistingPartResolved) {
    fs::current_path(root / "alias" / "Patch");
    const fs::path patch = root / "alias" / "Patch";
    const std::vector<fs::path> paths = {
        patch / "pkg.bin",                       // a new file in an existing folder reached through a link
        root / "real" / "Patch" / "pkg.bin",     // the same without the link
        patch / "sub" / ".." / "." / "pkg.bin",  // dot and dot-dot in the folder
        patch / "target.bin",                    // an existing file
        patch / "file-link",                     // a link to an existing file: the target is the file
        patch / "dangling",                      // a link to nothing: the link's own name
        patch / "loop",                          // a link to itself
        root / "real" / "relative-link" / "pkg.bin",
        patch / "new" / "deeper" / "pkg.bin",  // folders not made yet
        patch / "plain-file" / "pkg.bin",      // a file where a folder should be
        patch / "sub" / ".",
        patch / "sub" / "..",
        patch / "sub" / "",
        // The same cases spelt plainly, with no link on the way to the leaf
        root / "real" / "Patch" / "target.bin",
        root / "real" / "Patch" / "file-link",
        root / "real" / "Patch" / "dangling",
        root / "real" / "Patch" / "new" / "deeper" / "pkg.bin",
        root / "real" / "Patch" / "plain-file" / "pkg.bin",
        root.string() + "/real//Patch/pkg.bin",
        root.string() + "/real/Patch/pkg.bin/",
        "pkg.bin",  // relative to the current folder
        "../Patch/sub/../pkg.bin",
        "/",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.string());
        const auto claim = DownloadPathClaim::TryTake(path.string(), kTemporary);
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(claim->Key(), Expected(path));
    }
}

// A claim taken while its folder does not exist yet must still hold once the first transfer has made the
// folder: the second spelling then resolves through the existing folder.
TEST_F(DownloadPathClaimTest, OneFileIsClaimedOnceWhateverTheSpellingAndWhenItsFolderAppears) {
    const fs::path patch = root / "real" / "Patch";
    struct Case {
        const char* name;
        fs::path first, second;
        bool makeFolderBetween = false;
    };
    const Case cases[] = {
        {"through a link", patch / "a.bin", root / "alias" / "Patch" / "a.bin"},
        {"through a relative link", patch / "a.bin", root / "real" / "relative-link" / "a.bin"},
        {"dot and dot-dot", patch / "a.bin", patch / "sub" / ".." / "a.bin"},
        {"a link to the file", patch / "target.bin", patch / "file-link"},
        {"the first one's temporary file", patch / "a.bin", root / "alias" / "Patch" / "a.bin.download"},
        {"the second one's temporary file", patch / "a.bin.download", root / "alias" / "Patch" / "a.bin"},
        {"a folder made between", patch / "later" / "a.bin", root / "alias" / "Patch" / "later" / "a.bin",
         true},
        {"a folder made between, through a link", root / "alias" / "Patch" / "later2" / "a.bin",
         patch / "later2" / "a.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = DownloadPathClaim::TryTake(c.first.string(), kTemporary);
        ASSERT_NE(first, nullptr);
        if (c.makeFolderBetween) fs::create_directories(c.first.parent_path());
        EXPECT_EQ(DownloadPathClaim::TryTake(c.second.string(), kTemporary), nullptr);
        first.reset();
        EXPECT_NE(DownloadPathClaim::TryTake(c.second.string(), kTemporary), nullptr)
            << "the path stays claimed after its claim ended";
    }
}

TEST_F(DownloadPathClaimTest, OtherFilesAreNotHeldUp) {
    const fs::path patch = root / "real" / "Patch";
    const auto held = DownloadPathClaim::TryTake((patch / "a.bin").string(), kTemporary);
    ASSERT_NE(held, nullptr);
    for (const fs::path& other : {patch / "b.bin", patch / "sub" / "a.bin", patch / "a.bin.verify",
                                  patch / "a.bin.download.download", patch / "a.bi"}) {
        SCOPED_TRACE(other.string());
        EXPECT_NE(DownloadPathClaim::TryTake(other.string(), kTemporary), nullptr);
    }
}

// A reset between runs never lets an old claim release the new registry's entry.
TEST_F(DownloadPathClaimTest, AClaimFromBeforeAResetReleasesNothingAfterIt) {
    const std::string path = (root / "real" / "Patch" / "a.bin").string();
    auto old = DownloadPathClaim::TryTake(path, kTemporary);
    ASSERT_NE(old, nullptr);
    Engine::Statics::ResetAll();
    const auto fresh = DownloadPathClaim::TryTake(path, kTemporary);
    ASSERT_NE(fresh, nullptr);
    old.reset();
    EXPECT_EQ(DownloadPathClaim::TryTake(path, kTemporary), nullptr);
}

}  // namespace
