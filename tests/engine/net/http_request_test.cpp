// HttpRequest against real libcurl and the loopback content server, and local reads through the same API.
#include "engine/net/http_request.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/net/http_client.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace Engine;
using TestSupport::ContentServer;
using TestSupport::WriteTestFile;

namespace {

// Drives HttpRequest through transfers from a loopback server and reads of local files, and checks
// status, bytes, errors and the frame in which callbacks run. A test sets up files and faults,
// wires callbacks, and sends; Step then runs a frame in which callbacks may fire, while
// Http::WaitForActivity moves data without firing them. Run covers the usual path from Send to
// completion, and Traced records the callbacks in a Trace. Pattern supplies repeatable bodies, so
// that a lost, doubled or misplaced piece shows in a comparison. Setup has to come before Send,
// which locks the request.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    std::uint32_t x = 12345;
    for (auto& ch : s) {
        // The unsigned product wraps modulo 2^32, which is well defined. The top byte is taken
        // because the low bits of such a generator repeat after short periods. The first step
        // gives 3554416254, whose top byte is 0xd3. As the seed is fixed, a shorter pattern is a
        // prefix of a longer one.
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 24);
    }
    return s;
}

// CPU time the calling thread has used so far.
std::chrono::microseconds ThreadCpuTime() {
    // RUSAGE_THREAD leaves out the other threads of the process, so their work does not count
    // against the limits below. User and system time are added because a loop that spins on
    // polling spends much of its time in the kernel.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Holds what the callbacks of one request saw. Traced captures it by reference, so it has to
// outlive any frame in which that request may still call back.
struct Trace {
    int responses = 0, completions = 0;
    std::vector<size_t> chunkSizes;
    std::vector<int> chunkStatus;
    std::string streamed;
    // Starts true and is cleared by a chunk that comes before the response callback. It also stays
    // true when no chunk arrives, so it proves something only together with a check that data
    // came.
    bool responseBeforeData = true;
};

// Wires every callback of a request into a trace.
std::shared_ptr<HttpRequest> Traced(std::shared_ptr<HttpRequest> request, Trace& trace, bool stream) {
    request->OnResponse([&trace](HttpRequest&) { ++trace.responses; });
    // Without a data callback the request keeps its body in memory or writes it to a file, so the
    // tests of those two ways pass false here. With one, the chunks are gathered in the trace,
    // since the request does not keep them.
    if (stream) {
        request->OnData([&trace](HttpRequest& r, std::string_view chunk) {
            if (trace.responses == 0) trace.responseBeforeData = false;
            trace.chunkSizes.push_back(chunk.size());
            trace.chunkStatus.push_back(r.status());
            trace.streamed.append(chunk);
        });
    }
    request->OnCompleted([&trace](HttpRequest&) { ++trace.completions; });
    return request;
}

}  // namespace

class HttpRequestTest : public TestSupport::PlayerTest {
protected:
    // Sends and steps frames until the request is done.
    std::shared_ptr<HttpRequest> Run(std::shared_ptr<HttpRequest> request) {
        // Callbacks, headers and limits must be in place by now, as setting up a sent request
        // throws. The steps that follow use real time, because the transfer depends on sockets and
        // not on the frame count.
        request->Send();
        EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); })) << request->url();
        Step();  // a request that failed inside Send completes at the next frame
        return request;
    }

    // Google Test builds a new fixture object for each test, so files, faults and request counts
    // start afresh and counts can be checked as absolute numbers.
    ContentServer server;
};

// ---- plain transfers -------------------------------------------------------------------------------------

TEST_F(HttpRequestTest, GetFetchesTheBodyIntoMemoryWithStatusAndHeaders) {
    server.AddFile("/v/AppVersionInfo.txt", "version=1.2.3");
    Trace trace;
    auto request = Run(Traced(HttpRequest::Get(server.Url("/v/AppVersionInfo.txt")), trace, false));

    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->body(), "version=1.2.3");
    // The 13 bytes are the seven letters of "version", the equals sign and the five characters of
    // "1.2.3". The header below is asked for in lower case and must be found all the same.
    EXPECT_EQ(request->bytesReceived(), 13);
    EXPECT_EQ(request->ResponseHeader("content-length"), "13");
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(trace.responses, 1);
    EXPECT_EQ(trace.completions, 1);
    EXPECT_EQ(server.RequestCount("/v/AppVersionInfo.txt"), 1);
}

TEST_F(HttpRequestTest, ErrorStatusesFailWithoutBody) {
    // The path has a real body behind its 403, so the checks below show that content sent with an
    // error status is not passed on, which a missing file alone could not show.
    server.AddFile("/forbidden", "secret");
    server.SetFault("/forbidden", {.status = 403});
    server.AddFile("/broken", "x");
    server.SetFault("/broken", {.status = 500});
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/missing", 404}, Case{"/forbidden", 403}, Case{"/broken", 500}}) {
        SCOPED_TRACE(c.path);
        Trace trace;
        auto request = Run(Traced(HttpRequest::Get(server.Url(c.path)), trace, true));
        EXPECT_EQ(request->state(), HttpRequestState::Failed);
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->error(), "The requested URL returned error: " + std::to_string(c.status));
        EXPECT_TRUE(trace.chunkSizes.empty());
        EXPECT_EQ(request->body(), "");
        // An error status is still a response: OnResponse runs once and OnCompleted once, although
        // no data callback comes between them.
        EXPECT_EQ(trace.responses, 1);
        EXPECT_EQ(trace.completions, 1);
    }
}

