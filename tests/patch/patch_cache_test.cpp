// The patch cache: its file's exact text (member order, escapes over UTF-16 units, null and ""), loading
// (duplicates, damaged files), the list operations and their saves, membership of packages that share
// content, and the paths and folders the patch files use.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <filesystem>
#include <limits>
#include <optional>

#include "engine/core/local_file.h"
#include "engine/net/http_client.h"
#include "framework/files/file_crypto.h"
#include "framework/files/file_manager.h"
#include "framework/manifest/patch_element_json.h"
#include "framework/settings/game_path.h"
#include "patch/package_folder.h"
#include "patch/patch_cache.h"
#include "patch/patch_define.h"
#include "tests/patch/patch_fixture.h"
#include "tests/support/file_faults.h"

namespace PatchTests {
namespace {

using GameFramework::FileCrypto;
using GameFramework::PatchElement;

PatchElement Element(std::string name, std::string file, std::string md5, std::uint64_t size = 1,
                     std::int32_t version = 1, bool encrypted = false) {
    PatchElement e;
    e.EName = std::move(name);
    e.ObfuscatorName = std::move(file);
    e.MD5 = std::move(md5);
    e.Size = size;
    e.Version = version;
    e.IsEncrypAB = encrypted;
    return e;
}

void ExpectSame(const PatchElement& a, const PatchElement& b) {
    EXPECT_EQ(a.EName, b.EName);
    EXPECT_EQ(a.ObfuscatorName, b.ObfuscatorName);
    EXPECT_EQ(a.MD5, b.MD5);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.IsEncrypAB, b.IsEncrypAB);
    for (auto bit : {PatchElement::kNullEName, PatchElement::kNullObfuscatorName, PatchElement::kNullMD5})
        EXPECT_EQ(a.IsNull(bit), b.IsNull(bit)) << int(bit);
}

class PatchCacheTest : public SandboxTest {
protected:
    std::string CachePath() const { return manifests + "PatchCache.Cache"; }
    int Saves() const {
        int n = 0;
        for (const auto& line : log->Lines())
            if (line.text.ends_with("[Patch:] </color>PatchSystem：Save cache to disk.")) ++n;
        return n;
    }
    std::string FileText(const std::string& path) {
        return GameFramework::FileManager::Instance().ReadFilByEncrypt(path);
    }
    std::string PackageFile(const std::string& name, std::string_view content = "bytes") {
        return TestSupport::WriteTestFile(packages + name, content).string();
    }
    // The download's own way: the queued records written, the journal synced between frames, then told.
    void MakeJournalDurable(PatchCache& cache) {
        cache.WriteJournal();
        std::optional<bool> synced;
        Engine::Http::SyncBetweenFrames(cache.JournalPath(), [&](bool ok) { synced = ok; });
        ASSERT_TRUE(StepUntilReal([&] { return synced.has_value(); }));
        cache.JournalSynced(*synced);
        EXPECT_TRUE(*synced);
    }
};

TEST_F(PatchCacheTest, TheFileTextIsExactlyTheRecordsJson) {
    struct Case {
        const char* what;
        PatchElement element;
        std::string json;
    };
    PatchElement nulls = Element("", "", "m0", 0, 0);
    nulls.NullTexts = PatchElement::kNullEName;  // ObfuscatorName stays "" (not null)
    PatchElement allNull = Element("", "", "", 3, 4, true);
    allNull.NullTexts = PatchElement::kNullEName | PatchElement::kNullObfuscatorName | PatchElement::kNullMD5;
    const std::vector<Case> cases = {
        {"plain", Element("ui/a.pelmor3d", "a1", "0123abcd", 10, 7, true),
         R"({"EName":"ui/a.pelmor3d","ObfuscatorName":"a1","MD5":"0123abcd","Size":10,"Version":7,"IsEncrypAB":true})"},
        {"escapes and controls", Element("q\"b\\s\b\t\n\f\r\x01\x1f\x7f/ ~", "x", "m", 1, 1),
         R"({"EName":"q\"b\\s\b\t\n\f\r\u0001\u001F\u007F/ ~","ObfuscatorName":"x","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false})"},
        {"basic plane in upper-case hex", Element("资源/é\xC2\x80", "x", "m", 1, 1),
         R"({"EName":"\u8D44\u6E90/\u00E9\u0080","ObfuscatorName":"x","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false})"},
        {"surrogate pairs", Element("\xF0\x9F\x98\x80\xF0\xA0\x80\x80\xF4\x8F\xBF\xBF", "x", "m", 1, 1),
         R"({"EName":"\uD83D\uDE00\uD840\uDC00\uDBFF\uDFFF","ObfuscatorName":"x","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false})"},
        {"null and empty", nulls,
         R"({"EName":null,"ObfuscatorName":"","MD5":"m0","Size":0,"Version":0,"IsEncrypAB":false})"},
        {"every text null", allNull,
         R"({"EName":null,"ObfuscatorName":null,"MD5":null,"Size":3,"Version":4,"IsEncrypAB":true})"},
        {"largest size, most negative version",
         Element("n", "f", "m", std::numeric_limits<std::uint64_t>::max(),
                 std::numeric_limits<std::int32_t>::min()),
         R"({"EName":"n","ObfuscatorName":"f","MD5":"m","Size":18446744073709551615,"Version":-2147483648,"IsEncrypAB":false})"},
        {"negative version", Element("n", "f", "m", 5, -1),
         R"({"EName":"n","ObfuscatorName":"f","MD5":"m","Size":5,"Version":-1,"IsEncrypAB":false})"},
        {"malformed UTF-8 as U+FFFD",
         Element("a\xFF"
                 "b\xE4\xB8",
                 "x", "m", 1, 1),
         R"({"EName":"a\uFFFDb\uFFFD","ObfuscatorName":"x","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        GameFramework::AppendPatchElementJson(out, c.element);
        EXPECT_EQ(out, c.json);
        for (unsigned char ch : out) EXPECT_LT(ch, 0x80) << "not ASCII";
        // The length reserved for a list: exact without escapes, never above the text.
        if (out.find('\\') == std::string::npos)
            EXPECT_EQ(GameFramework::PatchElementJsonSizeHint(c.element), out.size());
        else
            EXPECT_LT(GameFramework::PatchElementJsonSizeHint(c.element), out.size());

        // Read back, and written again to the same text.
        const auto read = PatchCache::ReadRecords("[" + out + "]");
        ASSERT_TRUE(read && read->size() == 1);
        if (c.element.EName.find('\xFF') == std::string::npos) {
            ExpectSame((*read)[0], c.element);
        }
        std::string again;
        GameFramework::AppendPatchElementJson(again, (*read)[0]);
        EXPECT_EQ(again, c.json);
    }
}

