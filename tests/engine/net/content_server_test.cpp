// The loopback content server's own behaviour: what it serves, its faults, its records and its stop.
#include "tests/support/content_server.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/net/http_request.h"
#include "tests/support/player_fixture.h"

using namespace Engine;
using TestSupport::ContentServer;

// Runs a loopback server inside a test, sends it real HttpRequest transfers and compares what the
// client received with what the server recorded. Fetch sends one request and steps frames until it
// is done, so fetches run one after another and the recorded counts can be checked exactly. Files
// and faults belong to a path and shape the requests that come after them. The stall test sends
// its request by hand, because it has to destroy the server while that request is still waiting.
class ContentServerTest : public TestSupport::PlayerTest {
protected:
    std::shared_ptr<HttpRequest> Fetch(const std::string& url) {
        auto request = HttpRequest::Get(url);
        request->Send();
        // ASSERT_TRUE cannot be used here, as it needs a function that returns void. On a timeout
        // the unfinished request is returned and the caller's own checks run on it.
        EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); })) << url;
        return request;
    }
};

TEST_F(ContentServerTest, ServesFolderAndMemoryFilesButNothingOutsideTheFolder) {
    TestSupport::WriteTestFile(sandbox / "www" / "core" / "ABFiles.txt", "from disk");
    TestSupport::WriteTestFile(sandbox / "secret.txt", "secret");
    ContentServer server(sandbox / "www");
    server.AddFile("core/Common.fest", "from memory");

    EXPECT_EQ(Fetch(server.Url("/core/ABFiles.txt"))->body(), "from disk");
    EXPECT_EQ(Fetch(server.Url("core/Common.fest"))->body(), "from memory");
    server.AddFile("/core/ABFiles.txt", "memory wins");
    EXPECT_EQ(Fetch(server.Url("/core/ABFiles.txt"))->body(), "memory wins");
    EXPECT_EQ(Fetch(server.Url("/%2e%2e/secret.txt"))->status(), 404);
    EXPECT_EQ(Fetch(server.Url("/core"))->status(), 404);
    server.RemoveFile("core/Common.fest");
    EXPECT_EQ(Fetch(server.Url("/core/Common.fest"))->status(), 404);
    EXPECT_EQ(server.RequestCount("/core/ABFiles.txt"), 2);
    EXPECT_EQ(server.Requests("/core/Common.fest")[0].method, "GET");
    // Requests answered with 404 are recorded too: two for ABFiles.txt, two for Common.fest, one
    // for the escaped path and one for the folder make six.
    EXPECT_EQ(server.AllRequests().size(), 6u);
}

TEST_F(ContentServerTest, FaultsApplyForTheirCountThenLapse) {
    ContentServer server;
    server.AddFile("/pkg", std::string("\x01\x02\xfe", 3));
    server.SetFault("/pkg", {.corrupt = true, .times = 1});
    auto corrupted = Fetch(server.Url("/pkg"));
    EXPECT_TRUE(corrupted->succeeded());
    // Corruption flips every bit and keeps the length: 01 becomes fe, 02 becomes fd and fe becomes
    // 01.
    EXPECT_EQ(corrupted->body(), std::string("\xfe\xfd\x01", 3));
    EXPECT_EQ(Fetch(server.Url("/pkg"))->body(), std::string("\x01\x02\xfe", 3));

    server.SetFault("/pkg", {.status = 503, .times = 2});
    EXPECT_EQ(Fetch(server.Url("/pkg"))->status(), 503);
    EXPECT_EQ(Fetch(server.Url("/pkg"))->status(), 503);
    EXPECT_EQ(Fetch(server.Url("/pkg"))->status(), 200);

    server.SetFault("/pkg", {.status = 500});
    server.ClearFault("/pkg");
    EXPECT_EQ(Fetch(server.Url("/pkg"))->status(), 200);
    EXPECT_EQ(server.RequestCount("/pkg"), 6);
}

TEST_F(ContentServerTest, StopsAtOnceMidStallAndTheClientSeesAFailure) {
    auto server = std::make_unique<ContentServer>();
    server->AddFile("/kept", "alive");
    EXPECT_TRUE(Fetch(server->Url("/kept"))->succeeded());  // leaves an idle keep-alive connection
    server->AddFile("/slow", "x");
    server->SetFault("/slow", {.stall = std::chrono::seconds(60)});
    auto request = HttpRequest::Get(server->Url("/slow"));
    request->Send();
    // The server must have taken the request before it is destroyed, otherwise the stop would not
    // meet a stalled connection.
    ASSERT_TRUE(StepUntilReal([&] { return server->RequestCount("/slow") == 1; }));

    const auto start = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); }));
    EXPECT_EQ(request->state(), HttpRequestState::Failed);
}
