// The web request manager against the loopback content server and real libcurl.
#include "framework/net/web_request_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "framework/core/game_framework_exception.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using TestSupport::ContentServer;
using namespace std::chrono_literals;

namespace {

// Every callback of one request, in order.
struct Outcome {
    // Codes seen in these tests: 0 when a request starts, 1 on success, 2 on failure. The list
    // grows with each callback, so comparing it whole also catches a repeated or misplaced one.
    std::vector<int> codes;
    int serialId = 0;
    std::string body, error, uri;
    std::any userData;
    // A request reports its start and then one result, so two codes mean it is over. Tests go on
    // stepping afterwards and compare the full list, because a surplus third code would still
    // count as finished here.
    bool Finished() const { return codes.size() >= 2; }
};

// The callback keeps a reference to out, so the Outcome must stay at the same address for as long
// as its request can still call back.
WebRequestManager::WebRequestCallBack Record(Outcome& out) {
    return [&out](int code, const GameFrameworkEventArgs& e) {
        out.codes.push_back(code);
        // Casting to a reference throws std::bad_cast if the arguments are not web request
        // arguments, while the two pointer casts below just give null for the other kinds. So body
        // is filled on success alone and error on failure alone.
        const auto& base = dynamic_cast<const WebRequestBaseEventArgs&>(e);
        out.serialId = base.SerialId;
        out.uri = base.WebRequestUri;
        out.userData = base.UserData;
        if (auto* s = dynamic_cast<const WebRequestSuccessEventArgs*>(&e))
            out.body = s->GetWebResponseBytes();
        if (auto* f = dynamic_cast<const WebRequestFailureEventArgs*>(&e)) out.error = f->ErrorMessage;
    };
}

class WebRequestManagerTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = WebRequestManager::Instance();
    }
    // Network answers take wall-clock time, so this steps frames until the result is in or the
    // limit in seconds runs out, and returns whether the request finished.
    bool Finish(const Outcome& out, double seconds = 10) {
        return StepUntilReal([&] { return out.Finished(); }, seconds);
    }

    ContentServer server;
    WebRequestManager* manager = nullptr;
};

TEST_F(WebRequestManagerTest, InstanceLivesOnAPersistentObjectOfItsName) {
    auto* object = Engine::GameObject::Find("WebRequestManager");
    // This has to be an ASSERT, since the lines below dereference the object.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<WebRequestManager>(), manager);
    EXPECT_TRUE(object->keptAcrossLoads());
    EXPECT_EQ(WebRequestManager::Instance(), manager);
    // Other tests lean on these two defaults: the timeout test steps to either side of 30 seconds,
    // and the pool test fills exactly 20 agents.
    EXPECT_EQ(manager->Timeout(), 30.f);
    EXPECT_EQ(manager->WorkingTaskCapacity(), 20);
}

