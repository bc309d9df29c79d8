// Asset packages: round trips of each entry type, offsets, damaged files, async loads, the loaded list,
// unloading, and the loader hook.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_bundle_manifest.h"
#include "engine/assets/asset_load_queue.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "tests/engine/assets/asset_package_fixture.h"

using namespace Engine;

namespace {
// Stands in for the UI's atlas: the payload lists sprite names, one a line.
class DummySprite : public Asset {};
class DummyAtlas : public Asset {
public:
    int spriteCount = 0;
};

// Shows what the package expects of a loader: the main asset is returned, further assets go into
// context.subAssets, and a failure is a null result with its reason in context.error. The main
// asset gets no name here; the package gives it one from the entry.
std::shared_ptr<Asset> LoadDummyAtlas(AssetLoadContext& context) {
    if (context.payload.empty()) {
        context.error = "an atlas needs sprites";
        return nullptr;
    }
    auto atlas = std::make_shared<DummyAtlas>();
    std::size_t start = 0;
    while (start < context.payload.size()) {
        std::size_t end = context.payload.find('\n', start);
        // The last line needs no newline. For "logo.png\nlogo_korean.png" (24 bytes) the first
        // name is bytes 0 to 7 and start moves to 9; the second search finds nothing, so end
        // becomes 24, start 25, and the loop ends. A newline at the very end adds no nameless
        // sprite, because start then equals the size.
        if (end == std::string::npos) end = context.payload.size();
        auto sprite = std::make_shared<DummySprite>();
        sprite->SetName(context.payload.substr(start, end - start));
        context.subAssets.push_back(sprite);
        ++atlas->spriteCount;
        start = end + 1;
    }
    return atlas;
}

AssetPackageWriter SampleWriter() {
    AssetPackageWriter w("data/xrd.pelmor3d");
    // The length 8 is given because the text starts with a zero byte: built from the bare literal,
    // the string would stop there and be empty. The space after \xff also ends the hex escape.
    w.AddText("aaa1.bytes", std::string("\x00\x01\xff meta", 8));
    w.AddText("Notes", "héllo 文本");
    // The brace depth matters to the JSON: the innermost pair is a key with its value, the pair
    // around it an object, and the next one the array that children has to be. The roots of the
    // scene below are built the same way.
    w.AddPrefab("Panel", {{"name", "Panel"}, {"children", {{{"name", "Child"}}}}});
    w.AddScene("Scenes/Level1.scene", {{"roots", {{{"name", "LevelRoot"}}}}});
    w.AddManifest({{"a", {"b"}}, {"b", {}}});
    return w;
}
}  // namespace

TEST_F(AssetPackageTest, EveryEntryTypeRoundTrips) {
    auto package = AssetPackage::LoadFromFile(Write(SampleWriter()));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->name(), "data/xrd.pelmor3d");
    EXPECT_EQ(package->ToString(), "data/xrd.pelmor3d (AssetPackage)");
    // Asset names come back in the order they were added, with their extensions. The scene is left
    // out and listed by GetAllScenePaths, and the manifest appears under a fixed name that the
    // writer chose.
    EXPECT_EQ(package->GetAllAssetNames(),
              (std::vector<std::string>{"aaa1.bytes", "Notes", "Panel", "AssetBundleManifest"}));
    EXPECT_EQ(package->GetAllScenePaths(), (std::vector<std::string>{"Scenes/Level1.scene"}));

    auto blob = package->LoadAsset<TextAsset>("aaa1");  // found without its extension
    ASSERT_TRUE(blob);
    // The loaded asset's name lacks the extension, although the entry is stored as "aaa1.bytes".
    EXPECT_EQ(blob->name(), "aaa1");
    // All 8 bytes must survive, including the leading zero. The check of byte 2 also needs
    // unsigned elements: a signed char holding 0xff would compare as -1.
    ASSERT_EQ(blob->bytes().size(), 8u);
    EXPECT_EQ(blob->bytes()[2], 0xff);
    EXPECT_EQ(package->LoadAsset<TextAsset>("notes")->text(), "héllo 文本");  // case ignored
    EXPECT_EQ(package->LoadAsset("Notes"), package->LoadAsset("Notes"));      // loaded once

    auto prefab = package->LoadAsset<Prefab>("Panel");
    ASSERT_TRUE(prefab);
    GameObject* panel = Instantiate(prefab);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Panel(Clone)");
    EXPECT_TRUE(panel->transform()->Find("Child"));

    auto manifest = package->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manifest->GetDirectDependencies("a"), (std::vector<std::string>{"b"}));

    EXPECT_FALSE(package->LoadAsset<TextAsset>("Panel"));  // wrong type
    EXPECT_FALSE(package->LoadAsset("Level1"));            // scenes are not assets
    EXPECT_FALSE(package->LoadAsset("missing"));
    EXPECT_TRUE(package->Contains("PANEL"));
    EXPECT_FALSE(package->Contains("Scenes/Level1.scene"));
    // The four are the two texts, the prefab and the manifest; the scene is not counted.
    EXPECT_EQ(package->LoadAllAssets().size(), 4u);
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

