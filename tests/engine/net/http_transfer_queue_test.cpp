// The transfer queue against real libcurl and the loopback content server: the bound, the order, starts in
// the wait between frames, and requests or queues that go away while others wait.
#include "engine/net/http_transfer_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/statics.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace Engine;
using TestSupport::ContentServer;

class HttpTransferQueueTest : public TestSupport::PlayerTest {
protected:
    // A request for path whose completion appends its name to completed.
    std::shared_ptr<HttpRequest> Request(const std::string& path) {
        auto request = HttpRequest::Get(server.Url(path));
        request->OnCompleted([this, path](HttpRequest&) { completed.push_back(path); });
        return request;
    }

    // The paths the server saw, in arrival order.
    std::vector<std::string> Arrivals() const {
        std::vector<std::string> paths;
        for (const auto& r : server.AllRequests()) paths.push_back(r.path);
        return paths;
    }

    ContentServer server;
    std::vector<std::string> completed;
};

TEST_F(HttpTransferQueueTest, AtMostCapacityRunAndTheRestStartByPriorityThenInOrder) {
    for (const char* path : {"/slow", "/a", "/b", "/c", "/d"}) server.AddFile(path, path);
    server.SetFault("/slow", {.stall = std::chrono::milliseconds(200)});
    const auto queue = HttpTransferQueue::Create(1);
    std::vector<std::shared_ptr<HttpRequest>> requests = {Request("/slow"), Request("/a"), Request("/b"),
                                                          Request("/c"), Request("/d")};
    const int priorities[] = {0, 0, 5, 0, 5};
    for (size_t i = 0; i < requests.size(); ++i) requests[i]->SendIn(queue, priorities[i]);

    EXPECT_EQ(queue->RunningCount(), 1);
    EXPECT_EQ(queue->WaitingCount(), 4);
    EXPECT_FALSE(requests[0]->isQueued());
    for (size_t i = 1; i < requests.size(); ++i) EXPECT_TRUE(requests[i]->isQueued()) << i;

    ASSERT_TRUE(StepUntilReal([&] { return completed.size() == requests.size(); }));
    const std::vector<std::string> order = {"/slow", "/b", "/d", "/a", "/c"};
    EXPECT_EQ(Arrivals(), order);
    EXPECT_EQ(completed, order);
    for (const auto& r : requests) EXPECT_TRUE(r->succeeded()) << r->url();
    EXPECT_EQ(queue->RunningCount(), 0);
    EXPECT_EQ(queue->WaitingCount(), 0);
}

// The point of the queue: the next transfer starts as soon as one ends, inside the wait, with no frame in
// between; what ended is still told at the next pump only.
// A waiting request given a new priority moves to its place (behind the waiting ones of that priority); a
// running one keeps its slot, and a second change or one after the start does nothing harmful.
TEST_F(HttpTransferQueueTest, ANewPriorityMovesAWaitingRequestToItsPlace) {
    for (const char* path : {"/slow", "/a", "/b", "/c", "/d"}) server.AddFile(path, path);
    server.SetFault("/slow", {.stall = std::chrono::milliseconds(200)});
    const auto queue = HttpTransferQueue::Create(1);
    std::vector<std::shared_ptr<HttpRequest>> requests = {Request("/slow"), Request("/a"), Request("/b"),
                                                          Request("/c"), Request("/d")};
    for (const auto& r : requests) r->SendIn(queue, 0);
    requests[0]->SetQueuePriority(9);  // running: stays where it is
    requests[4]->SetQueuePriority(3);
    requests[3]->SetQueuePriority(3);  // behind "/d", which got there first
    requests[2]->SetQueuePriority(-1);
    requests[2]->SetQueuePriority(-1);
    EXPECT_EQ(queue->WaitingCount(), 4);
    ASSERT_TRUE(StepUntilReal([&] { return completed.size() == requests.size(); }));
    const std::vector<std::string> order = {"/slow", "/d", "/c", "/a", "/b"};
    EXPECT_EQ(Arrivals(), order);
    requests[1]->SetQueuePriority(5);  // ended: nothing to move
    EXPECT_EQ(queue->WaitingCount(), 0);
    EXPECT_EQ(queue->RunningCount(), 0);
}