TEST_F(WebRequestManagerTest, SuccessGivesCodeZeroThenOneWithTheBodyAndSerialIdsCountFromOne) {
    // The length is passed because of the zero byte in the middle: 13 characters, the zero and 4
    // more make 18. Built from the literal alone, the string would end after 13, and a body cut at
    // the zero would go unnoticed.
    server.AddFile("/v/AppVersionInfo.txt", std::string("version=1.2.3\0tail", 18));
    Outcome first, second;
    // The full form with no post data, priority 0 and user data. The second request below uses the
    // shortest form, which has to take the next id from the same counter.
    EXPECT_EQ(manager->AddWebRequest(server.Url("/v/AppVersionInfo.txt"), std::nullopt, 0,
                                     std::string("mine"), Record(first)),
              1);
    EXPECT_EQ(manager->AddWebRequest(server.Url("/v/AppVersionInfo.txt"), Record(second)), 2);
    EXPECT_TRUE(first.codes.empty());  // nothing is called back inside AddWebRequest
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(second));
    // Five more frames give a duplicate callback the chance to show up before the code lists are
    // compared.
    StepFrames(5);
    EXPECT_EQ(first.codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(second.codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(first.body, std::string("version=1.2.3\0tail", 18));
    EXPECT_EQ(first.serialId, 1);
    EXPECT_EQ(first.uri, server.Url("/v/AppVersionInfo.txt"));
    EXPECT_EQ(std::any_cast<std::string>(first.userData), "mine");
    EXPECT_EQ(second.serialId, 2);
    EXPECT_EQ(manager->WorkingAgentCount(), 0);
}

// Covers an HTTP error status, a connection broken in mid-body, a refusing server, a port without
// a listener and a scheme that is not HTTP. Each must end in the same pair of codes, reported
// through the callback and not thrown.
TEST_F(WebRequestManagerTest, FailuresGiveCodeZeroThenExactlyOneCodeTwo) {
    ContentServer::Fault dropped;
    // The connection breaks after 10 of the 1000 bytes, so part of a body has arrived by the time
    // the request fails.
    dropped.dropAfterBytes = 10;
    ContentServer::Fault refused;
    refused.refuse = true;
    server.AddFile("/drop.txt", std::string(1000, 'x'));
    server.SetFault("/drop.txt", dropped);
    server.AddFile("/refuse.txt", "x");
    server.SetFault("/refuse.txt", refused);
    struct Case {
        // An empty error in a case means that any non-empty message will do. Just the 404 text is
        // compared word for word.
        std::string url, error;
    };
    const Case cases[] = {
        {server.Url("/missing.txt"), "The requested URL returned error: 404"},
        {server.Url("/drop.txt"), ""},
        {server.Url("/refuse.txt"), ""},
        {"http://127.0.0.1:1/nothing-listens", ""},
        {"gopher://127.0.0.1/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcome out;
        manager->AddWebRequest(c.url, Record(out));
        // Even a URL that can never work is not reported from inside AddWebRequest; the caller has
        // its id before the first callback comes.
        EXPECT_TRUE(out.codes.empty());
        ASSERT_TRUE(Finish(out));
        StepFrames(3);
        EXPECT_EQ(out.codes, (std::vector<int>{0, 2}));
        EXPECT_FALSE(out.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(out.error, c.error);
        }
        EXPECT_TRUE(out.body.empty());
    }
}

TEST_F(WebRequestManagerTest, EmptyUriThrowsAndQueuesNothing) {
    // The exception is caught by hand so that its text can be compared. FAIL() ends the test if
    // nothing is thrown.
    try {
        manager->AddWebRequest("", [](int, const GameFrameworkEventArgs&) {});
        FAIL() << "no exception";
    } catch (const GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), "无效的web地址");
    }
    EXPECT_EQ(manager->WaitingTaskCount(), 0);
    // Zero agents also shows that the address is checked before an agent is made for the request.
    EXPECT_EQ(manager->TotalAgentCount(), 0);
}

TEST_F(WebRequestManagerTest, TimesOutOnRealTimeWhileGameTimeStandsStillAndALateAnswerIsIgnored) {
    ContentServer::Fault stall;
    // The stall is wall-clock time on the server, while the steps below hand the engine large time
    // deltas at once. The 30 second timeout is therefore reached long before the server answers.
    stall.stall = 1500ms;
    server.AddFile("/slow.txt", "late");
    server.SetFault("/slow.txt", stall);
    Engine::Time::SetTimeScale(0);
    Outcome out;
    manager->AddWebRequest(server.Url("/slow.txt"), Record(out));
    Step(0.01);  // sent
    ASSERT_EQ(out.codes, (std::vector<int>{0}));
    // Two frames of 14.9 s make 29.8 s, just short of the 30 s limit. The 0.2 s step after them
    // brings the total to the limit and the request fails.
    StepFrames(2, 14.9);  // 29.8 s of real time
    EXPECT_EQ(out.codes, (std::vector<int>{0}));
    Step(0.2);
    EXPECT_EQ(out.codes, (std::vector<int>{0, 2}));
    EXPECT_EQ(out.error, "Timeout");
    // The server answers later; nothing more arrives.
    const auto until = std::chrono::steady_clock::now() + 2s;
    // Two seconds of waiting outlast the 1.5 s stall, so the late answer has its chance to come
    // in. The 5 is just an upper bound for the loop.
    StepUntilReal([&] { return std::chrono::steady_clock::now() >= until; }, 5);
    EXPECT_EQ(out.codes, (std::vector<int>{0, 2}));
    // One request at the server means that the timeout did not cause a second try.
    EXPECT_EQ(server.RequestCount("/slow.txt"), 1);
    // Game time stood still, so the idle agent is still there.
    EXPECT_EQ(manager->TotalAgentCount(), 1);
}

