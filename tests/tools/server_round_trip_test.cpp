// The packed server tree published on a loopback HTTP server and fetched with the engine's HTTP client by
// the URLs the patch system composes: version record, core manifest and packages, common manifest and
// packages, byte for byte.
#include <gtest/gtest.h>

#include "engine/assets/asset_package.h"
#include "engine/assets/text_asset.h"
#include "engine/net/http_request.h"
#include "framework/files/code_signature.h"
#include "framework/files/file_manager.h"
#include "framework/files/md5_utils.h"
#include "framework/manifest/patch_manifest.h"
#include "tests/support/content_server.h"
#include "tests/tools/packer_fixture.h"

using GameFramework::MD5Utils;
using GameFramework::PatchManifest;

class ServerRoundTripTest : public PackerTest {
protected:
    std::string Fetch(const std::string& url) {
        auto request = Engine::HttpRequest::Get(url);
        request->Send();
        EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); })) << url;
        EXPECT_TRUE(request->succeeded()) << url << ": " << request->error();
        return request->body();
    }
};

TEST_F(ServerRoundTripTest, PatchSystemUrlsFetchTheVersionRecordManifestsAndPackages) {
    description["versionRoot"] = "version";
    description["cdnRoot"] = "cdn";
    description["encipherManifests"] = true;
    Pack();
    TestSupport::ContentServer http(server());

    // The roots the device SDK hands the patch system, and the URL statics it builds from them.
    const std::string baseUrl = http.Url("version"), cdnRoot = http.Url("cdn");
    const std::string webServerBaseUrl = baseUrl + "/com.example.demo/1.2.0/";
    const std::string ossBaseUrl = cdnRoot + "/";
    const auto info = nlohmann::json::parse(Fetch(webServerBaseUrl + "AppVersionInfo.txt"));
    const std::string resWebUrl = ossBaseUrl + info["CoreResURL"].get<std::string>() +
                                  std::to_string(info["CoreResVersion"].get<int>()) + "/";
    EXPECT_EQ(resWebUrl, http.Url("cdn/core/7/"));

    const PatchManifest core(
        GameFramework::FileManager::Instance().DecryptString(Fetch(resWebUrl + "ABFiles.txt")));
    ASSERT_EQ(core.DicPatchInfo().size(), 3u);
    for (const auto e : core.DicPatchInfo()) {
        const std::string body = Fetch(resWebUrl + std::string(e.ObfuscatorName));
        EXPECT_EQ(MD5Utils::MD5String(body), e.MD5) << e.EName;
        EXPECT_EQ(body.size(), e.Size) << e.EName;
    }

    // A downloaded core package opens past its prefix and its code module verifies under the app's key.
    const auto xrd = core.Find("data/xrd.pelmor3d");
    ASSERT_TRUE(xrd);
    const auto downloaded = TestSupport::WriteTestFile(persistent / "Data" / xrd->ObfuscatorName,
                                                       Fetch(resWebUrl + std::string(xrd->ObfuscatorName)));
    auto package = Engine::AssetPackage::LoadFromFile(downloaded.string(), core.IsEncrypAB ? 512 : 0);
    ASSERT_NE(package, nullptr);
    const auto code = package->LoadAsset<Engine::TextAsset>("acs.bytes");
    const auto sig = package->LoadAsset<Engine::TextAsset>("acs.bytes.sig");
    ASSERT_TRUE(code && sig);
    EXPECT_EQ(code->text(), module);
    EXPECT_TRUE(GameFramework::CodeSignature::Verify(code->text(), sig->text(), publicKey));

    // The common manifest is plain text even in the release form.
    const std::string commonRoot = ossBaseUrl + info["CommonResURL"].get<std::string>();
    const PatchManifest common(Fetch(commonRoot + "ABFiles.txt"));
    EXPECT_EQ(common.ResourceVersion, info["CommonResVersion"].get<int>());
    for (const auto e : common.DicPatchInfo())
        EXPECT_EQ(MD5Utils::MD5String(Fetch(commonRoot + std::string(e.ObfuscatorName))), e.MD5);
    EXPECT_EQ(http.RequestCount("/version/com.example.demo/1.2.0/AppVersionInfo.txt"), 1);
}