TEST_F(AssetPackageTest, OpensAtAnOffsetPastAnEncryptedPrefix) {
    std::string prefix(512, '\0');
    // Fills the prefix with a repeatable pattern that wraps at 256: i = 36 gives 255, i = 37 gives
    // 262, stored as 6.
    for (std::size_t i = 0; i < prefix.size(); ++i) prefix[i] = static_cast<char>(i * 7 + 3);
    const auto path = Write(SampleWriter(), "enc.bin", prefix);
    EXPECT_FALSE(AssetPackage::LoadFromFile(path, 0));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "bad magic"));
    // The same file opens once the offset skips the prefix, so positions inside the package count
    // from that offset and not from the start of the file. The refused open before it must leave
    // nothing registered, or this one would be turned away as a second load of the same file.
    auto package = AssetPackage::LoadFromFile(path, 512);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->LoadAsset<TextAsset>("Notes")->text(), "héllo 文本");
}

TEST_F(AssetPackageTest, DamagedFilesAreRefusedCleanly) {
    const std::string good = SampleWriter().Build();
    const std::size_t nameLength = std::string("data/xrd.pelmor3d").size();
    // The header is 26 fixed bytes followed by the package name, here 17 characters, so the index
    // starts at byte 43. The first record's offset field below is then at 43 + 23 = 66. A change
    // to the header or record layout has to be carried over to these sums.
    const std::size_t header = 26 + nameLength;
    // Overwrites bytes in place and keeps the length, so a case damages one field while the rest
    // of the package stays as written.
    auto patched = [&](std::size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // First record: name "aaa1.bytes" (10), type "TextAsset" (9), then its payload offset.
    const std::size_t firstOffset = header + 2 + 10 + 2 + 9;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Numbers in the file are little-endian: "\x02\x00" at byte 4 reads as version 2, and
    // "\xff\xff\xff\x7f" at byte 12 as an index of 2147483647 bytes. Replacements that contain
    // zero bytes are built with an explicit length, since the literal alone would be cut at the
    // first zero. In "record cut short" the name length becomes 65535, far past the end of the
    // index; in "fewer records" the count says 1 while the index still holds five.
    const std::vector<Case> cases = {
        {"empty file", "", "too short"},
        {"cut inside the header", good.substr(0, 20), "too short"},
        {"bad magic", patched(0, "XGPK"), "bad magic"},
        {"unknown version", patched(4, std::string("\x02\x00", 2)), "version 2"},
        {"header size below its fields", patched(6, std::string("\x04\x00", 2)), "header size"},
        {"entry count beyond the index", patched(8, std::string("\xff\xff\xff\xff", 4)), "too small"},
        {"index size beyond the file", patched(12, std::string("\xff\xff\xff\x7f", 4)), "truncated"},
        {"payload size beyond the file", patched(16, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)),
         "truncated"},
        // The sum of the sizes passes 64 bits: no wrapped (small) number in the line.
        {"payload size at the top of the range", patched(16, std::string(8, '\xff')),
         "describes more than 18446744073709551615 bytes"},
        {"payload cut short", good.substr(0, good.size() - 1), "truncated"},
        {"entry outside the payload area", patched(firstOffset, std::string(8, '\x7f')), "outside"},
        {"record cut short", patched(header, std::string("\xff\xff", 2)), "cut short"},
        {"fewer records than the index holds", patched(8, std::string("\x01\x00\x00\x00", 4)),
         "after its last"},
        {"empty entry name", patched(header, std::string("\x00\x00", 2)), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the clear, a message from an earlier case could satisfy the checks of this one.
        log->Clear();
        EXPECT_FALSE(AssetPackage::LoadFromFile(WriteBytes(c.bytes, "bad.bin")));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "AssetPackage: cannot load")) << c.what;
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.reason)) << LastLine();
    }
    // Every shorter prefix of a good package is refused, never read past its end.
    for (std::size_t n = 0; n < good.size(); ++n)
        ASSERT_FALSE(AssetPackage::LoadFromFile(WriteBytes(good.substr(0, n), "cut.bin"))) << n;
    EXPECT_FALSE(AssetPackage::LoadFromFile((sandbox / "absent.bin").string()));
    EXPECT_FALSE(AssetPackage::LoadFromFile(sandbox.string()));
    // The package itself is whole, but the offset of 1048576 bytes lies far beyond its end.
    EXPECT_FALSE(AssetPackage::LoadFromFile(Write(SampleWriter(), "short.bin"), 1u << 20));
    // A refused open must not leave a half-loaded package in the list, where it would block later
    // loads of the same file or name.
    EXPECT_TRUE(AssetPackage::GetAllLoadedAssetPackages().empty());
}

