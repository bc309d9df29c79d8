// The package manifest's dependency queries and its stored form.
#include "engine/assets/asset_bundle_manifest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Engine;
using Names = std::vector<std::string>;

// Walks a small graph with one longer cycle and one bundle that depends on itself; both walks must
// end, and a bundle is never listed among its own dependencies.
TEST(AssetBundleManifest, DependencyQueriesAreTransitiveDeduplicatedAndCycleSafe) {
    AssetBundleManifest m({{"ui/main", {"ui/common", "fonts"}},
                           {"ui/common", {"atlas", "fonts"}},
                           {"fonts", {}},
                           {"atlas", {"ui/main"}},  // back to the start: a cycle
                           {"self", {"self"}}});
    EXPECT_EQ(m.GetAllAssetBundles(), (Names{"ui/main", "ui/common", "fonts", "atlas", "self"}));
    EXPECT_EQ(m.GetDirectDependencies("ui/common"), (Names{"atlas", "fonts"}));
    // The order is breadth first: the direct names ui/common and fonts, then atlas, reached
    // through ui/common. The second mention of fonts is dropped, and so is ui/main, which atlas
    // leads back to.
    EXPECT_EQ(m.GetAllDependencies("ui/main"), (Names{"ui/common", "fonts", "atlas"}));
    EXPECT_EQ(m.GetAllDependencies("atlas"), (Names{"ui/main", "ui/common", "fonts"}));
    EXPECT_EQ(m.GetAllDependencies("fonts"), Names{});
    EXPECT_EQ(m.GetAllDependencies("self"), Names{});
    // An unknown name gives an empty list, just like a bundle without dependencies, so the result
    // alone can't tell the two apart.
    EXPECT_EQ(m.GetAllDependencies("unknown"), Names{});
    EXPECT_EQ(m.GetDirectDependencies("unknown"), Names{});
}

TEST(AssetBundleManifest, StoredFormRoundTripsAndRejectsMalformedRecords) {
    AssetBundleManifest m({{"a", {"b"}}, {"b", {}}});
    std::string error;
    auto parsed = AssetBundleManifest::Parse(m.ToJson(), error);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(AssetBundleManifest(*parsed).GetAllDependencies("a"), Names{"b"});

    // In order: no object at the top, bundles not an array, a record without a name, dependencies
    // not an array, a dependency that is no string, a name used twice.
    for (const char* bad : {R"([])", R"({"bundles": 1})", R"({"bundles": [{"dependencies": []}]})",
                            R"({"bundles": [{"name": "a", "dependencies": "b"}]})",
                            R"({"bundles": [{"name": "a", "dependencies": [1]}]})",
                            R"({"bundles": [{"name": "a"}, {"name": "a"}]})"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(AssetBundleManifest::Parse(nlohmann::json::parse(bad), error));
        EXPECT_FALSE(error.empty());
    }
}