TEST_F(PatchCacheTest, SavedFileIsTheEncipheredListInMapOrderAndReadsBack) {
    PatchCache cache(CachePath());
    cache.SaveCache();
    EXPECT_EQ(*Engine::ReadFile(CachePath()), FileCrypto::EncryptText("[]"));

    const PatchElement a = Element("资源/a", "a1", "ma", 100, 3, true), b = Element("b", "b1", "mb", 2, -5);
    cache.CacheDownloadPatchFile(b);
    cache.CacheDownloadPatchFile(a);
    const std::string expected =
        R"([{"EName":"b","ObfuscatorName":"b1","MD5":"mb","Size":2,"Version":-5,"IsEncrypAB":false},)"
        R"({"EName":"\u8D44\u6E90/a","ObfuscatorName":"a1","MD5":"ma","Size":100,"Version":3,"IsEncrypAB":true}])";
    EXPECT_EQ(cache.ToJson(), expected);
    EXPECT_EQ(*Engine::ReadFile(CachePath()), FileCrypto::EncryptText(expected));

    const auto loaded = PatchCache::LoadCache(CachePath());
    ASSERT_EQ(loaded->Count(), 2u);
    ExpectSame(loaded->DicPatchInfo()[0], b);
    ExpectSame(loaded->DicPatchInfo()[1], a);
    ASSERT_NE(loaded->Find("ma"), nullptr);
    EXPECT_EQ(loaded->Find("ma")->EName, "资源/a");
    EXPECT_EQ(loaded->ToJson(), expected);
}

TEST_F(PatchCacheTest, NoFileEmptyTextAndNullAreAnEmptyCacheAndNothingIsWritten) {
    const std::string path = CachePath();
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
    };
    for (const Case& c : {Case{"no file", std::nullopt}, Case{"empty file", std::string()},
                          Case{"null", FileCrypto::EncryptText("null")},
                          Case{"white space", FileCrypto::EncryptText(" \n ")}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        if (c.bytes) TestSupport::WriteTestFile(path, *c.bytes);
        log->Clear();
        const auto cache = PatchCache::LoadCache(path);
        EXPECT_EQ(cache->Count(), 0u);
        EXPECT_EQ(cache->Path(), path);
        EXPECT_EQ(std::filesystem::exists(path), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(*Engine::ReadFile(path), *c.bytes);
        }
        EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
    }
}

// A short digest and a full-length one (held apart from its record's text).
TEST_F(PatchCacheTest, ARepeatedDigestKeepsTheLaterRecordInPlaceWithOneWarning) {
    for (const std::string same : {"same", "0123456789abcdef0123456789abcdef"}) {
        SCOPED_TRACE(same);
        log->Clear();
        const std::string text =
            R"([{"EName":"A","ObfuscatorName":"a1","MD5":")" + same +
            R"(","Size":1,"Version":1,"IsEncrypAB":false},)"
            R"({"EName":"C","ObfuscatorName":"c1","MD5":"other","Size":3,"Version":1,"IsEncrypAB":false},)"
            R"({"EName":"B","ObfuscatorName":"b1","MD5":")" +
            same + R"(","Size":2,"Version":2,"IsEncrypAB":true}])";
        TestSupport::WriteTestFile(CachePath(), FileCrypto::EncryptText(text));
        const auto before = *Engine::ReadFile(CachePath());

        const auto cache = PatchCache::LoadCache(CachePath());
        ASSERT_EQ(cache->Count(), 2u);
        EXPECT_EQ(cache->DicPatchInfo()[0].EName, "B");
        EXPECT_EQ(cache->DicPatchInfo()[1].EName, "C");
        ASSERT_TRUE(cache->Find(same));
        EXPECT_EQ(cache->Find(same)->ObfuscatorName, "b1");
        EXPECT_TRUE(cache->NamesFile("b1"));
        EXPECT_FALSE(cache->NamesFile("a1")) << "the replaced record names its file no more";
        EXPECT_EQ(CountLines(LogLevel::Warning, "PatchSystem：缓存的资源清单中有重复的Key：B"), 1);
        EXPECT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(*Engine::ReadFile(CachePath()), before);
        // The record stays keyed by its digest through what follows.
        cache->Vouch(same);
        EXPECT_TRUE(cache->RemoveRecords(std::vector{Element("B", "b1", same)}));
        EXPECT_FALSE(cache->ContainsKey(same));
        EXPECT_EQ(cache->Count(), 1u);
    }
}