namespace {
// Encodes a number as the eight little-endian bytes of an offset or size field: U64(4) is the byte
// 4 followed by seven zero bytes.
std::string U64(std::uint64_t v) {
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}
}  // namespace

// Each entry's payload must lie inside the payload area, after the previous entry's: otherwise a small file
// could make loading all entries read (and allocate) its payload area many times over.
TEST_F(AssetPackageTest, PayloadRangesMustFollowEachOtherInsideThePayloadArea) {
    // Package "p": header 27 bytes; records "one" and "two" of type "TextAsset", 32 bytes each, their
    // offset fields 16 bytes into the record and the size fields 8 bytes after.
    const std::string two = AssetPackageWriter("p").AddText("one", "abc").AddText("two", "def").Build();
    // With a single entry there is no neighbour to overlap, so the bounds check alone can refuse
    // it.
    const std::string one = AssetPackageWriter("p").AddText("only", "abc").Build();
    const std::size_t header = 27;
    auto patched = [](std::string s, std::size_t at, const std::string& bytes) {
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // firstOffset is 27 + 16 = 43 and secondOffset 75. The name "only" is one character longer
    // than "one", and the size follows the 8-byte offset, so onlySize is 27 + 17 + 8 = 52.
    const std::size_t firstOffset = header + 2 + 3 + 2 + 9, secondOffset = firstOffset + 32;
    const std::size_t onlySize = header + 2 + 4 + 2 + 9 + 8;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Offsets count from the start of the payload area. In the package of two, "abc" is at 0 to 3
    // and "def" at 3 to 6. Moving the second to offset 2 gives 2 to 5, which still lies inside the
    // six bytes, so only the comparison with the previous entry's end (2 < 3) can catch it. The
    // other overlap cases stay inside the area in the same way. In the package of one, size 4
    // exceeds an area of 3 bytes.
    const std::vector<Case> cases = {
        {"last entry's size runs one byte past the payload area", patched(one, onlySize, U64(4)),
         "entry 'only' lies outside the payload area"},
        {"size as large as it gets", patched(one, onlySize, U64(~0ull)), "entry 'only' lies outside"},
        {"second payload starts inside the first", patched(two, secondOffset, U64(2)),
         "entry 'two' overlaps or precedes the payload of the entry before it"},
        {"both entries on the same bytes",
         patched(patched(two, secondOffset, U64(0)), secondOffset + 8, U64(6)), "entry 'two' overlaps"},
        {"payloads out of order", patched(patched(two, firstOffset, U64(3)), secondOffset, U64(0)),
         "entry 'two' overlaps or precedes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        EXPECT_FALSE(AssetPackage::LoadFromFile(WriteBytes(c.bytes, "ranges.bin")));
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.reason)) << LastLine();
    }
    // Empty payloads share their position with the next entry's start; that is no overlap.
    AssetPackageWriter empties("e");
    // Here a, b and c all start at 0 and d starts at 3, the very end of the area. The check must
    // therefore accept an offset equal to the previous end, and an empty range at the area's end.
    empties.AddText("a", "").AddText("b", "").AddText("c", "xyz").AddText("d", "");
    auto package = AssetPackage::LoadFromFile(Write(empties, "empties.bin"));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->LoadAsset<TextAsset>("c")->text(), "xyz");
    EXPECT_EQ(package->LoadAllAssets().size(), 4u);
}