TEST_F(HttpRequestTest, PostSendsBodyAndHeaders) {
    server.AddFile("/report", "ok");
    auto request = HttpRequest::Post(server.Url("/report"), R"({"event":"activity_success"})");
    // The second call names the same header in another case and must replace the first value. Were
    // names compared exactly, two Content-Type headers would go out, and the check on the recorded
    // request would depend on which one it found.
    request->SetHeader("Content-Type", "text/plain")
        .SetHeader("content-type", "application/json;charset=UTF-8")
        .SetHeader("X-Game", "hub");
    Run(request);

    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->body(), "ok");
    const auto seen = server.Requests("/report");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"event":"activity_success"})");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(seen[0].Header("X-Game"), "hub");
    // libcurl can add "Expect: 100-continue" to a large post by itself and then hold the body back
    // until the server answers. No such header may reach the server.
    EXPECT_EQ(seen[0].Header("Expect"), std::nullopt);
}

TEST_F(HttpRequestTest, RedirectsAreFollowedAndBounded) {
    server.AddFile("/new/Mainfest.fest", "manifest");
    server.SetFault("/old/Mainfest.fest", {.redirectTo = "/new/Mainfest.fest"});
    auto moved = Run(HttpRequest::Get(server.Url("/old/Mainfest.fest")));
    EXPECT_TRUE(moved->succeeded());
    EXPECT_EQ(moved->status(), 200);
    EXPECT_EQ(moved->body(), "manifest");
    EXPECT_EQ(server.RequestCount("/old/Mainfest.fest"), 1);
    EXPECT_EQ(server.RequestCount("/new/Mainfest.fest"), 1);

    server.SetFault("/loop", {.redirectTo = "/loop"});
    auto loop = HttpRequest::Get(server.Url("/loop"));
    loop->SetMaxRedirects(3);
    Run(loop);
    EXPECT_EQ(loop->state(), HttpRequestState::Failed);
    EXPECT_NE(loop->error().find("redirect"), std::string::npos) << loop->error();
    // The limit counts redirects and not requests: the first request plus three followed redirects
    // make four, and the redirect in the fourth answer is refused.
    EXPECT_EQ(server.RequestCount("/loop"), 4);
}

// ---- streamed bodies and resume --------------------------------------------------------------------------