TEST_F(PatchCacheTest, MembersAreMappedByNameAndMissingOnesKeepANewElementsValues) {
    const auto records =
        PatchCache::ReadRecords(R"( [ {"MD5":"m","Extra":{"x":[1,2]},"Version":-3,"EName":"n"} , {} ] )");
    ASSERT_TRUE(records && records->size() == 2);
    const PatchElement& e = (*records)[0];
    EXPECT_EQ(e.EName, "n");
    EXPECT_EQ(e.MD5, "m");
    EXPECT_EQ(e.Version, -3);
    EXPECT_EQ(e.ObfuscatorName, "");
    EXPECT_FALSE(e.IsNull(PatchElement::kNullObfuscatorName));
    EXPECT_EQ(e.Size, 0u);
    EXPECT_FALSE(e.IsEncrypAB);
    EXPECT_EQ((*records)[1].NullTexts, 0);
}

// A damaged file would otherwise fail every later run's local read; it counts as empty and the next save
// rebuilds it.
TEST_F(PatchCacheTest, AnUnreadableFileIsAnEmptyCacheWithAWarningAndIsRebuilt) {
    const std::string good = FileCrypto::EncryptText(
        R"([{"EName":"A","ObfuscatorName":"a1","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false}])");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() - 5)},
        {"not enciphered", "[{\"EName\":\"A\"}]"},
        {"random bytes", std::string("\x13\x99\xFE\x01\x02\x03\x04\x05", 8)},
        {"not JSON", FileCrypto::EncryptText("[{\"EName\":")},
        {"not a list", FileCrypto::EncryptText(R"({"EName":"A"})")},
        {"a record that is no object", FileCrypto::EncryptText("[1]")},
        {"Size negative", FileCrypto::EncryptText(R"([{"MD5":"m","Size":-1}])")},
        {"Size too large", FileCrypto::EncryptText(R"([{"MD5":"m","Size":18446744073709551616}])")},
        {"Size not an integer", FileCrypto::EncryptText(R"([{"MD5":"m","Size":1.5}])")},
        {"Version out of range", FileCrypto::EncryptText(R"([{"MD5":"m","Version":2147483648}])")},
        {"text of another type", FileCrypto::EncryptText(R"([{"MD5":5}])")},
        {"flag of another type", FileCrypto::EncryptText(R"([{"MD5":"m","IsEncrypAB":1}])")},
        {"byte-order mark", FileCrypto::EncryptText("\xEF\xBB\xBF[]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteTestFile(CachePath(), c.bytes);
        log->Clear();
        const auto cache = PatchCache::LoadCache(CachePath());
        EXPECT_EQ(cache->Count(), 0u);
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "PatchSystem：the cache file " + CachePath() +
                                                         " cannot be read and counts as empty: "));
        EXPECT_EQ(*Engine::ReadFile(CachePath()), c.bytes) << "loading never writes";

        cache->CacheDownloadPatchFile(Element("B", "b1", "mb"));
        const auto rebuilt = PatchCache::LoadCache(CachePath());
        ASSERT_EQ(rebuilt->Count(), 1u);
        EXPECT_EQ(rebuilt->DicPatchInfo()[0].EName, "B");
    }
}

TEST_F(PatchCacheTest, ARecordWithoutDigestIsDroppedWithAWarning) {
    TestSupport::WriteTestFile(
        CachePath(), FileCrypto::EncryptText(R"([{"EName":"A","MD5":null},{"EName":"B","MD5":"m"}])"));
    const auto cache = PatchCache::LoadCache(CachePath());
    ASSERT_EQ(cache->Count(), 1u);
    EXPECT_EQ(cache->DicPatchInfo()[0].EName, "B");
    EXPECT_TRUE(HasWarning("PatchSystem：a cache record without MD5 is dropped: A"));
}

TEST_F(PatchCacheTest, AddingSavesOnlyWhenARecordWasAdded) {
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFile(Element("A", "a1", "ma"));
    EXPECT_EQ(Saves(), 1);
    cache.CacheDownloadPatchFile(Element("A2", "a2", "ma"));
    EXPECT_EQ(Saves(), 1) << "a present digest is not added and nothing is saved";
    EXPECT_EQ(cache.Find("ma")->EName, "A");

    // Three records, one of them present: two added, one save.
    cache.CacheDownloadPatchFiles(
        {Element("B", "b1", "mb"), Element("A3", "a3", "ma"), Element("C", "c1", "mc")});
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(cache.Count(), 3u);
    // Every digest present: no save.
    cache.CacheDownloadPatchFiles({Element("B", "b1", "mb"), Element("C", "c1", "mc")});
    EXPECT_EQ(Saves(), 2);
    // Two different packages of one digest in one list: the first is kept.
    cache.CacheDownloadPatchFiles({Element("D", "d1", "md"), Element("E", "e1", "md")});
    EXPECT_EQ(Saves(), 3);
    EXPECT_EQ(cache.Find("md")->EName, "D");
    EXPECT_EQ(PatchCache::LoadCache(CachePath())->Count(), 4u);
}