TEST_F(AssetPackageTest, OnlyRegularFilesAreOpened) {
    // A FIFO at the package path: a plain open would wait for a writer for ever. After a while the
    // watchdog plays the writer, again and again until the opens are over, so a regression fails here
    // instead of hanging the suite.
    const auto fifo = sandbox / "pipe.pkg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, watchdogFired = false;
    // The thread sleeps until done is set or the wait runs out; the predicate keeps a spurious
    // wakeup from ending it early. After the first 5 seconds it retries every 50 ms, because the
    // synchronous and the asynchronous open could each block in turn.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        auto wait = std::chrono::milliseconds(5000);
        while (!finished.wait_for(lock, wait, [&] { return done; })) {
            watchdogFired = true;
            // Opening a FIFO for writing with O_NONBLOCK fails at once when nobody has it open for
            // reading, so the watchdog can't hang itself. If a reader is stuck in its open, this
            // call succeeds and releases it.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            wait = std::chrono::milliseconds(50);
        }
    });
    auto sync = AssetPackage::LoadFromFile(fifo.string());
    auto async = AssetPackage::LoadFromFileAsync(fifo.string());
    // The asynchronous open does its work in this frame, so the watchdog has to stay on guard
    // until the step is over.
    Step();
    {
        // done changes under the mutex so that the watchdog can't test it, miss the notification
        // and then sleep through a whole wait.
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The join comes before the checks for two reasons: watchdogFired can then be read without the
    // lock, and an ASSERT that left the test earlier would destroy a joinable thread, which
    // terminates the program.
    watchdog.join();
    EXPECT_FALSE(watchdogFired) << "the open waited on the FIFO";
    EXPECT_FALSE(sync);
    EXPECT_TRUE(async->isDone());
    EXPECT_FALSE(async->package());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "pipe.pkg' at offset 0: not a regular file"));
    EXPECT_FALSE(AssetPackage::LoadFromFile(sandbox.string()));  // a folder
    EXPECT_FALSE(AssetPackage::LoadFromFile("/dev/null"));
}

// Lookups go through an index of the names; each entry belongs to the first tier it matches, in index order.
TEST_F(AssetPackageTest, NameLookupTiersFollowTheIndexOrder) {
    AssetPackageWriter w("tiers");
    // "Icon.png" is added before "icon" on purpose. By index order alone a request for "Icon"
    // would find the png through its stem; the tiers (exact, then ignoring case, then without
    // extension) make "icon" win.
    w.AddText("Icon.png", "png").AddText("icon", "plain").AddText("ICON.txt", "txt");
    w.AddPrefab("Icon.prefab", {{"name", "IconPrefab"}}).AddText("Dir.v2/Name", "dotted folder");
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);
    struct Case {
        const char* name;
        const char* text;  // the TextAsset it finds, "" for none
    };
    const std::vector<Case> cases = {
        {"icon", "plain"},    // exact first
        {"Icon", "plain"},    // no exact one: "icon" ignoring case, before the stems
        {"ICON.TXT", "txt"},  // ignoring case
        {"Icon.png", "png"},  // exact
        {"icon.PNG", "png"},  // ignoring case
        {"dir.v2/name", "dotted folder"},
        {"Dir", ""},            // a dot in a folder is no extension
        {"Icon.prefab.x", ""},  // only the last extension goes
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = package->LoadAsset<TextAsset>(c.name);
        EXPECT_EQ(text ? text->text() : "", c.text);
        // Contains has to agree with the load for each name. That works as a check because the
        // names here that match anything lead to a text first.
        EXPECT_EQ(package->Contains(c.name), *c.text != '\0');
    }
    // A typed load takes the first match of its type, across the tiers.
    ASSERT_TRUE(package->LoadAsset<Prefab>("ICON"));
    // "ICON" matches the text "icon" in an earlier tier, but the typed load passes over it and
    // reaches "Icon.prefab" by its stem. The name comes from the entry, not from the "IconPrefab"
    // in the JSON or the spelling of the request. The untyped load below stops at the first match.
    EXPECT_EQ(package->LoadAsset<Prefab>("ICON")->name(), "Icon");
    EXPECT_EQ(package->LoadAsset("ICON")->name(), "icon");
}