TEST_F(HttpRequestTest, StreamedBodyArrivesInChunksWithStatusKnown) {
    // The odd 17 bytes keep the size off any round buffer boundary, so the last chunk is a partial
    // one and a lost tail would show.
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    server.AddFile("/core.ab", content);
    Trace trace;
    auto request = Run(Traced(HttpRequest::Get(server.Url("/core.ab")), trace, true));

    EXPECT_TRUE(request->succeeded());
    EXPECT_GT(trace.chunkSizes.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data, as
    // EXPECT_EQ would.
    EXPECT_TRUE(trace.streamed == content);
    EXPECT_EQ(request->body(), "");  // streamed bodies are not kept
    EXPECT_EQ(request->bytesReceived(), static_cast<std::int64_t>(content.size()));
    EXPECT_TRUE(trace.responseBeforeData);
    EXPECT_EQ(trace.responses, 1);
    for (int status : trace.chunkStatus) EXPECT_EQ(status, 200);
}

TEST_F(HttpRequestTest, RangeRequestsResumeAndRejectStartsPastTheEnd) {
    const std::string content = Pattern(5000);
    server.AddFile("/pkg.ab", content);
    WriteTestFile(dataPath / "assets" / "pkg.ab", content);
    struct Case {
        std::string url;
        const char* range;
        int status;
        std::string body;
        std::optional<std::string> contentRange;  // nullopt: served whole, without the header
    };
    // The part after "!" is looked up below the data folder, so this URL names the file written
    // above. The same ranges can then be tried on the server and on a local read, which must
    // answer alike.
    const std::string jar = "jar:file://" + dataPath.string() + "!/assets/pkg.ab";
    // Both ends of a range are included, so 10-19 is ten bytes. The last byte of 5000 has index
    // 4999, so a start at 5000 is already past the end and gives 416 with the size in
    // Content-Range. That is the case of a resume whose file is already complete.
    const std::vector<Case> cases = {
        {server.Url("/pkg.ab"), "bytes=1000-", 206, content.substr(1000), "bytes 1000-4999/5000"},
        {server.Url("/pkg.ab"), "bytes=10-19", 206, content.substr(10, 10), "bytes 10-19/5000"},
        {server.Url("/pkg.ab"), "bytes=5000-", 416, "", "bytes */5000"},
        {jar, "bytes=1000-", 206, content.substr(1000), "bytes 1000-4999/5000"},
        {jar, "bytes=10-19", 206, content.substr(10, 10), "bytes 10-19/5000"},
        {jar, "bytes=5000-", 416, "", "bytes */5000"},
        // Suffix ranges are served whole, also when a blank hides the missing start.
        {server.Url("/pkg.ab"), "bytes=-5", 200, content, std::nullopt},
        {jar, "bytes=-5", 200, content, std::nullopt},
        {jar, "bytes= -5", 200, content, std::nullopt},
        {jar, " \tBYTES= 10 - 19 \t", 206, content.substr(10, 10), "bytes 10-19/5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.range);
        Trace trace;
        auto request = Traced(HttpRequest::Get(c.url), trace, true);
        request->SetHeader("Range", c.range);
        Run(request);
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->succeeded(), c.status < 400);
        EXPECT_TRUE(trace.streamed == c.body);
        EXPECT_EQ(request->ResponseHeader("Content-Range"), c.contentRange);
    }
}

TEST_F(HttpRequestTest, BrokenTransfersFailAndNeverReportSuccess) {
    const std::string content = Pattern(5000);
    server.AddFile("/dropped", content);
    // The header promises 5000 bytes and the connection ends after 1000. The request therefore has
    // status 200 and 1000 delivered bytes, yet must fail: a good status alone does not mean a
    // whole body.
    server.SetFault("/dropped", {.dropAfterBytes = 1000});
    server.AddFile("/refused", content);
    server.SetFault("/refused", {.refuse = true});
    server.AddFile("/stalled", content);
    server.SetFault("/stalled", {.stall = std::chrono::seconds(30)});
    server.AddFile("/slow", content);
    // Ten bytes every 300 ms are about 33 bytes a second, far below the 1000 that the low-speed
    // limit asks for over one second. Left alone, the 5000 bytes would take about 150 seconds.
    server.SetFault("/slow", {.trickleBytes = 10, .trickleInterval = std::chrono::milliseconds(300)});

    struct Case {
        const char* path;
        std::function<void(HttpRequest&)> setUp;
        int status;
        // Zero means that the amount is not checked. The slow transfer delivers a few bytes before
        // it is cut off, and how many depends on timing.
        std::size_t received;
    };
    const std::vector<Case> cases = {
        {"/dropped", [](HttpRequest&) {}, 200, 1000},
        {"/refused", [](HttpRequest&) {}, 0, 0},
        {"/stalled", [](HttpRequest& r) { r.SetTimeout(0.3); }, 0, 0},
        {"/slow", [](HttpRequest& r) { r.SetLowSpeedTimeout(1000, 1); }, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Trace trace;
        auto request = Traced(HttpRequest::Get(server.Url(c.path)), trace, true);
        c.setUp(*request);
        const auto start = std::chrono::steady_clock::now();
        Run(request);
        EXPECT_EQ(request->state(), HttpRequestState::Failed);
        EXPECT_FALSE(request->error().empty());
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(trace.completions, 1);
        if (c.received) {
            EXPECT_EQ(trace.streamed.size(), c.received);
        }
        // Eight seconds leave room for a busy machine but stay well under the 30 second stall and
        // the 150 second trickle, so a limit that did not work would be noticed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    }
}

TEST_F(HttpRequestTest, ConnectionRefusedFailsWithCurlsText) {
    int port;
    {
        // A server that was bound and then destroyed leaves a port number on which nothing listens
        // any more, without relying on a fixed port being free.
        ContentServer gone;
        port = gone.port();
    }
    auto request = Run(HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x"));
    EXPECT_EQ(request->state(), HttpRequestState::Failed);
    EXPECT_EQ(request->status(), 0);
    // Leaving out the first letter matches both "Connect" and "connect", so the check does not
    // hang on the exact wording of libcurl.
    EXPECT_NE(request->error().find("onnect"), std::string::npos) << request->error();
}

// ---- callbacks: when they run, and what they may do -----------------------------------------------------

TEST_F(HttpRequestTest, CallbacksNeverRunInsideSendOrTheIdleWait) {
    const std::string content = Pattern(3 * 1024 * 1024);
    server.AddFile("/big", content);
    // Three megabytes in 64 KB pieces are 48 pieces, 5 ms apart, so the body needs about 240 ms.
    // Data keeps coming while the waits below run, and the test is not merely looking at a quiet
    // connection.
    server.SetFault("/big", {.trickleBytes = 64 * 1024, .trickleInterval = std::chrono::milliseconds(5)});
    int calls = 0;
    std::string streamed;
    std::vector<std::shared_ptr<HttpRequest>> requests = {
        HttpRequest::Get("ftp://127.0.0.1/x"),                        // unsupported: fails at once
        HttpRequest::Get("file://" + (sandbox / "absent").string()),  // missing file: fails at once
        HttpRequest::Get(server.Url("/big")),
    };
    for (auto& r : requests) {
        r->OnResponse([&](HttpRequest&) { ++calls; });
        r->OnData([&](HttpRequest&, std::string_view chunk) {
            ++calls;
            streamed.append(chunk);
        });
        r->OnCompleted([&](HttpRequest&) { ++calls; });
        r->Send();
    }
    // Two of the requests have already failed inside Send. Their outcome is held back until a
    // frame, so a caller never has its callback run before Send has returned.
    EXPECT_EQ(calls, 0);
    // More than a megabyte arrives meanwhile, so the transfer also pauses inside libcurl: still no callback.
    for (int i = 0; i < 30; ++i) Http::WaitForActivity(0.01);
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_GE(calls, 3);  // both failures completed, and the streamed body began
    EXPECT_EQ(requests[0]->error(), "Unsupported URL: ftp://127.0.0.1/x");
    EXPECT_EQ(requests[1]->status(), 404);
    EXPECT_TRUE(StepUntilReal([&] {
        // The condition itself waits before it looks, so the transfer alternates between the idle
        // wait, which takes bytes in, and the frame, which hands them to the callbacks.
        for (int i = 0; i < 5; ++i) Http::WaitForActivity(0.005);
        return requests[2]->isDone();
    }));
    EXPECT_TRUE(requests[2]->succeeded());
    EXPECT_TRUE(streamed == content);
}

TEST_F(HttpRequestTest, AbortOrDropInsideOwnCallbackIsSafeAndSilencesIt) {
    server.AddFile("/big", Pattern(2 * 1024 * 1024));
    WriteTestFile(dataPath / "assets" / "big", Pattern(9 * 1024 * 1024));
    const std::string local = "jar:file://" + dataPath.string() + "!/assets/big";
    enum class Where { OnResponse, OnData };
    struct Case {
        std::string url;
        Where where;
    };
    for (const Case& c :
         {Case{server.Url("/big"), Where::OnResponse}, Case{server.Url("/big"), Where::OnData},
          Case{local, Where::OnResponse}, Case{local, Where::OnData}}) {
        SCOPED_TRACE(c.url + (c.where == Where::OnData ? " OnData" : " OnResponse"));
        auto held = HttpRequest::Get(c.url);
        std::weak_ptr<HttpRequest> watch = held;
        int chunks = 0, completions = 0;
        // Once held is reset the test owns the request no longer, so self lives on through the
        // engine's own reference while the callback is still running. Abort comes first so that
        // the request is silenced before its owner goes.
        auto stop = [&](HttpRequest& self) {
            self.Abort();
            held.reset();  // the owner lets go inside the callback
        };
        // The callbacks capture held by reference. A copy of the pointer stored in the request's
        // own callback would make the request own itself, and the weak pointer would not expire.
        held->OnResponse([&](HttpRequest& self) {
            if (c.where == Where::OnResponse) stop(self);
        });
        held->OnData([&](HttpRequest& self, std::string_view) {
            ++chunks;
            if (c.where == Where::OnData) stop(self);
        });
        held->OnCompleted([&](HttpRequest&) { ++completions; });
        held->Send();
        // The request may be gone by now, so the loop watches the test's own pointer, which the
        // callback clears, instead of asking the request whether it is done.
        EXPECT_TRUE(StepUntilReal([&] { return !held; }));
        StepFrames(5);
        // The bodies are far larger than one chunk, so a count of one shows that the rest was
        // dropped after the abort. With the stop in OnResponse even the first chunk must not come.
        EXPECT_EQ(chunks, c.where == Where::OnData ? 1 : 0);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(watch.expired());  // released once the transfer let go
    }

    // Ended inside Send, then aborted before a frame could tell anyone: stays silent.
    auto failed = HttpRequest::Get("file://" + (sandbox / "absent").string());
    int calls = 0;
    failed->OnResponse([&](HttpRequest&) { ++calls; }).OnCompleted([&](HttpRequest&) { ++calls; });
    failed->Send();
    failed->Abort();
    StepFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpRequestTest, ThrowingCallbackIsLoggedAndFailsTheRequest) {
    server.AddFile("/a", Pattern(100000));
    WriteTestFile(dataPath / "a", "local");
    for (const std::string& url : {server.Url("/a"), "file://" + (dataPath / "a").string()}) {
        SCOPED_TRACE(url);
        log->Clear();
        auto request = HttpRequest::Get(url);
        int chunks = 0;
        // Created is a state that completion cannot report, so a completion callback that did not
        // run would leave it here and fail the check below.
        HttpRequestState seen = HttpRequestState::Created;
        request->OnData([&](HttpRequest&, std::string_view) {
            ++chunks;
            // The exception must not travel up into libcurl or the frame loop. It ends the request
            // instead: the first chunk is also the last, completion still runs and sees Failed,
            // and the message is kept in error().
            throw std::runtime_error("disk full");
        });
        request->OnCompleted([&](HttpRequest& r) { seen = r.state(); });
        Run(request);
        EXPECT_EQ(chunks, 1);
        EXPECT_EQ(seen, HttpRequestState::Failed);
        EXPECT_EQ(request->error(), "callback threw: disk full");
        EXPECT_TRUE(log->Contains(LogLevel::Error, "threw: disk full"));
    }
}

TEST_F(HttpRequestTest, CompletionMayStartAndAbortOtherRequests) {
    server.AddFile("/first", "1");
    server.AddFile("/second", "2");
    server.SetFault("/stalled", {.stall = std::chrono::seconds(30)});
    auto stalled = HttpRequest::Get(server.Url("/stalled"));
    bool stalledCompleted = false;
    stalled->OnCompleted([&](HttpRequest&) { stalledCompleted = true; });
    stalled->Send();
    std::shared_ptr<HttpRequest> second;
    auto first = HttpRequest::Get(server.Url("/first"));
    // Runs while the engine is telling outcomes, and both removes a transfer and adds one. The
    // engine's own bookkeeping therefore has to stand being changed in the middle of that work.
    first->OnCompleted([&](HttpRequest&) {
        stalled->Abort();
        second = HttpRequest::Get(server.Url("/second"));
        second->Send();
    });
    Run(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(StepUntilReal([&] { return second->isDone(); }));
    EXPECT_EQ(second->body(), "2");
    EXPECT_EQ(stalled->state(), HttpRequestState::Aborted);
    // Further frames give a late completion the chance to appear; without them the check would
    // look before a queued callback could have run.
    StepFrames(3);
    EXPECT_FALSE(stalledCompleted);
}

TEST_F(HttpRequestTest, SettingUpASentRequestThrowsAndResetAbortsRunningOnes) {
    server.SetFault("/stalled", {.stall = std::chrono::seconds(30)});
    auto request = HttpRequest::Get(server.Url("/stalled"));
    bool completed = false;
    request->OnCompleted([&](HttpRequest&) { completed = true; });
    request->Send();
    EXPECT_THROW(request->SetHeader("A", "b"), std::logic_error);
    EXPECT_THROW(request->Send(), std::logic_error);
    // A few frames let the transfer get under way, so the reset meets a running request and not
    // one that was just queued. The test keeps its own reference and can still read the state
    // afterwards.
    StepFrames(3);
    Statics::ResetAll();
    EXPECT_EQ(request->state(), HttpRequestState::Aborted);
    StepFrames(3);
    EXPECT_FALSE(completed);
}

// ---- local files ---------------------------------------------------------------------------------------

TEST_F(HttpRequestTest, LocalUrlsReadFilesLikeAServer) {
    WriteTestFile(dataPath / "assets" / "GADConfig", "gad");
    WriteTestFile(persistent / "UserData.txt", "user");
    struct Case {
        std::string url;
        int status;
        std::string body;
    };
    // Three spellings reach local files: a jar URL, a file URL and a bare path. The missing file
    // and the folder must both look like a server's 404, with one response and one completion, so
    // callers need no separate handling for local reads.
    const std::vector<Case> cases = {
        {"jar:file://" + dataPath.string() + "!/assets/GADConfig", 200, "gad"},
        {"file://" + (persistent / "UserData.txt").string(), 200, "user"},
        {(persistent / "UserData.txt").string(), 200, "user"},
        {"file://" + (persistent / "missing.txt").string(), 404, ""},
        {"file://" + persistent.string(), 404, ""},  // a folder is not a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Trace trace;
        auto request = Run(Traced(HttpRequest::Get(c.url), trace, false));
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->succeeded(), c.status == 200);
        EXPECT_EQ(request->body(), c.body);
        EXPECT_EQ(trace.responses, 1);
        EXPECT_EQ(trace.completions, 1);
        if (c.status == 404) {
            EXPECT_EQ(request->error().rfind("Couldn't open file ", 0), 0u) << request->error();
        }
    }
}

TEST_F(HttpRequestTest, LargeLocalFileIsReadAcrossFrames) {
    const std::string content = Pattern(9 * 1024 * 1024 + 5);
    WriteTestFile(dataPath / "assets" / "Data" / "XRD", content);
    Trace trace;
    auto request =
        Traced(HttpRequest::Get("jar:file://" + dataPath.string() + "!/assets/Data/XRD"), trace, true);
    request->Send();
    Step();
    // One frame must deliver something but not everything: nine megabytes read in one go would
    // hold up the frame. The remainder follows in later frames, and the pieces joined must equal
    // the file.
    EXPECT_FALSE(request->isDone());
    EXPECT_LT(trace.streamed.size(), content.size());
    EXPECT_GT(trace.streamed.size(), 0u);
    EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); }));
    EXPECT_TRUE(request->succeeded());
    EXPECT_TRUE(trace.streamed == content);
    EXPECT_EQ(request->ResponseHeader("Content-Length"), std::to_string(content.size()));
}