TEST_F(WebRequestManagerTest, HeadersAndPostBodiesReachTheServer) {
    server.AddFile("/h", "ok");
    Outcome plain;
    // Added before any header is set, so it must go out with the default content type and without
    // X-Token.
    manager->AddWebRequest(server.Url("/h"), Record(plain));
    manager->SetRequestHeader("Content-Type", "text/plain");
    manager->SetRequestHeader("X-Token", "abc");
    Outcome posted;
    manager->AddWebRequest(server.Url("/h"), std::string("{\"a\":1}"), Record(posted));
    // Cleared before a single frame has run, so neither request has been sent yet. The posted one
    // still has to arrive with both headers, which it can do only if it took its own copy.
    manager->ClearRequestHeader();
    ASSERT_TRUE(Finish(plain));
    ASSERT_TRUE(Finish(posted));
    const auto requests = server.Requests("/h");
    ASSERT_EQ(requests.size(), 2u);
    // A task copies the headers as they were when it was created.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(requests[0].Header("X-Token"), std::nullopt);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "{\"a\":1}");
    EXPECT_EQ(requests[1].Header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[1].Header("X-Token"), "abc");
    EXPECT_EQ(posted.codes, (std::vector<int>{0, 1}));
}

// With one agent held by a stalled request, three more pile up with priorities 0, 5 and 0. They
// must start as 5, then the first 0, then the second: higher priority first, and equal ones in the
// order they were added.
TEST_F(WebRequestManagerTest, QueuedRequestsStartInPriorityOrderOnceAnAgentIsFree) {
    ContentServer::Fault stall;
    stall.stall = 300ms;
    server.AddFile("/block", "b");
    server.SetFault("/block", stall);
    server.AddFile("/q", "q");
    manager->SetWorkingTaskCapacity(1);
    Outcome blocker;
    manager->AddWebRequest(server.Url("/block"), Record(blocker));
    // One frame lets the blocker take the only agent. Without it, the blocker would still be in
    // the queue and would compete with the three requests below.
    Step();
    ASSERT_EQ(manager->WorkingAgentCount(), 1);
    std::vector<int> started;
    auto record = [&](int code, const GameFrameworkEventArgs& e) {
        if (code == 0) started.push_back(dynamic_cast<const WebRequestBaseEventArgs&>(e).SerialId);
    };
    const int firstZero = manager->AddWebRequest(server.Url("/q"), 0, record);
    const int five = manager->AddWebRequest(server.Url("/q"), 5, record);
    const int secondZero = manager->AddWebRequest(server.Url("/q"), 0, record);
    // The message comes from adding a request while the pool is at its capacity with no agent
    // free; the number in brackets is that capacity.
    EXPECT_TRUE(log->Contains("当前任务池最大任务代理数量为[1],已达到最大上线"));
    EXPECT_EQ(manager->WaitingTaskCount(), 3);
    // The single agent serves them one after another, so this needs real time for the blocker and
    // the first two to finish.
    ASSERT_TRUE(StepUntilReal([&] { return started.size() == 3; }));
    EXPECT_EQ(started, (std::vector<int>{five, firstZero, secondZero}));
    EXPECT_EQ(manager->TotalAgentCount(), 1);
}

TEST_F(WebRequestManagerTest, TheTwentyFirstRequestWaitsAndThePoolStaysAtTwentyAgents) {
    ContentServer::Fault stall;
    // The stall has to outlast the whole loop below. If a request finished early, its agent would
    // be free and the twenty-first would not have to wait.
    stall.stall = 2s;
    server.AddFile("/busy", "b");
    server.SetFault("/busy", stall);
    // Sized once and never grown, because each Record callback holds a reference to its element
    // and a reallocation would leave it dangling.
    std::vector<Outcome> outs(21);
    // The step in each round also delivers code 0, which fills in the serialId that the removal
    // further down relies on.
    for (int i = 0; i < 20; ++i) {
        manager->AddWebRequest(server.Url("/busy"), Record(outs[i]));
        Step();  // each starts before the next is added, so every add finds no free agent
    }
    EXPECT_EQ(manager->WorkingAgentCount(), 20);
    // The twentieth add finds 19 agents at work, one below the capacity, so a new agent is made
    // and the limit is not reported.
    EXPECT_FALSE(log->Contains("已达到最大上线"));
    manager->AddWebRequest(server.Url("/busy"), Record(outs[20]));
    EXPECT_TRUE(log->Contains("当前任务池最大任务代理数量为[20],已达到最大上线"));
    StepFrames(3);
    EXPECT_EQ(manager->TotalAgentCount(), 20);
    EXPECT_EQ(manager->WaitingTaskCount(), 1);
    EXPECT_TRUE(outs[20].codes.empty());
    // Dropping the running requests frees their agents for the waiting one.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(manager->RemoveWebRequest(outs[i].serialId));
    StepFrames(2);
    EXPECT_EQ(outs[20].codes, (std::vector<int>{0}));
    EXPECT_EQ(manager->TotalAgentCount(), 20);
    // The one request left is the twenty-first, which is running by now. Removing everything
    // counts it, and a second removal by id then finds nothing and returns false.
    EXPECT_EQ(manager->RemoveAllWebRequests(), 1);
    EXPECT_FALSE(manager->RemoveWebRequest(outs[20].serialId));
}