TEST_F(AssetPackageTest, DuplicateNamesAreRefused) {
    AssetPackageWriter w("p");
    w.AddText("n1", "a").AddText("n2", "b");
    std::string bytes = w.Build();
    // The writer refuses duplicates itself, so the clash is patched into finished bytes. The first
    // "n2" is the name in the index, and turning it into "n1" keeps its length, so all offsets and
    // sizes stay valid.
    bytes[bytes.find("n2") + 1] = '1';
    EXPECT_FALSE(AssetPackage::LoadFromFile(WriteBytes(bytes, "dup.bin")));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "two entries are named 'n1'"));
    // The writer throws as soon as the entry is added; no Build or Write is needed to find the
    // mistake.
    EXPECT_THROW(AssetPackageWriter().AddText("x", "").AddText("x", ""), std::invalid_argument);
    EXPECT_THROW(AssetPackageWriter().AddText("", ""), std::invalid_argument);
}

TEST_F(AssetPackageTest, BadPayloadFailsOnlyThatLoad) {
    AssetPackageWriter w("p");
    // Add stores type and payload unchecked. The package still opens, because payloads are parsed
    // and loaders looked up when an entry is loaded, and a failure there leaves the other entries
    // usable.
    w.Add("Broken", "Prefab", "{not json").Add("Odd", "NoSuchType", "x").AddText("Fine", "ok");
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);
    EXPECT_FALSE(package->LoadAsset("Broken"));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "cannot load 'Broken' (Prefab) from 'p': the payload is not valid JSON"));
    EXPECT_FALSE(package->LoadAsset("Odd"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no loader for the entry type 'NoSuchType'"));
    EXPECT_EQ(package->LoadAsset<TextAsset>("Fine")->text(), "ok");
}

TEST_F(AssetPackageTest, PayloadShrunkAfterOpenIsAReadError) {
    AssetPackageWriter w("p");
    w.AddText("Big", std::string(1000, 'x'));
    const auto path = Write(w);
    auto package = AssetPackage::LoadFromFile(path);
    ASSERT_TRUE(package);
    // The file is cut after the open, since the open itself would refuse a truncated package. The
    // index is intact and 990 of the 1000 payload bytes remain, so the error can only come from
    // the read that LoadAsset makes.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    EXPECT_FALSE(package->LoadAsset("Big"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ended before the entry 'Big'"));
}

TEST_F(AssetPackageTest, AsyncLoadsCompleteOnALaterFrame) {
    AssetPackageWriter w("big");
    // Two full frame budgets plus 100 bytes force a third frame, which the frame count further
    // down relies on.
    const std::size_t bigSize = 2 * AssetLoadQueue::kBytesPerFrame + 100;
    w.AddText("Big", std::string(bigSize, 'b')).AddText("Small", "s");
    const auto path = Write(w);

    auto open = AssetPackage::LoadFromFileAsync(path);
    EXPECT_FALSE(open->isDone());
    EXPECT_TRUE(AssetPackage::GetAllLoadedAssetPackages().empty());  // the open itself is deferred
    Step();
    ASSERT_TRUE(open->isDone());
    ASSERT_TRUE(open->package());

    // A load started by a completion callback never completes in the frame that started it.
    std::shared_ptr<AssetPackageRequest> chained;
    auto small = open->package()->LoadAssetAsync("Small");
    // The callback runs inside the Step that completes small. The chained request must wait for
    // the next Step even though its asset has just been loaded; otherwise callbacks that keep
    // starting loads could hold up one frame without end.
    small->OnCompleted([&](AsyncOperation&) { chained = open->package()->LoadAssetAsync("Small"); });
    Step();
    ASSERT_TRUE(small->isDone());
    EXPECT_EQ(small->assetAs<TextAsset>()->text(), "s");
    ASSERT_TRUE(chained);
    EXPECT_FALSE(chained->isDone());
    Step();
    EXPECT_TRUE(chained->isDone());

    // A payload larger than a frame's budget takes several frames.
    auto big = open->package()->LoadAssetAsync("Big");
    int frames = 0;
    // The limit of 10 frames turns a load that never finishes into a failed check instead of an
    // endless loop.
    while (!big->isDone() && frames < 10) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    ASSERT_TRUE(big->assetAs<TextAsset>());
    EXPECT_EQ(big->assetAs<TextAsset>()->text().size(), bigSize);

    auto all = open->package()->LoadAllAssetsAsync();
    Step();
    ASSERT_TRUE(all->isDone());  // both cached already
    EXPECT_EQ(all->allAssets().size(), 2u);

    // A request that fails still becomes done, with a null result. Code that waits on isDone
    // therefore always has to test the asset or package as well; the absent file below behaves
    // alike.
    auto missing = open->package()->LoadAssetAsync("Nope");
    Step();
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->asset());

    auto failed = AssetPackage::LoadFromFileAsync((sandbox / "absent").string());
    Step();
    EXPECT_TRUE(failed->isDone());
    EXPECT_FALSE(failed->package());
}