// What is not a regular file fails at once, whichever way its URL names it, whether the body goes to memory
// or to a file: a FIFO without a writer would block an open for ever, a device would never end.
TEST_F(HttpRequestTest, LocalUrlsRefuseFifosFoldersAndDevicesAtOnce) {
    const auto assets = dataPath / "assets";
    std::filesystem::create_directories(assets / "folder");
    ASSERT_EQ(::mkfifo((assets / "fifo").c_str(), 0600), 0) << std::strerror(errno);
    // The link itself is not a device, so the refusal has to rest on what the link leads to.
    // Reading /dev/zero would never reach an end.
    std::filesystem::create_symlink("/dev/zero", assets / "device");
    // Should an open block on the FIFO, a writer comes after a second and lets it go, so the test fails on
    // the time taken rather than hanging.
    std::atomic<bool> stop = false;
    std::thread rescuer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        while (!stop) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it.
            // Without the flag this thread would block in the very case the test hopes for, and
            // the join at the end would not return.
            const int fd = ::open((assets / "fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // One descriptor serves all the cases that write to a file. That works because a refused
    // source has no bytes to write, as the check on bytesReceived confirms.
    const int sink = ::open((persistent / "sink").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(sink, 0);
    for (const std::string name : {"fifo", "folder", "device"}) {
        const std::string path = (assets / name).string();
        for (const std::string& url :
             {path, "file://" + path, "jar:file://" + dataPath.string() + "!/assets/" + name}) {
            for (const bool toFile : {false, true}) {
                SCOPED_TRACE(url + (toFile ? " into a file" : " into memory"));
                const auto started = std::chrono::steady_clock::now();
                auto request = HttpRequest::Get(url);
                if (toFile) request->WriteBodyTo(sink);
                Run(request);
                // The limit lies below the one second that the rescuer waits before its first
                // attempt, so an open that blocked and was then released cannot pass.
                EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
                EXPECT_FALSE(request->succeeded());
                EXPECT_EQ(request->status(), 404);
                EXPECT_EQ(request->error().rfind("Couldn't open file ", 0), 0u) << request->error();
                EXPECT_EQ(request->bytesReceived(), 0);
            }
        }
    }
    // The flag has to be set before the join, since the rescuer's loop ends on nothing else. It is
    // atomic because two threads use it.
    stop = true;
    rescuer.join();
    ::close(sink);
}

// ---- the app's idle wait -------------------------------------------------------------------------------

TEST_F(HttpRequestTest, PlayerRunWaitsIdleWhileATransferTrickles) {
    // The idle wait is to be measured against elapsed time, so the player needs a real clock. The
    // restart comes after the change so that the new player takes up these options.
    options.clock = std::make_shared<RealClock>();
    RestartPlayer();
    const std::string content = Pattern(40 * 1024);
    server.AddFile("/slow", content);
    // 40 KB in pieces of 4 KB are ten pieces, 50 ms apart, so the run lasts about half a second
    // and consists mostly of waiting.
    server.SetFault("/slow", {.trickleBytes = 4096, .trickleInterval = std::chrono::milliseconds(50)});
    Trace trace;
    auto request = Traced(HttpRequest::Get(server.Url("/slow")), trace, true);
    request->Send();

    const auto cpuBefore = ThreadCpuTime();
    const auto start = std::chrono::steady_clock::now();
    player().Run([&] {
        return !request->isDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10);
    });
    const auto wall = std::chrono::steady_clock::now() - start;
    const auto cpu = ThreadCpuTime() - cpuBefore;

    EXPECT_TRUE(request->succeeded());
    EXPECT_TRUE(trace.streamed == content);
    // A loop that polls without sleeping would use nearly as much processor time as elapsed time.
    // Half leaves a wide margin for the real work of the frames.
    EXPECT_LT(cpu, wall / 2) << "the frame loop spins instead of waiting";
}

TEST_F(HttpRequestTest, IdleWaitSleepsWhileStreamedBytesWaitForThePump) {
    server.AddFile("/fast", Pattern(16 * 1024 * 1024));
    // 16 MB in 256 KB pieces are 64 pieces, 1 ms apart, so the server can offer data much faster
    // than the 400 ms loop below ends. With no pump to take it, the transfer fills what may be
    // held and pauses.
    server.SetFault("/fast", {.trickleBytes = 256 * 1024, .trickleInterval = std::chrono::milliseconds(1)});
    auto request = HttpRequest::Get(server.Url("/fast"));
    // The empty callback makes this a streamed body. Its bytes have to wait for a frame, which is
    // the state under test; a body kept in memory has no callback to wait for.
    request->OnData([](HttpRequest&, std::string_view) {});
    request->Send();

    const auto cpuBefore = ThreadCpuTime();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400))
        Http::WaitForActivity(0.05);
    const auto wall = std::chrono::steady_clock::now() - start;
    const auto cpu = ThreadCpuTime() - cpuBefore;
    EXPECT_LT(cpu, wall / 2) << "the wait spins on a paused transfer";
    // Bytes count as received once the pump has handed them on, so nothing is counted yet,
    // although data has arrived. The frames that follow bring the count to the full size.
    EXPECT_EQ(request->bytesReceived(), 0);
    EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); }));
    EXPECT_EQ(request->bytesReceived(), 16 * 1024 * 1024);
}