TEST_F(WebRequestManagerTest, AnAgentIdleFor300SecondsOfGameTimeIsDroppedAndMadeAgainOnDemand) {
    server.AddFile("/a", "a");
    Outcome first;
    manager->AddWebRequest(server.Url("/a"), Record(first));
    ASSERT_TRUE(Finish(first));
    Step();  // the agent goes back to the free list
    ASSERT_EQ(manager->FreeAgentCount(), 1);
    // Twice 149 s is 298 s idle, so the agent stays. The next step of 2 s completes the 300 and
    // drops it.
    StepFrames(2, 149.0);
    EXPECT_EQ(manager->TotalAgentCount(), 1);
    Step(2.0);
    EXPECT_EQ(manager->TotalAgentCount(), 0);
    Step();  // its helper object is destroyed at the end of the frame
    EXPECT_EQ(Engine::GameObject::Find("WebRequestManager")->transform()->childCount(), 0);
    Outcome second;
    manager->AddWebRequest(server.Url("/a"), Record(second));
    // The agent is made inside AddWebRequest, before any frame has run.
    EXPECT_EQ(manager->TotalAgentCount(), 1);
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(second.codes, (std::vector<int>{0, 1}));
}

// The first request adds a slow one when it starts, and removes it and adds another when it
// succeeds. All of this happens inside callbacks, so the manager must cope with its task lists
// changing while it is reporting.
TEST_F(WebRequestManagerTest, CallbacksMayAddAndRemoveRequests) {
    server.AddFile("/a", "a");
    ContentServer::Fault stall;
    // Long enough for the slow request to be still running when the first one succeeds and removes
    // it.
    stall.stall = 500ms;
    server.AddFile("/slow", "s");
    server.SetFault("/slow", stall);
    std::vector<std::string> journal;
    // who is copied into the returned callback because that callback outlives this call; the
    // journal is shared by reference.
    auto note = [&journal](std::string who) {
        return [&journal, who](int code, const GameFrameworkEventArgs&) {
            journal.push_back(who + " " + std::to_string(code));
        };
    };
    Outcome chained;
    int slowId = 0;
    manager->AddWebRequest(server.Url("/a"), [&](int code, const GameFrameworkEventArgs& e) {
        note("first")(code, e);
        if (code == 0) slowId = manager->AddWebRequest(server.Url("/slow"), note("slow"));
        if (code == 1) {
            EXPECT_TRUE(manager->RemoveWebRequest(slowId));
            manager->AddWebRequest(server.Url("/a"), Record(chained));
        }
    });
    // A request that removes itself on start reports nothing more.
    manager->AddWebRequest(server.Url("/a"), [&](int code, const GameFrameworkEventArgs& e) {
        note("self")(code, e);
        // A second callback would fail here too, since its id would no longer be found.
        EXPECT_TRUE(manager->RemoveWebRequest(dynamic_cast<const WebRequestBaseEventArgs&>(e).SerialId));
    });
    ASSERT_TRUE(Finish(chained));
    // 800 ms is more than the 500 ms stall, so a slow request that had not really been dropped
    // would report its code 1 within this wait.
    const auto until = std::chrono::steady_clock::now() + 800ms;
    StepUntilReal([&] { return std::chrono::steady_clock::now() >= until; }, 5);
    EXPECT_EQ(chained.codes, (std::vector<int>{0, 1}));
    const std::vector<std::string> expected = {"first 0", "first 1", "self 0", "slow 0"};
    // The order between separate requests is not fixed, so the journal is sorted and just its
    // contents are compared. "slow 1" and a second "self" entry must be absent.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, expected);
}