TEST_F(PatchCacheTest, RemovingDeletesThePackageFilesOfPresentRecordsAndSavesOnce) {
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFiles(
        {Element("A", "a1", "ma"), Element("B", "b1", "mb"), Element("C", "c1", "mc")});
    const int saves = Saves();
    const auto a = PackageFile("a1"), b = PackageFile("b1"), c = PackageFile("c1"), x = PackageFile("x1");

    cache.RemoveCashPatchFiles(
        {Element("A", "a1", "ma"), Element("X", "x1", "mx"), Element("C", "c1", "mc")});
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_FALSE(std::filesystem::exists(c));
    EXPECT_TRUE(std::filesystem::exists(x)) << "no record, no delete";
    EXPECT_EQ(Saves(), saves + 1);
    EXPECT_TRUE(HasPatchLine("PatchSystem：DelFilea1"));
    EXPECT_TRUE(HasPatchLine("PatchSystem：DelFilec1"));
    EXPECT_FALSE(HasPatchLine("PatchSystem：DelFilex1"));
    ASSERT_EQ(cache.Count(), 1u);
    EXPECT_EQ(PatchCache::LoadCache(CachePath())->DicPatchInfo()[0].EName, "B");

    cache.RemoveCashPatchFiles({Element("X", "x1", "mx")});
    EXPECT_EQ(Saves(), saves + 1) << "nothing removed, nothing saved";
}

TEST_F(PatchCacheTest, StoredNamesThatAreNotPlainNeverBecomePaths) {
    // A cache file (or a manifest) naming a file outside the package folder.
    const auto outside = TestSupport::WriteTestFile(sandbox / "precious.txt", "keep");
    const std::string escape = "../../../../../precious.txt";
    ASSERT_TRUE(std::filesystem::exists(packages + escape)) << "the name does reach the file";
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFiles(
        {Element("A", escape, "ma"), Element("B", "/abs", "mb"), Element("C", "", "mc")});

    EXPECT_FALSE(cache.ContainsByMD5(Element("A", escape, "ma")));
    cache.RemoveCashPatchFiles({Element("A", escape, "ma")});
    cache.ClearCache();
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "PatchSystem：the stored file name [" + escape +
                                                   "] is not a plain file name; it is not used as a path"));
}

// Two packages of identical content share one record; a package counts as cached only when its own stored
// file is there, so a second package of the same content is still fetched (and never answered from a file
// that was never written).
TEST_F(PatchCacheTest, APackageIsCachedOnlyWithItsOwnStoredFile) {
    PatchCache cache(CachePath());
    const PatchElement first = Element("p1", "s1", "same"), second = Element("p2", "s2", "same");
    cache.CacheDownloadPatchFile(first);
    EXPECT_TRUE(cache.ContainsKey("same"));
    EXPECT_FALSE(cache.ContainsByMD5(first)) << "recorded, but its file is missing";
    PackageFile("s1");
    EXPECT_TRUE(cache.ContainsByMD5(first));
    EXPECT_FALSE(cache.ContainsByMD5(second)) << "same content, own file not fetched";
    PackageFile("s2");
    EXPECT_TRUE(cache.ContainsByMD5(second));

    // A view of a manifest entry asks the same.
    const GameFramework::PatchManifest manifest("1|x\np2|s2|same|1\np3|s3|same|1\n");
    EXPECT_TRUE(cache.ContainsByMD5(*manifest.Find("p2")));
    EXPECT_FALSE(cache.ContainsByMD5(*manifest.Find("p3")));
    EXPECT_FALSE(cache.ContainsByMD5(Element("p2", "s2", "SAME"))) << "digests compare exactly";

    // A package whose new version is that content, under a stored name a record of other content names: its
    // file still holds the other content.
    cache.CacheDownloadPatchFile(Element("p4", "s4", "older"));
    PackageFile("s4");
    EXPECT_FALSE(cache.ContainsByMD5(Element("p4", "s4", "same")));
    EXPECT_TRUE(cache.ContainsByMD5(Element("p4", "s4", "older")));
}

// A record read from disk vouches only for a file no newer than that file: one written since is not its
// bytes.
TEST_F(PatchCacheTest, ALoadedRecordDoesNotVouchForAFileWrittenAfterTheCache) {
    TestSupport::WriteTestFile(packages + "s1", "bytes");
    TestSupport::WriteTestFile(packages + "s2", "bytes");
    PatchCache saved(PatchDefine::Path_PatchCashe());
    saved.AddRecords({Element("p1", "s1", "m1"), Element("p2", "s2", "m2")});
    saved.SaveCache();
    const auto later =
        std::filesystem::last_write_time(PatchDefine::Path_PatchCashe()) + std::chrono::seconds(5);
    std::filesystem::last_write_time(packages + "s2", later);
    auto cache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
    EXPECT_TRUE(cache->ContainsByMD5(Element("p1", "s1", "m1")));
    EXPECT_FALSE(cache->ContainsByMD5(Element("p2", "s2", "m2"))) << "written over since the cache";
    cache->Vouch("m2");
    EXPECT_TRUE(cache->ContainsByMD5(Element("p2", "s2", "m2"))) << "checked again";
    // The file now holds other content: the records of the old one under its name go.
    EXPECT_TRUE(cache->ForgetOtherContent("s2", "m3"));
    EXPECT_FALSE(cache->ContainsKey("m2"));
    EXPECT_TRUE(cache->ContainsKey("m1"));
    EXPECT_FALSE(cache->ForgetOtherContent("s1", "m1"));
}

TEST_F(PatchCacheTest, ClearingTheFileKeepsTheRecordsClearingTheCacheRemovesEverything) {
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFiles({Element("A", "a1", "ma"), Element("B", "b1", "mb")});
    const auto a = PackageFile("a1"), b = PackageFile("b1");

    cache.ClearCashFile();
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_TRUE(HasPatchLine("PatchSystem：DelFile" + CachePath()));

    cache.SaveCache();
    cache.ClearCache();
    EXPECT_TRUE(HasWarning("PatchSystem：Clear cache and remove all sandbox files."));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_EQ(cache.Count(), 0u);
}