// ---- bodies written to a file ----------------------------------------------------------------------------

namespace {

// Owns a descriptor for one scope. Copying is forbidden because two copies would close the same
// number twice, and by then it could belong to another file. A failed open leaves -1, which the
// destructor skips. A request given this descriptor must finish before the scope ends.
struct OpenFile {
    explicit OpenFile(const std::filesystem::path& path, int flags = O_WRONLY | O_CREAT | O_TRUNC)
        : fd(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // On an error file_size returns the largest possible value, which would satisfy the wait for a
    // growing file at once. Zero makes a missing file count as empty.
    return ec ? 0 : size;
}

}  // namespace

// While the app waits between frames the file grows, and no callback runs; the outcome comes in a frame.
TEST_F(HttpRequestTest, ABodyWrittenToAFileGrowsWhileTheAppWaits) {
    const std::string content = Pattern(6 * 1024 * 1024 + 11);
    server.AddFile("/pkg", content);
    server.SetFault("/pkg", {.trickleBytes = 512 * 1024, .trickleInterval = std::chrono::milliseconds(2)});
    const auto path = sandbox / "pkg.download";
    OpenFile file(path);
    ASSERT_GE(file.fd, 0);
    Trace trace;
    auto request = Traced(HttpRequest::Get(server.Url("/pkg")), trace, false);
    request->WriteBodyTo(file.fd);
    request->Send();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No frame is stepped here, so any growth of the file comes from the wait alone. The time
    // limit keeps the test from hanging if nothing is written.
    while (SizeOf(path) < content.size() / 2 && std::chrono::steady_clock::now() < until)
        Http::WaitForActivity(0.01);
    EXPECT_GE(SizeOf(path), content.size() / 2);
    EXPECT_EQ(trace.responses + trace.completions, 0);
    EXPECT_TRUE(StepUntilReal([&] { return request->isDone(); }));
    Step();
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->bytesReceived(), static_cast<std::int64_t>(content.size()));
    EXPECT_TRUE(request->body().empty());
    EXPECT_EQ(trace.responses, 1);
    EXPECT_EQ(trace.completions, 1);
    EXPECT_TRUE(ReadFile(path) == content);
}