namespace {
class Waiter : public Component {
public:
    std::shared_ptr<AssetPackageCreateRequest> request;
    bool resumed = false;
    Routine Wait() {
        // Suspends the routine until the request is done. The request must be assigned before the
        // coroutine starts, as the test below does.
        co_await WaitFor(request);
        resumed = true;
    }
};
}  // namespace

TEST_F(AssetPackageTest, RoutineWaitsForAnAsyncOpen) {
    auto* waiter = GameObject::Create("W")->AddComponent<Waiter>();
    waiter->request = AssetPackage::LoadFromFileAsync(Write(SampleWriter()));
    waiter->StartCoroutine(waiter->Wait());
    EXPECT_FALSE(waiter->resumed);
    // One Step is enough both to finish the open and to resume the routine that waits for it.
    Step();
    EXPECT_TRUE(waiter->resumed);
    EXPECT_TRUE(waiter->request->package());
}

TEST_F(AssetPackageTest, ASecondLoadOfTheSameFileOrNameIsRefused) {
    const auto path = Write(SampleWriter());
    auto first = AssetPackage::LoadFromFile(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(AssetPackage::LoadFromFile(path));
    EXPECT_TRUE(log->Contains(
        LogLevel::Error, "can't be loaded because another package with the same files is already loaded"));
    // The file is a different one, but the package name inside it is the same, and that alone is
    // enough for a refusal.
    EXPECT_FALSE(AssetPackage::LoadFromFile(Write(SampleWriter(), "copy.bin")));  // same package name
    // The asynchronous open is accepted as a request and refused when it runs: it ends without a
    // package, and the list still holds just the first.
    auto async = AssetPackage::LoadFromFileAsync(path);
    Step();
    EXPECT_FALSE(async->package());
    EXPECT_EQ(AssetPackage::GetAllLoadedAssetPackages().size(), 1u);

    first->Unload(false);
    EXPECT_TRUE(AssetPackage::GetAllLoadedAssetPackages().empty());
    EXPECT_TRUE(AssetPackage::LoadFromFile(path));
}

TEST_F(AssetPackageTest, UnloadKeepsOrFreesLoadedAssets) {
    const auto path = Write(SampleWriter());
    auto package = AssetPackage::LoadFromFile(path);
    auto notes = package->LoadAsset<TextAsset>("Notes");
    auto prefab = package->LoadAsset<Prefab>("Panel");
    // A scene is registered under two names, its full path and its bare file name, and both have
    // to go when the package is unloaded.
    EXPECT_TRUE(SceneManager::HasScene("Level1"));
    EXPECT_TRUE(SceneManager::HasScene("Scenes/Level1.scene"));

    package->Unload(false);
    EXPECT_FALSE(package->isLoaded());
    EXPECT_FALSE(notes->isUnloaded());
    EXPECT_EQ(notes->text(), "héllo 文本");
    EXPECT_TRUE(Instantiate(prefab));
    EXPECT_FALSE(SceneManager::HasScene("Level1"));
    // The package object outlives its unloading while a handle is held. Loads on it then give null
    // and log an error, and an asynchronous one still completes, empty, on the next Step.
    EXPECT_FALSE(package->LoadAsset("Notes"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "LoadAsset on the unloaded package 'data/xrd.pelmor3d'"));
    auto late = package->LoadAssetAsync("Notes");
    Step();
    EXPECT_TRUE(late->isDone());
    EXPECT_FALSE(late->asset());

    auto again = AssetPackage::LoadFromFile(path);
    ASSERT_TRUE(again);
    auto copy = again->LoadAsset<TextAsset>("Notes");
    EXPECT_NE(copy, notes);  // a new copy
    auto prefab2 = again->LoadAsset<Prefab>("Panel");
    GameObject* instance = Instantiate(prefab2);
    // Unload(true) empties the assets this package loaded even though the test still holds handles
    // to them. Objects already instantiated live on, because they don't depend on the prefab any
    // more.
    again->Unload(true);
    EXPECT_TRUE(copy->isUnloaded());
    EXPECT_TRUE(copy->text().empty());
    EXPECT_FALSE(notes->isUnloaded());  // loaded from the earlier package, not this one
    EXPECT_FALSE(instance->IsDestroyed());
    EXPECT_TRUE(prefab2->isUnloaded());
    EXPECT_FALSE(Instantiate(prefab2));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Instantiate: the prefab 'Panel' has been unloaded"));
    EXPECT_TRUE(Instantiate(prefab));  // the copy from the first load is not affected
}

// A package's scenes layer over scenes of the same name (one registered in code, another package's): the
// newest is loaded, and unloading a package takes away only its own names.
TEST_F(AssetPackageTest, PackageScenesShadowOthersOnlyWhileLoaded) {
    SceneManager::RegisterScene("Level1", [] { GameObject::Create("FromCode"); });
    auto sceneWith = [](const char* root) { return nlohmann::json{{"roots", {{{"name", root}}}}}; };
    // Asks for the scene, lets a Step carry out the change and reports which known root exists. A
    // root left over from the scene before could be found first and give the wrong answer, so the
    // helper also relies on the old scene being gone by then.
    auto loadAndFind = [&](const char* scene) -> std::string {
        if (!SceneManager::LoadScene(scene)) return "(not loadable)";
        Step();
        for (const char* root : {"FromCode", "FromFirst", "FromSecond", "FromIntro"})
            if (GameObject::Find(root)) return root;
        return "(nothing built)";
    };
    AssetPackageWriter first("first");
    first.AddScene("Scenes/Level1.scene", sceneWith("FromFirst")).AddScene("Intro", sceneWith("FromIntro"));
    AssetPackageWriter second("second");
    second.AddScene("Other/Level1.scene", sceneWith("FromSecond"));

    auto p1 = AssetPackage::LoadFromFile(Write(first, "first.bin"));
    ASSERT_TRUE(p1);
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "the scene 'Level1' of 'first' in '" + (sandbox / "first.bin").string() +
                                  "' shadows a scene of the same name until the package is unloaded"));
    EXPECT_EQ(loadAndFind("Level1"), "FromFirst");
    auto p2 = AssetPackage::LoadFromFile(Write(second, "second.bin"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "the scene 'Level1' of 'second'"));
    EXPECT_EQ(loadAndFind("Level1"), "FromSecond");

    // "Level1" is now layered as code, first, second. Removing the middle layer must leave the top
    // one active, and once the second goes too, the scene registered in code shows again.
    p1->Unload(false);  // beneath the second: the second's scene stays the one loaded
    EXPECT_EQ(loadAndFind("Level1"), "FromSecond");
    EXPECT_FALSE(SceneManager::HasScene("Scenes/Level1.scene"));
    EXPECT_FALSE(SceneManager::HasScene("Intro")) << "a name registered once goes with one removal";
    p2->Unload(false);
    EXPECT_EQ(loadAndFind("Level1"), "FromCode");

    // A package without clashing names warns about nothing.
    log->Clear();
    AssetPackageWriter plain("plain");
    plain.AddScene("Intro", sceneWith("FromIntro"));
    // The returned handle is dropped at once, yet the scene still loads below: a package stays
    // loaded until it is unloaded, not until its last handle goes.
    ASSERT_TRUE(AssetPackage::LoadFromFile(Write(plain, "plain.bin")));
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
    EXPECT_EQ(loadAndFind("Intro"), "FromIntro");
}

