// The damage matrix: after a clean run, every file the sandbox holds is deleted, cut to half, has one byte
// flipped, or gets another file's bytes; a rerun against the healthy server either repairs the sandbox or
// fails naming the file, and never reports success while a package of the current manifest is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "framework/files/md5_utils.h"
#include "patch/patch_cover_commit.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PatchDamageTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
    }
    // Every package of the sandbox core manifest is a file whose bytes have its MD5.
    std::string MissingOrWrong() {
        const auto manifest = std::make_shared<GameFramework::PatchManifest>(ReadSandbox("Mainfest.fest"));
        const auto app = std::make_shared<GameFramework::PatchManifest>(
            Read(dataPath / "assets/Android/demo/ABFiles.txt"));
        for (const auto entry : manifest->DicPatchInfo()) {
            if (app->ContainsByMD5(entry) || app->CheckVer(entry) != 1) continue;
            const std::string path = packages + std::string(entry.ObfuscatorName);
            if (!std::filesystem::exists(path)) return std::string(entry.EName) + " missing";
            std::int64_t size = 0;
            if (GameFramework::MD5Utils::MD5File(path, size) != entry.MD5)
                return std::string(entry.EName) + " wrong";
        }
        return "";
    }

    // Leaves the sandbox that prepare makes, then damages each of its files in each way in turn and reruns
    // against the healthy server; the rerun of the undamaged sandbox is the reference. Prints the matrix.
    void RunMatrix(const char* title, const std::function<void()>& prepare) {
        prepare();
        // The staged manifests are disposable: a rerun that drops one need not fetch it again.
        const auto current = [&] {
            auto files = Sandbox();
            std::erase_if(files, [](const auto& f) { return f.first.starts_with("M/Temp/"); });
            return files;
        };
        // Each file once (the package folder may lie inside the manifest folder), with its bytes and time.
        std::set<std::filesystem::path> found;
        for (const auto& root : {manifests, packages})
            for (const auto& f : std::filesystem::recursive_directory_iterator(root))
                if (f.is_regular_file()) found.insert(std::filesystem::canonical(f.path()));
        const std::vector<std::filesystem::path> files(found.begin(), found.end());
        ASSERT_GE(files.size(), 6u);
        std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> original;
        for (const auto& f : files) original[f] = {FileBytes(f), std::filesystem::last_write_time(f)};
        // The clean run's sandbox as it was, times included: the damage comes later than the run that wrote
        // it.
        const auto restore = [&] {
            std::filesystem::remove_all(manifests);
            std::filesystem::remove_all(packages);
            for (const auto& [path, file] : original) {
                TestSupport::WriteTestFile(path, file.first);
                std::filesystem::last_write_time(path, file.second);
            }
        };
        restore();
        ForgetRuns();
        RunToEnd(PatchProcess::V2);
        ASSERT_EQ(codes, std::vector<int>{1}) << "the undamaged sandbox";
        const auto clean = current();
        const auto differences = [&] {
            std::string changed;
            const auto now = current();
            for (const auto& [name, bytes] : clean)
                if (!now.contains(name) || now.at(name) != bytes) changed += " " + name;
            for (const auto& [name, bytes] : now)
                if (!clean.contains(name)) changed += " +" + name;
            return changed;
        };
        struct Damage {
            const char* what;
            void (*apply)(const std::filesystem::path& file, const std::string& other);
        };
        const std::vector<Damage> damages = {
            {"deleted",
             [](const std::filesystem::path& f, const std::string&) { std::filesystem::remove(f); }},
            {"cut to half",
             [](const std::filesystem::path& f, const std::string&) {
                 std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
             }},
            {"a byte flipped",
             [](const std::filesystem::path& f, const std::string&) {
                 std::string bytes = FileBytes(f);
                 bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
                 TestSupport::WriteTestFile(f, bytes);
             }},
            {"another file's bytes", [](const std::filesystem::path& f,
                                        const std::string& other) { TestSupport::WriteTestFile(f, other); }},
        };
        std::string matrix = std::string("damage matrix ") + title + " (rerun code, outcome):\n";
        for (size_t i = 0; i < files.size(); ++i) {
            const auto& file = files[i];
            const std::string name =
                std::filesystem::relative(file, std::filesystem::canonical(manifests)).string();
            matrix += "  " + name + ":";
            for (const auto& damage : damages) {
                SCOPED_TRACE(name + " " + damage.what);
                restore();
                damage.apply(file, original.at(files[(i + 1) % files.size()]).first);
                ForgetRuns();
                RunToEnd(PatchProcess::V2);
                ASSERT_EQ(codes.size(), 1u);
                std::string outcome;
                if (codes[0] == 1) {
                    const std::string wrong = MissingOrWrong();
                    EXPECT_EQ(wrong, "") << "success over a missing or wrong package";
                    const std::string differ = differences();
                    EXPECT_EQ(differ, "") << "the rerun's sandbox is not a clean run's";
                    outcome = wrong.empty() && differ.empty() ? "1 repaired" : "1 WRONG";
                } else {
                    const bool named = log->Contains(LogLevel::Warning, file.filename().string()) ||
                                       log->Contains(LogLevel::Error, file.filename().string());
                    EXPECT_TRUE(named) << "a failed rerun names the file";
                    outcome = named ? "0 named" : "0 UNNAMED";
                }
                matrix += std::string(" [") + damage.what + ": " + outcome + "]";
            }
            matrix += "\n";
        }
        std::printf("%s", matrix.c_str());
    }
};