TEST_F(HttpRequestTest, AFailedWriteOfTheBodyFailsTheRequest) {
    server.AddFile("/pkg", Pattern(300 * 1024));
    WriteTestFile(persistent / "pkg", Pattern(300 * 1024));
    for (const std::string& url : {server.Url("/pkg"), "file://" + (persistent / "pkg").string()}) {
        SCOPED_TRACE(url);
        // /dev/full can be opened, but a write to it fails with "No space left on device", which
        // gives a full disk without filling one. The flags leave out the default create and
        // truncate.
        OpenFile full("/dev/full", O_WRONLY);
        ASSERT_GE(full.fd, 0);
        auto request = HttpRequest::Get(url);
        request->WriteBodyTo(full.fd);
        Run(request);
        EXPECT_EQ(request->state(), HttpRequestState::Failed);
        EXPECT_EQ(request->error(), "cannot write the body: No space left on device");
    }
}

TEST_F(HttpRequestTest, ALocalFileCanBeWrittenToAFileToo) {
    const std::string content = Pattern(5 * 1024 * 1024 + 1);
    WriteTestFile(persistent / "source", content);
    const auto path = sandbox / "copy";
    OpenFile file(path);
    auto request = HttpRequest::Get("file://" + (persistent / "source").string());
    request->WriteBodyTo(file.fd);
    Run(request);
    EXPECT_TRUE(request->succeeded());
    EXPECT_TRUE(request->body().empty());
    EXPECT_TRUE(ReadFile(path) == content);
}