TEST_F(AssetPackageTest, UnloadingDuringAnAsyncLoadEndsItEmpty) {
    AssetPackageWriter w("p");
    // Two full budgets can't be read in the first Step, so the unload falls in the middle of the
    // load. The request must then end without an asset instead of staying pending for ever.
    w.AddText("Big", std::string(2 * AssetLoadQueue::kBytesPerFrame, 'b'));
    auto package = AssetPackage::LoadFromFile(Write(w));
    auto request = package->LoadAssetAsync("Big");
    Step();
    EXPECT_FALSE(request->isDone());
    package->Unload(true);
    Step();
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->asset());
}

TEST_F(AssetPackageTest, RegisteredLoadersHandleTheirEntryTypes) {
    AssetLoaders::Register("DummyAtlas", LoadDummyAtlas);
    AssetPackageWriter w("ui");
    w.Add("Loading/logos_mm.atlas", "DummyAtlas", "logo.png\nlogo_korean.png").Add("Empty", "DummyAtlas", "");
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);
    auto parts = package->LoadAssetWithSubAssets("Loading/logos_mm");
    // The main asset comes first and its sub-assets follow in the order the loader added them: the
    // atlas, then its two sprites. The atlas is named after its entry without folder and
    // extension, while the sprites keep the names the loader set.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<DummyAtlas>(parts[0])->spriteCount, 2);
    EXPECT_EQ(parts[0]->name(), "logos_mm");
    EXPECT_EQ(parts[2]->name(), "logo_korean.png");
    EXPECT_EQ(package->LoadAllAssets<DummySprite>().size(), 2u);
    EXPECT_FALSE(package->LoadAsset("Empty"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "an atlas needs sprites"));

    package->Unload(true);
    // Sub-assets belong to the package like the main asset, so they are unloaded with it although
    // parts still holds them.
    EXPECT_TRUE(parts[1]->isUnloaded());
}