// A cache let go a piece at a time forgets records in memory only, oldest first, keeping its indexes true.
TEST_F(PatchCacheTest, ForgettingSomeRecordsLeavesTheFileAndTheOthers) {
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFiles(
        {Element("A", "shared", "ma"), Element("B", "shared", "mb"), Element("C", "c1", "mc")});
    const auto file = Engine::ReadFile(CachePath());
    ASSERT_TRUE(file);
    EXPECT_TRUE(cache.ForgetSome(1));
    EXPECT_FALSE(cache.ContainsKey("ma"));
    EXPECT_TRUE(cache.NamesFile("shared")) << "B still stores its package there";
    EXPECT_TRUE(cache.ForgetSome(1));
    EXPECT_FALSE(cache.NamesFile("shared"));
    EXPECT_TRUE(cache.ContainsKey("mc"));
    EXPECT_FALSE(cache.ForgetSome(5));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_FALSE(cache.ForgetSome(1));
    EXPECT_EQ(Engine::ReadFile(CachePath()), file);
}

// The temp cache's records move into the main cache a piece at a time, each vouching for its file, and a
// key already present is kept as it is; the cache they leave forgets them in memory, not in its file.
TEST_F(PatchCacheTest, RecordsMoveFromAnotherCacheAPieceAtATime) {
    PatchCache from(CachePath() + ".from");
    from.CacheDownloadPatchFiles(
        {Element("A", "a1", "ma"), Element("B", "b1", "mb"), Element("C", "c1", "mc")});
    const auto fromFile = Engine::ReadFile(CachePath() + ".from");
    ASSERT_TRUE(fromFile);
    PatchCache into(CachePath());
    into.CacheDownloadPatchFiles({Element("B", "b_old", "mb")});
    EXPECT_TRUE(into.TakeRecordsFrom(from, 2));
    EXPECT_TRUE(into.ContainsKey("ma"));
    EXPECT_FALSE(into.ContainsKey("mc"));
    EXPECT_EQ(from.Count(), 1u);
    EXPECT_FALSE(from.ContainsKey("ma") || from.NamesFile("a1"));
    EXPECT_FALSE(into.TakeRecordsFrom(from, 2));
    EXPECT_FALSE(into.TakeRecordsFrom(from, 2));
    EXPECT_EQ(from.Count(), 0u);
    EXPECT_EQ(Engine::ReadFile(CachePath() + ".from"), fromFile);
    ASSERT_EQ(into.Count(), 3u);
    EXPECT_EQ(into.Find("mb")->ObfuscatorName, "b_old");
    PackageFile("c1");
    EXPECT_TRUE(into.ContainsByMD5(Element("C", "c1", "mc")));
}

// The file's text built a slice of records at a time is ToJson's, for no record, one and many, whatever the
// slices; a record dropped while it is built starts it over, one added is written where it lies.
TEST_F(PatchCacheTest, TheTextBuiltInSlicesIsTheWholeText) {
    for (const int count : {0, 1, 2, 5000}) {
        auto cache = std::make_shared<PatchCache>(CachePath());
        std::vector<PatchElement> records;
        for (int i = 0; i < count; ++i)
            records.push_back(
                Element("E" + std::to_string(i), "f\"" + std::to_string(i), "m" + std::to_string(i)));
        cache->AddRecords(records);
        for (const std::size_t slice : {1u, 7u, 2048u, 100000u}) {
            SCOPED_TRACE(std::to_string(count) + " records in slices of " + std::to_string(slice));
            PatchCache::JsonBuilder builder(cache);
            int steps = 0;
            while (!builder.Step(slice)) ASSERT_LT(++steps, 10000);
            EXPECT_EQ(builder.Take(), cache->ToJson());
        }
    }
    auto cache = std::make_shared<PatchCache>(CachePath());
    cache->AddRecords({Element("A", "a1", "ma"), Element("B", "b1", "mb"), Element("C", "c1", "mc")});
    PatchCache::JsonBuilder builder(cache);
    EXPECT_FALSE(builder.Step(2));
    cache->RemoveRecords(std::vector{Element("A", "a1", "ma")});
    cache->AddRecords({Element("D", "d1", "md")});
    while (!builder.Step(1)) {
    }
    EXPECT_EQ(builder.Take(), cache->ToJson());
}

TEST_F(PatchCacheTest, AFailedSaveIsReportedToTheCaller) {
    // A folder where the file should be: the save cannot replace it.
    std::filesystem::create_directories(manifests + "Folder.Cache/inside");
    PatchCache cache(manifests + "Folder.Cache");
    EXPECT_THROW(cache.CacheDownloadPatchFile(Element("A", "a1", "ma")), PatchCacheSaveException);
    EXPECT_EQ(cache.Count(), 1u) << "the record changed in memory stays";
    EXPECT_TRUE(std::filesystem::is_directory(manifests + "Folder.Cache/inside"));
    EXPECT_EQ(Saves(), 0) << "no save line for a failed save";
}