// ---- how bodies move -------------------------------------------------------------------------------------

TEST_F(HttpRequestTest, TakeBodyHandsTheBodyOverAndLeavesItEmpty) {
    const std::string content = Pattern(3 * 1024 * 1024);
    server.AddFile("/b", content);
    server.AddFile("/c", content);
    // A chunked answer carries no Content-Length, so the size of the body is not known beforehand
    // and the buffer has to grow as data comes. The other path announces its size, so both ways of
    // gathering are covered.
    server.SetFault("/c", {.chunked = true});
    for (const char* path : {"/b", "/c"}) {
        SCOPED_TRACE(path);
        auto request = Run(HttpRequest::Get(server.Url(path)));
        ASSERT_TRUE(request->succeeded());
        const std::string body = request->TakeBody();
        EXPECT_TRUE(body == content);
        EXPECT_TRUE(request->body().empty());
    }
}

// A loop that never waits between frames (tests, tools) still moves every kind of body, a slice per frame.
TEST_F(HttpRequestTest, TransfersFinishWhenTheLoopNeverWaits) {
    const std::string content = Pattern(4 * 1024 * 1024 + 7);
    server.AddFile("/x", content);
    const auto path = sandbox / "x.download";
    OpenFile file(path);
    Trace trace;
    // The same content goes three ways at once: kept in memory, streamed to a callback and written
    // to a file. Running them together shows that none starves the others when frames are the sole
    // source of progress.
    std::vector<std::shared_ptr<HttpRequest>> requests = {
        HttpRequest::Get(server.Url("/x")),
        Traced(HttpRequest::Get(server.Url("/x")), trace, true),
        HttpRequest::Get(server.Url("/x")),
    };
    requests[2]->WriteBodyTo(file.fd);
    for (auto& r : requests) r->Send();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto allDone = [&] {
        return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); });
    };
    while (!allDone() && std::chrono::steady_clock::now() < until) {
        Step();
        // A plain sleep gives the server time to send without doing any network work on this side.
        // Http::WaitForActivity here would move the transfers itself and defeat the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(allDone());
    Step();
    for (auto& r : requests) EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_TRUE(requests[0]->body() == content);
    EXPECT_TRUE(trace.streamed == content);
    EXPECT_TRUE(ReadFile(path) == content);
}

// ---- digests and syncs between frames --------------------------------------------------------------------

namespace {
// Computes the digest with OpenSSL's one-shot call, over the whole content at once, as a reference
// for the digest that the request builds while data arrives. MD5 gives 16 bytes and so 32 digits.
std::string ReferenceMd5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        // The high half of the byte comes first: 0x9e gives "9" from the shift and "e" from the
        // mask.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}
}  // namespace