TEST_F(HttpTransferQueueTest, AWaitingTransferStartsInTheWaitAndIsToldAtThePump) {
    const auto queue = HttpTransferQueue::Create(1);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/f" + std::to_string(i);
        server.AddFile(path, std::string(1000 + i, 'x'));
        requests.push_back(Request(path));
        requests.back()->SendIn(queue);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto allDone = [&] {
        for (const auto& r : requests)
            if (!r->isDone()) return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) Http::WaitForActivity(0.01);

    ASSERT_TRUE(allDone());
    EXPECT_EQ(server.AllRequests().size(), 5u);
    EXPECT_TRUE(completed.empty()) << "a callback ran inside the wait";
    Http::Pump();
    EXPECT_EQ(completed.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(requests[i]->succeeded());
        EXPECT_EQ(requests[i]->body().size(), 1000u + i);
    }
}

TEST_F(HttpTransferQueueTest, AbortingOrDroppingTakesRequestsOutWithoutTheirCallbacks) {
    for (const char* path : {"/slow", "/a", "/b", "/c"}) server.AddFile(path, path);
    server.SetFault("/slow", {.stall = std::chrono::milliseconds(150)});
    struct Case {
        const char* name;
        int abortIndex;  // -1: drop the queue instead
        std::vector<std::string> expectCompleted;
    };
    const std::vector<Case> cases = {
        {"a waiting one aborted", 2, {"/slow", "/a", "/c"}},
        {"the running one aborted", 0, {"/a", "/b", "/c"}},
        {"the queue dropped", -1, {"/slow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completed.clear();
        auto queue = HttpTransferQueue::Create(1);
        std::vector<std::shared_ptr<HttpRequest>> requests = {Request("/slow"), Request("/a"), Request("/b"),
                                                              Request("/c")};
        for (auto& r : requests) r->SendIn(queue);
        if (c.abortIndex >= 0) {
            requests[c.abortIndex]->Abort();
            EXPECT_EQ(requests[c.abortIndex]->state(), HttpRequestState::Aborted);
            EXPECT_EQ(queue->RunningCount(), 1);
            EXPECT_EQ(queue->WaitingCount(), 2);
        } else {
            queue.reset();
            for (size_t i = 1; i < requests.size(); ++i)
                EXPECT_EQ(requests[i]->state(), HttpRequestState::Aborted) << i;
        }
        ASSERT_TRUE(StepUntilReal([&] { return completed.size() == c.expectCompleted.size(); }));
        StepFrames(3);
        EXPECT_EQ(completed, c.expectCompleted);
    }
}

TEST_F(HttpTransferQueueTest, RaisingTheCapacityStartsWaitingOnesAtOnce) {
    for (const char* path : {"/a", "/b", "/c"}) server.AddFile(path, path);
    const auto queue = HttpTransferQueue::Create(0);
    std::vector<std::shared_ptr<HttpRequest>> requests = {Request("/a"), Request("/b"), Request("/c")};
    for (auto& r : requests) r->SendIn(queue);
    StepFrames(5);
    EXPECT_EQ(queue->WaitingCount(), 3);
    EXPECT_TRUE(server.AllRequests().empty());
    queue->SetCapacity(2);
    EXPECT_EQ(queue->RunningCount(), 2);
    EXPECT_EQ(queue->WaitingCount(), 1);
    ASSERT_TRUE(StepUntilReal([&] { return completed.size() == 3; }));
}

// Callbacks may drop the last reference to the queue, or send into it again; a reset takes waiting ones out.
TEST_F(HttpTransferQueueTest, CallbacksThatDropOrRefillTheQueueAndResetsAreSafe) {
    for (const char* path : {"/a", "/b", "/c"}) server.AddFile(path, path);
    auto queue = HttpTransferQueue::Create(1);
    auto first = HttpRequest::Get(server.Url("/a"));
    std::shared_ptr<HttpRequest> again;
    first->OnCompleted([&](HttpRequest&) {
        // "/b" took the slot the moment "/a" ended; "/c" waits behind it and goes with the queue.
        again = Request("/c");
        again->SendIn(queue);
        queue.reset();
    });
    auto second = Request("/b");
    first->SendIn(queue);
    second->SendIn(queue);
    ASSERT_TRUE(StepUntilReal([&] { return second->isDone(); }));
    StepFrames(2);
    EXPECT_TRUE(second->succeeded());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state(), HttpRequestState::Aborted);

    const auto kept = HttpTransferQueue::Create(0);
    auto waiting = Request("/a");
    waiting->SendIn(kept);
    Statics::ResetAll();
    EXPECT_EQ(waiting->state(), HttpRequestState::Aborted);
    EXPECT_EQ(kept->WaitingCount(), 0);
    EXPECT_EQ(completed, std::vector<std::string>{"/b"});
}