TEST_F(PatchCacheTest, PatchPathsAreTheFirstGamesFoldersForTheWholeProcess) {
    EXPECT_EQ(PatchDefine::Path_PatchCashe(), manifests + "PatchCache.Cache");
    EXPECT_EQ(PatchDefine::Path_TempPatchCashe(), manifests + "Temp/PatchCache.Cache");
    EXPECT_EQ(PatchDefine::Path_CoreMainfestFile(), manifests + "Mainfest.fest");
    EXPECT_EQ(PatchDefine::Path_TempCoreMainfestFile(), manifests + "Temp/Mainfest.fest");
    EXPECT_EQ(PatchDefine::Path_CommonMainfestFile(), manifests + "Common.fest");
    EXPECT_EQ(PatchDefine::Path_TempCommonMainfestFile(), manifests + "Temp/Common.fest");
    EXPECT_TRUE(manifests.ends_with("/LocalFile/AssetsData/demo/"));
    EXPECT_EQ(packages, manifests + "Data/");
    EXPECT_EQ(*PatchDefine::PackagePath("s1"), packages + "s1");

    GameFramework::AppSetting::MineGameName("other");
    ASSERT_TRUE(GameFramework::GamePath::Instance().FindMineGamePath());
    EXPECT_NE(GameFramework::GamePath::Instance().PatchMainfestPath(), manifests);
    EXPECT_EQ(PatchDefine::Path_CoreMainfestFile(), manifests + "Mainfest.fest");
    EXPECT_EQ(PatchDefine::PrePatchAseetsPath(), packages);
}

class PatchFoldersTest : public TestSupport::PlayerTest {};

TEST_F(PatchFoldersTest, FoldersAreRefusedUntilTheFrameworkHasComputedThem) {
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    GameFramework::AppSetting::MineGameName("demo");
    EXPECT_THROW(PatchDefine::Path_PatchCashe(), std::runtime_error);
    // A package the cache has no record of is answered without the folders.
    const PatchCache empty("unused.cache");
    EXPECT_FALSE(empty.ContainsByMD5(Element("p", "s", "m")));
    EXPECT_FALSE(empty.ContainsByMD5(
        GameFramework::PatchElementView{.EName = "p", .ObfuscatorName = "s", .MD5 = "m"}, PackageFolder()));
    ASSERT_TRUE(GameFramework::GamePath::Instance().FindMineGamePath());
    EXPECT_EQ(PatchDefine::Path_PatchCashe(),
              GameFramework::GamePath::Instance().PatchMainfestPath() + "PatchCache.Cache");
}