// The digest covers exactly the bytes of the final body, whichever way they travel and whenever they
// arrive (in the pump, or while the app waits), and nothing is claimed for a failed or unasked request.
TEST_F(HttpRequestTest, HashBodyKeepsTheDigestOfTheBodyWhereverItGoes) {
    const std::string content = Pattern(3 * 1024 * 1024 + 5);
    const std::string expected = ReferenceMd5(content);
    // Checks the helper against a well-known MD5 result first, so that a mistake in the reference
    // is not mistaken for one in the engine.
    ASSERT_EQ(ReferenceMd5("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    server.AddFile("/x", content);
    server.AddFile("/chunked", content);
    server.SetFault("/chunked", {.chunked = true});
    server.AddFile("/slow", content);
    server.SetFault("/slow", {.trickleBytes = 256 * 1024, .trickleInterval = std::chrono::milliseconds(1)});
    // The digest must cover the body at the end of the redirect and nothing from the answer that
    // pointed there.
    server.SetFault("/moved", {.redirectTo = "/x"});
    WriteTestFile(persistent / "local", content);
    enum class Goes { Memory, Streamed, File };
    struct Case {
        std::string url;
        Goes goes;
        // Chooses whether the loop also waits between frames, and so whether bytes reach the
        // digest in the pump alone or in the wait as well.
        bool waits;
    };
    const std::string local = "file://" + (persistent / "local").string();
    for (const Case& c :
         {Case{server.Url("/x"), Goes::Memory, false}, Case{server.Url("/x"), Goes::Streamed, true},
          Case{server.Url("/chunked"), Goes::File, true}, Case{server.Url("/slow"), Goes::File, true},
          Case{server.Url("/slow"), Goes::Streamed, true}, Case{server.Url("/moved"), Goes::File, false},
          Case{local, Goes::File, false}, Case{local, Goes::Memory, false}}) {
        SCOPED_TRACE(c.url + " goes " + std::to_string(static_cast<int>(c.goes)));
        const auto path = sandbox / "hashed.download";
        std::filesystem::remove(path);
        OpenFile file(path);
        Trace trace;
        auto request = Traced(HttpRequest::Get(c.url), trace, c.goes == Goes::Streamed);
        if (c.goes == Goes::File) request->WriteBodyTo(file.fd);
        request->HashBody();
        request->Send();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request->isDone() && std::chrono::steady_clock::now() < until) {
            Step();
            if (c.waits) Http::WaitForActivity(0.005);
        }
        Step();
        ASSERT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(request->bodyMd5(), expected);
        if (c.goes == Goes::File) {
            EXPECT_TRUE(ReadFile(path) == content);
        }
        if (c.goes == Goes::Streamed) {
            EXPECT_TRUE(trace.streamed == content);
        }
    }
    auto missing = HttpRequest::Get(server.Url("/missing"));
    missing->HashBody();
    Run(missing);
    EXPECT_FALSE(missing->succeeded());
    // An empty digest means that there is none to compare. A failed request must not offer the
    // digest of an error page or of a partial body, and a request that did not ask gets none
    // either.
    EXPECT_EQ(missing->bodyMd5(), "");
    auto unasked = Run(HttpRequest::Get(server.Url("/x")));
    EXPECT_TRUE(unasked->succeeded());
    EXPECT_EQ(unasked->bodyMd5(), "");
}

// Many hashed downloads at once share the digest lanes: each keeps the digest of its own body, whether it
// ends early, fails half-way, is aborted by its own data callback or is let go by its owner while it runs.
TEST_F(HttpRequestTest, ParallelHashedDownloadsEachKeepTheirOwnDigest) {
    constexpr int kCount = 24;
    std::vector<std::string> contents;
    for (int i = 0; i < kCount; ++i) {
        // The size is 37895 bytes times i, so the bodies run from empty to 871585 bytes and end at
        // different times. They are prefixes of one another, so a digest that stopped early or
        // took in a neighbour's bytes would not match its own length.
        contents.push_back(Pattern(static_cast<size_t>(i) * 37 * 1024 + static_cast<size_t>(i) * 7));
        server.AddFile("/f" + std::to_string(i), contents.back());
    }
    // Body 3 has 113685 bytes, so it is cut off after more than half has gone into its digest.
    // What was gathered must be discarded and must not leak into another request.
    server.SetFault("/f3", {.dropAfterBytes = 70000});
    server.SetFault("/f9", {.trickleBytes = 32 * 1024, .trickleInterval = std::chrono::milliseconds(2)});
    std::vector<std::shared_ptr<HttpRequest>> requests;
    std::weak_ptr<HttpRequest> letGo;
    for (int i = 0; i < kCount; ++i) {
        auto request = HttpRequest::Get(server.Url("/f" + std::to_string(i)));
        request->HashBody();
        if (i % 3 == 1) request->OnData([](HttpRequest&, std::string_view) {});
        if (i == 7)
            request->OnData([](HttpRequest& r, std::string_view) {
                // Body 7 has 265265 bytes, so the abort falls in the middle of the body, inside
                // the request's own callback, while its neighbours are still being hashed.
                if (r.bytesReceived() > 100000) r.Abort();
            });
        request->Send();
        requests.push_back(std::move(request));
    }
    letGo = requests[11];
    // Drops the last reference the test holds while the transfer is running. The empty slot stays
    // in the vector, so the indices still match the contents, and the loops below have to step
    // over it.
    requests[11].reset();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The request let go counts among them: it runs on without an outside owner, and only once it ended
    // and was told may the engine have dropped its own reference.
    const auto allDone = [&] {
        return letGo.expired() &&
               std::all_of(requests.begin(), requests.end(), [](const auto& r) { return !r || r->isDone(); });
    };
    while (!allDone() && std::chrono::steady_clock::now() < until) {
        Step();
        Http::WaitForActivity(0.002);
    }
    Step();
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        if (i == 11) continue;
        const auto& request = requests[i];
        // These two ended without a whole body, one by the dropped connection and one by its own
        // abort, so they must report neither success nor a digest.
        if (i == 3 || i == 7) {
            EXPECT_FALSE(request->succeeded());
            EXPECT_EQ(request->bodyMd5(), "");
            continue;
        }
        ASSERT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(request->bodyMd5(), ReferenceMd5(contents[i]));
    }
    EXPECT_TRUE(letGo.expired());
}

// Queued syncs happen in the wait, are told at the next pump in their order (never inside the wait), and
// a loop that never waits sees them through its pumps.
TEST_F(HttpRequestTest, SyncBetweenFramesSyncsInTheWaitAndTellsAtTheNextPump) {
    WriteTestFile(persistent / "a", "aaa");
    WriteTestFile(persistent / "b", "bbb");
    // A transfer makes the wait a real one on the multi handle.
    server.AddFile("/x", "x");
    Run(HttpRequest::Get(server.Url("/x")));
    std::vector<std::pair<std::string, bool>> told;
    const auto queue = [&](const std::string& name) {
        // The name is copied into the callback because this helper has returned by the time the
        // sync is told. The list is captured by reference and lives until the end of the test.
        Http::SyncBetweenFrames((persistent / name).string(),
                                [&told, name](bool synced) { told.emplace_back(name, synced); });
    };
    queue("a");
    // A path that does not exist is queued between two good ones, to show that a failure is told
    // in its own place and does not stop or overtake the others.
    queue("missing");
    queue("b");
    Http::WaitForActivity(0.05);
    EXPECT_TRUE(told.empty());
    Step();
    const std::vector<std::pair<std::string, bool>> expected = {{"a", true}, {"missing", false}, {"b", true}};
    EXPECT_EQ(told, expected);

    // A callback may queue the next sync; without waits the pumps hand them over and tell them once the
    // disk is done.
    told.clear();
    Http::SyncBetweenFrames((persistent / "a").string(), [&](bool synced) {
        told.emplace_back("first", synced);
        // Queues from inside a callback, while the pump is telling results. The new sync must be
        // kept for later and not lost, which is why the loop below waits for two entries.
        queue("b");
    });
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         told.size() < 2 && std::chrono::steady_clock::now() < until;)
        Step();
    const std::vector<std::pair<std::string, bool>> chained = {{"first", true}, {"b", true}};
    EXPECT_EQ(told, chained);
}