// Each overload, and what it stands for in the one full operation: GET or POST, body, priority, user data.
TEST_F(WebRequestManagerTest, EveryOverloadEndsInTheFullOperation) {
    server.AddFile("/o", "ok");
    const std::string url = server.Url("/o");
    using Add = std::function<int(WebRequestManager&, WebRequestManager::WebRequestCallBack)>;
    struct Case {
        const char* name;
        Add add;
        // No value means a GET; a value is the body of a POST.
        std::optional<std::string> post;
        int priority;
        std::optional<std::string> userData;
    };
    // The literal row matters for overload choice: a const char* converts to std::string as well
    // as to std::any, and it must end up as the post body and not as user data.
    const Case cases[] = {
        {"uri", [&](auto& m, auto cb) { return m.AddWebRequest(url, cb); }, std::nullopt, 0, std::nullopt},
        {"post", [&](auto& m, auto cb) { return m.AddWebRequest(url, std::string("p1"), cb); }, "p1", 0,
         std::nullopt},
        {"post literal", [&](auto& m, auto cb) { return m.AddWebRequest(url, "p2", cb); }, "p2", 0,
         std::nullopt},
        {"priority", [&](auto& m, auto cb) { return m.AddWebRequest(url, 3, cb); }, std::nullopt, 3,
         std::nullopt},
        {"user data", [&](auto& m, auto cb) { return m.AddWebRequest(url, std::any(std::string("u1")), cb); },
         std::nullopt, 0, "u1"},
        {"post, priority", [&](auto& m, auto cb) { return m.AddWebRequest(url, std::string("p3"), 4, cb); },
         "p3", 4, std::nullopt},
        {"post, user data",
         [&](auto& m, auto cb) {
             return m.AddWebRequest(url, std::string("p4"), std::any(std::string("u2")), cb);
         },
         "p4", 0, "u2"},
        {"priority, user data",
         [&](auto& m, auto cb) { return m.AddWebRequest(url, 5, std::any(std::string("u3")), cb); },
         std::nullopt, 5, "u3"},
        {"everything",
         [&](auto& m, auto cb) {
             return m.AddWebRequest(url, std::optional<std::string>("p5"), 6, std::any(std::string("u4")),
                                    cb);
         },
         "p5", 6, "u4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same path, so each one counts from the number of requests already
        // received.
        const size_t requestsBefore = server.Requests("/o").size();
        Outcome out;
        const int id = c.add(*manager, Record(out));
        // Read before any frame runs, while the new task is still waiting. Priority and post data
        // are checked on the task itself, because the server sees no priority.
        const auto infos = manager->GetAllWebRequestInfos();
        const auto task =
            std::find_if(infos.begin(), infos.end(), [&](const auto& t) { return t->SerialId() == id; });
        ASSERT_NE(task, infos.end());
        EXPECT_EQ((*task)->Priority(), c.priority);
        EXPECT_EQ((*task)->GetPostData(), c.post);
        ASSERT_TRUE(Finish(out));
        EXPECT_EQ(out.codes, (std::vector<int>{0, 1}));
        if (c.userData) {
            ASSERT_TRUE(out.userData.has_value());
            EXPECT_EQ(std::any_cast<std::string>(out.userData), *c.userData);
        } else {
            EXPECT_FALSE(out.userData.has_value());
        }
        const auto requests = server.Requests("/o");
        ASSERT_EQ(requests.size(), requestsBefore + 1);
        EXPECT_EQ(requests.back().method, c.post ? "POST" : "GET");
        EXPECT_EQ(requests.back().body, c.post.value_or(""));
    }
}

// A body of several MiB comes whole, whether the server declares its length up front or sends it in chunks.
TEST_F(WebRequestManagerTest, LargeBodiesArriveWholeWithOrWithoutADeclaredLength) {
    // The extra 3 bytes keep the size off any round buffer boundary, so the last piece is a short
    // one.
    std::string content(6 * 1024 * 1024 + 3, '\0');
    // The first term repeats every 256 bytes; the second changes every 2048, so blocks differ from
    // their neighbours. Byte 0 is 0, while byte 2048 is 0 xor 1 = 1. A lost or swapped block
    // therefore changes the content.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7) ^ (i >> 11));
    server.AddFile("/declared", content);
    server.AddFile("/chunked", content);
    server.SetFault("/chunked", {.chunked = true});
    for (const char* path : {"/declared", "/chunked"}) {
        SCOPED_TRACE(path);
        Outcome out;
        manager->AddWebRequest(server.Url(path), Record(out));
        ASSERT_TRUE(Finish(out, 20));
        EXPECT_EQ(out.codes, (std::vector<int>{0, 1}));
        EXPECT_EQ(out.body.size(), content.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(out.body == content);
    }
    EXPECT_FALSE(server.Requests("/chunked").empty());
}

}  // namespace