TEST_F(PatchDamageTest, AfterACleanRunEveryDamagedFileIsRepairedOrNamedByTheRerun) {
    RunMatrix("after a clean run", [&] {
        RunToEnd(PatchProcess::V2);
        ASSERT_EQ(codes, std::vector<int>{1});
    });
}

// What an interrupted run leaves: the staged core manifest, the temp cache's journal of verified packages,
// and a cover committed but not yet made current (its staged files and commit record).
TEST_F(PatchDamageTest, AfterAnInterruptedRunEveryDamagedFileIsRepairedOrNamedByTheRerun) {
    RunMatrix("after an interrupted run", [&] {
        http->SetFault("cdn/common/ABFiles.txt", {.status = 404});
        RunToEnd(PatchProcess::V2);
        ASSERT_EQ(codes, std::vector<int>{0});
        http->ClearFaults();
        ASSERT_TRUE(SandboxHas("Temp/PatchCache.Cache.journal"));
        PatchCoverCommit commit;
        commit.Replace(PatchDefine::CoreMainfestFile, ReadSandbox("Temp/Mainfest.fest"));
        commit.WriteRecord();
        ASSERT_TRUE(std::filesystem::exists(PatchCoverCommit::Folder() + "Commit.txt"));
    });
}

// The server went back to core 7 while the sandbox holds 8, one of whose packages went: 8 can no longer be
// fetched whole, so the rerun takes 7 in its place, and the run after it fetches nothing.
TEST_F(PatchDamageTest, ASandboxAboveTheServersVersionThatLostAPackageIsRepairedAtTheServersVersion) {
    PublishHubVersion8();
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    const GameFramework::PatchManifest core7(Read(server() / "cdn/core/7/ABFiles.txt"));
    const GameFramework::PatchManifest core8(Read(out / "server8" / "cdn/core/8/ABFiles.txt"));
    std::string kept;
    for (const auto entry : core8.DicPatchInfo())
        if (core7.ContainsByMD5(entry)) kept = entry.ObfuscatorName;
    ASSERT_FALSE(kept.empty()) << "the fixture needs a package both versions share";
    std::filesystem::remove(packages + kept);
    http->ServeFolder(server());
    ServeVersion(Record(7, 3));
    ForgetRuns();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / "cdn/core/7/ABFiles.txt"));
    EXPECT_EQ(MissingOrWrong(), "");
    const int fetched = http->RequestCount("cdn/core/7/" + kept);
    EXPECT_EQ(fetched, 1);
    ForgetRuns();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(http->RequestCount("cdn/core/7/" + kept), fetched) << "nothing is fetched again";
}

}  // namespace
}  // namespace PatchTests