TEST_F(AssetPackageTest, ALoaderReferringToItsOwnEntryFailsInsteadOfRecursing) {
    AssetLoaders::Register("SelfRef", [](AssetLoadContext& context) -> std::shared_ptr<Asset> {
        // Asks for the entry that is being loaded right now. The package notices this and returns
        // null, so the loader is not entered again and can report its own failure; without that
        // guard the two would call each other until the stack ran out.
        auto inner = context.package->LoadAsset(context.entryName);
        if (!inner) context.error = "its own entry did not load";
        return inner;
    });
    AssetPackageWriter w("p");
    w.Add("Loop", "SelfRef", "");
    auto package = AssetPackage::LoadFromFile(Write(w));
    EXPECT_FALSE(package->LoadAsset("Loop"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the entry 'Loop' in 'p' refers to itself while loading"));
}

TEST(AssetLoadersReset, RuntimeRegistrationsGoWithAReset) {
    // The first reset gives a known start whatever ran before. After the second, the type
    // registered at run time is gone, while "TextAsset" is still available without being
    // registered here.
    Statics::ResetAll();
    AssetLoaders::Register("Temporary", LoadDummyAtlas);
    EXPECT_TRUE(AssetLoaders::IsRegistered("Temporary"));
    Statics::ResetAll();
    EXPECT_FALSE(AssetLoaders::IsRegistered("Temporary"));
    EXPECT_TRUE(AssetLoaders::IsRegistered("TextAsset"));
}