TEST_F(PatchCacheTest, VerifiedRecordsGoToTheJournalInOneWriteAndAFullSaveFoldsItIn) {
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFile(Element("a", "a1", "ma"));
    const int saves = Saves();
    EXPECT_TRUE(cache.RecordVerified(Element("b", "b1", "mb")));
    EXPECT_TRUE(cache.RecordVerified(Element("c", "c1", "mc")));
    EXPECT_FALSE(cache.RecordVerified(Element("c2", "c1", "mc"))) << "a known digest";
    EXPECT_FALSE(std::filesystem::exists(cache.JournalPath())) << "nothing is written before the flush";
    MakeJournalDurable(cache);
    EXPECT_EQ(Saves(), saves) << "the full file is not rewritten";
    auto loaded = PatchCache::LoadCache(CachePath());
    EXPECT_EQ(loaded->Count(), 3u);
    EXPECT_TRUE(loaded->ContainsKey("mb") && loaded->ContainsKey("mc"));
    // A power cut in the middle of an append leaves a torn last line: the whole lines still count.
    {
        std::ofstream out(cache.JournalPath(), std::ios::app | std::ios::binary);
        out << R"([{"EName":"d","ObfuscatorName":"d1","MD5":"md")";
    }
    loaded = PatchCache::LoadCache(CachePath());
    EXPECT_EQ(loaded->Count(), 3u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ends in a torn line"));
    loaded->SaveCache();
    EXPECT_FALSE(std::filesystem::exists(cache.JournalPath()));
    EXPECT_EQ(PatchCache::LoadCache(CachePath())->Count(), 3u);
    loaded->ClearCashFile();
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
}

// Clearing a cache's files frees their names at once and deletes their bytes between frames (a large
// cache's are megabytes, which no frame should wait for); a file the next run writes under the same name
// at once is not the one deleted, and what a stop left of an earlier clearing goes with the next.
TEST_F(PatchCacheTest, ClearedFilesLeaveTheirNamesAtOnceAndAreDeletedBetweenFrames) {
    const auto gone = [](const std::string& path) { return path + ".gone"; };
    PatchCache cache(CachePath());
    cache.CacheDownloadPatchFile(Element("a", "a1", "ma"));
    EXPECT_TRUE(cache.RecordVerified(Element("b", "b1", "mb")));
    MakeJournalDurable(cache);
    TestSupport::WriteTestFile(gone(CachePath()), "left by a stopped run");

    cache.ClearCashFile();
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_FALSE(std::filesystem::exists(cache.JournalPath()));
    EXPECT_TRUE(HasPatchLine("PatchSystem：DelFile" + CachePath()));
    PatchCache next(CachePath());
    EXPECT_TRUE(next.RecordVerified(Element("c", "c1", "mc")));
    MakeJournalDurable(next);
    ASSERT_TRUE(StepUntilReal([&] {
        return !std::filesystem::exists(gone(CachePath())) &&
               !std::filesystem::exists(gone(next.JournalPath()));
    }));
    const auto loaded = PatchCache::LoadCache(CachePath());
    EXPECT_EQ(loaded->Count(), 1u);
    EXPECT_TRUE(loaded->ContainsKey("mc")) << "the next run's journal is its own";
}

// A journal whose open or write fails (a full disk) records nothing in memory, and a later write goes on.
TEST_F(PatchCacheTest, AJournalThatCannotBeWrittenLeavesNothingRecordedInMemory) {
    for (const auto op : {Engine::FileOp::Open, Engine::FileOp::Write}) {
        SCOPED_TRACE(TestSupport::FileFaults::Name(op));
        std::filesystem::remove(CachePath() + ".journal");
        PatchCache cache(CachePath());
        {
            TestSupport::FileFaults faults;
            faults.Fail({.op = op, .tail = ".journal", .error = ENOSPC});
            cache.RecordVerified(Element("b", "b1", "mb"));
            EXPECT_THROW(cache.WriteJournal(), PatchCacheSaveException);
            EXPECT_FALSE(cache.ContainsKey("mb"));
            EXPECT_FALSE(cache.HasPendingJournal());
        }
        cache.RecordVerified(Element("c", "c1", "mc"));
        MakeJournalDurable(cache);
        EXPECT_TRUE(cache.ContainsKey("mc"));
        const auto loaded = PatchCache::LoadCache(CachePath());
        EXPECT_EQ(loaded->Count(), 1u);
        EXPECT_TRUE(loaded->ContainsKey("mc"));
    }
}

// The two-step journal: records written but not (yet) synced are on disk for the next load, and a failed
// sync takes them out of memory again, while records queued after the write stay queued.
TEST_F(PatchCacheTest, AWrittenJournalCountsOnceSyncedAndAFailedSyncForgetsItsRecords) {
    for (const bool synced : {true, false}) {
        SCOPED_TRACE(synced ? "synced" : "not synced");
        std::filesystem::remove(CachePath() + ".journal");
        PatchCache cache(CachePath());
        cache.RecordVerified(Element("b", "b1", "mb"));
        cache.RecordVerified(Element("c", "c1", "mc"));
        cache.WriteJournal();
        EXPECT_FALSE(cache.HasPendingJournal());
        EXPECT_EQ(PatchCache::LoadCache(CachePath())->Count(), 2u) << "the bytes are in the journal";
        cache.RecordVerified(Element("d", "d1", "md"));
        cache.JournalSynced(synced);
        EXPECT_EQ(cache.ContainsKey("mb"), synced);
        EXPECT_EQ(cache.ContainsKey("mc"), synced);
        EXPECT_TRUE(cache.ContainsKey("md")) << "queued after the write, not part of it";
        EXPECT_TRUE(cache.HasPendingJournal());
    }
    std::filesystem::create_directories(CachePath() + ".bad.journal");
    PatchCache bad(CachePath() + ".bad");
    bad.RecordVerified(Element("e", "e1", "me"));
    EXPECT_THROW(bad.WriteJournal(), PatchCacheSaveException);
    EXPECT_FALSE(bad.ContainsKey("me"));
}

TEST_F(PatchCacheTest, RemovingARecordKeepsAFileThatAnotherRecordStillNames) {
    PatchCache cache(CachePath());
    PackageFile("shared");
    cache.CacheDownloadPatchFiles({Element("a", "shared", "m1"), Element("b", "shared", "m2")});
    cache.RemoveCashPatchFiles({Element("a", "shared", "m1")});
    EXPECT_TRUE(std::filesystem::exists(packages + "shared"));
    cache.RemoveCashPatchFiles({Element("b", "shared", "m2")});
    EXPECT_FALSE(std::filesystem::exists(packages + "shared"));
    EXPECT_FALSE(cache.NamesFile("shared"));
    // Named again once a record of it is back, and by none once the cache is cleared.
    cache.CacheDownloadPatchFiles({Element("c", "shared", "m3")});
    EXPECT_TRUE(cache.NamesFile("shared"));
    cache.ClearCache();
    EXPECT_FALSE(cache.NamesFile("shared"));
}

// Keys and stored names are looked up by their exact characters, from any view (a manifest entry's lies in
// the manifest's text, not ended where the value ends).
TEST_F(PatchCacheTest, DigestsAndStoredNamesAreFoundByTheirExactCharactersOnly) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    PatchCache cache(CachePath());
    cache.AddRecords({Element("p", "Stored", md5)});
    const std::string text = md5 + "0|Stored_";
    const std::string_view inText = std::string_view(text).substr(0, md5.size());
    EXPECT_TRUE(cache.ContainsKey(inText));
    EXPECT_TRUE(cache.NamesFile(std::string_view(text).substr(md5.size() + 2, 6)));
    struct Miss {
        std::string md5, name;
    };
    for (const auto& miss : {Miss{"0123456789ABCDEF0123456789abcdef", "stored"},
                             Miss{md5.substr(0, 31), "Store"}, Miss{md5 + "0", "Stored_"}, Miss{"", ""}}) {
        SCOPED_TRACE(miss.md5 + " " + miss.name);
        EXPECT_FALSE(cache.ContainsKey(miss.md5));
        EXPECT_EQ(cache.Find(miss.md5), nullptr);
        EXPECT_FALSE(cache.NamesFile(miss.name));
    }
}

// Only a regular file at the package's path (a link is followed, as a reader of the path does) is the
// package's file, asked one question at a time or of the package folder held open for many.
TEST_F(PatchCacheTest, OnlyARegularFileAtThePackagesPathCounts) {
    PatchCache cache(CachePath());
    PackageFile("target");
    const std::string longest(NAME_MAX, 'n');
    PackageFile(longest);
    std::filesystem::create_directories(packages + "folder");
    std::filesystem::create_symlink(packages + "target", packages + "link");
    std::filesystem::create_symlink(packages + "gone", packages + "dangling");
    std::filesystem::create_symlink(packages + "folder", packages + "folderLink");
    struct Case {
        std::string name;
        bool counts;
    };
    const std::vector<Case> cases = {{"target", true},    {"folder", false},     {"link", true},
                                     {"dangling", false}, {"folderLink", false}, {"absent", false},
                                     {longest, true},     {longest + "n", false}};
    std::string manifest = "1|x\n";
    for (const auto& [name, counts] : cases) {
        cache.AddRecords({Element("p", name, "md5-" + name)});
        manifest += name + "|" + name + "|md5-" + name + "|1\n";
    }
    const GameFramework::PatchManifest entries(manifest);
    const auto ask = [&](const PackageFolder* held) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name.substr(0, 12));
            const auto entry = entries.DicPatchInfo()[i];
            EXPECT_EQ(held ? cache.ContainsByMD5(entry, *held) : cache.ContainsByMD5(entry), cases[i].counts);
        }
    };
    ask(nullptr);
    const PackageFolder folder;
    ask(&folder);
    {
        // A folder that cannot be held open (no descriptor is left) is asked by path. Asking takes none.
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowest = ::dup(0);
        ASSERT_GE(lowest, 0);
        ::close(lowest);
        rlimit none = limit;
        none.rlim_cur = static_cast<rlim_t>(lowest);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
        const PackageFolder unopened;
        ask(&unopened);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    // No package folder at all: no package has its file.
    std::filesystem::remove_all(packages);
    const PackageFolder missing;
    for (const auto& entry : entries.DicPatchInfo()) {
        EXPECT_FALSE(cache.ContainsByMD5(entry));
        EXPECT_FALSE(cache.ContainsByMD5(entry, missing));
    }
}

// Records moved from a temp cache read from disk vouch for their files in the main cache, and so does a
// present record of the same digest that the main cache read from disk, whatever the files' times.
TEST_F(PatchCacheTest, MovedRecordsVouchForTheirFilesWhateverTheCachesFilesSay) {
    const std::string temp = CachePath() + ".temp";
    PackageFile("s1");
    PackageFile("s2");
    {
        PatchCache saved(temp);
        saved.AddRecords({Element("p1", "s1", "m1"), Element("p2", "s2", "m2")});
        saved.SaveCache();
        PatchCache main(CachePath());
        main.AddRecords({Element("p2", "s2", "m2")});
        main.SaveCache();
    }
    const auto later = std::filesystem::last_write_time(temp) + std::chrono::seconds(5);
    for (const char* name : {"s1", "s2"}) std::filesystem::last_write_time(packages + name, later);
    const auto from = PatchCache::LoadCache(temp);
    const auto into = PatchCache::LoadCache(CachePath());
    EXPECT_FALSE(from->ContainsByMD5(Element("p1", "s1", "m1")));
    EXPECT_FALSE(into->ContainsByMD5(Element("p2", "s2", "m2")));
    EXPECT_FALSE(into->TakeRecordsFrom(*from, 5));
    EXPECT_TRUE(into->ContainsByMD5(Element("p1", "s1", "m1"))) << "taken";
    EXPECT_TRUE(into->ContainsByMD5(Element("p2", "s2", "m2"))) << "present, the taken one vouched";
}

// The stored names move with the records: both caches answer NamesFile rightly at every step, the records
// keep the order they had, and the moved ones are the main cache's own to drop later.
TEST_F(PatchCacheTest, StoredNamesMoveWithTheRecordsAndTheMovedRecordsStayTheCachesOwn) {
    PatchCache from(CachePath() + ".from");
    from.AddRecords({Element("A", "shared", "ma"), Element("B", "shared", "mb"), Element("C", "c1", "mc"),
                     Element("D", "d1", "md"), Element("E", "shared", "me")});
    PatchCache into(CachePath());
    into.AddRecords({Element("Z", "d1", "mz")});
    const auto drops = from.Drops();
    struct Step {
        std::size_t count;
        bool fromShared, intoShared, fromD1;
    };
    for (const auto& step : {Step{1, true, true, true}, Step{1, true, true, true}, Step{2, true, true, false},
                             Step{1, false, true, false}}) {
        into.TakeRecordsFrom(from, step.count);
        EXPECT_EQ(from.NamesFile("shared"), step.fromShared);
        EXPECT_EQ(into.NamesFile("shared"), step.intoShared);
        EXPECT_EQ(from.NamesFile("d1"), step.fromD1);
        EXPECT_TRUE(into.NamesFile("d1"));
    }
    EXPECT_EQ(from.Count(), 0u);
    EXPECT_FALSE(from.NamesFile("c1"));
    EXPECT_EQ(from.Drops(), drops + 5) << "a walk over the taken records starts over";
    EXPECT_EQ(into.ToJson(),
              GameFramework::PatchElementListJson(std::vector{
                  Element("Z", "d1", "mz"), Element("A", "shared", "ma"), Element("B", "shared", "mb"),
                  Element("C", "c1", "mc"), Element("D", "d1", "md"), Element("E", "shared", "me")}));
    EXPECT_TRUE(into.RemoveRecords(std::vector{Element("A", "shared", "ma"), Element("B", "shared", "mb")}));
    EXPECT_TRUE(into.NamesFile("shared"));
    EXPECT_TRUE(into.RemoveRecords(std::vector{Element("E", "shared", "me"), Element("Z", "d1", "mz")}));
    EXPECT_FALSE(into.NamesFile("shared"));
    EXPECT_TRUE(into.NamesFile("d1"));
    EXPECT_FALSE(into.ForgetSome(2));
    EXPECT_FALSE(into.NamesFile("d1") || into.NamesFile("c1"));
    // The emptied cache takes records again.
    from.AddRecords({Element("F", "shared", "mf")});
    EXPECT_TRUE(from.NamesFile("shared"));
    EXPECT_FALSE(into.TakeRecordsFrom(from, 1));
    EXPECT_TRUE(into.NamesFile("shared"));
    EXPECT_FALSE(from.NamesFile("shared"));
}

}  // namespace
}  // namespace PatchTests
