// Routines: scaled and real-time waits, conditions, child routines, stopping, and a routine that throws.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Starts coroutines on a host component and steps frames to see when each one resumes. A routine
// runs at once, inside StartCoroutine, up to its first real wait; after that the frame loop
// resumes it. The expected counts rest on this: a routine that ticks every frame shows one tick
// more than the frames stepped. The routines report through pointers to the test's locals.
class Host : public Component {};

// Waits once on the chosen clock, then records the frame it resumed in, so an empty vector means
// it is still waiting.
Routine Waits(double seconds, bool realtime, std::vector<long long>* resumedAt) {
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    resumedAt->push_back(Time::frameCount());
}

Routine Child(std::vector<std::string>* trace) {
    trace->push_back("child start");
    co_await NextFrame();
    trace->push_back("child end");
}
Routine Parent(std::vector<std::string>* trace) {
    trace->push_back("parent start");
    co_await Child(trace);
    trace->push_back("parent after child");
}

// Never ends by itself; it goes on until it is stopped. The first tick falls inside
// StartCoroutine, before any frame.
Routine Counts(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

// The wait comes first so that the exception is raised while a frame resumes the routine, not
// inside StartCoroutine.
Routine Throws(bool* after) {
    co_await NextFrame();
    throw std::runtime_error("routine failed");
    *after = true;
}
}  // namespace

class RoutineTest : public TestSupport::PlayerTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        PlayerTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
};

TEST_F(RoutineTest, ScaledSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    Time::SetTimeScale(0.5);
    std::vector<long long> scaled, real;
    const long long start = Time::frameCount();
    host->StartCoroutine(Waits(1.0, false, &scaled));
    host->StartCoroutine(Waits(1.0, true, &real));
    // 130 frames of 1/60 s are about 2.17 real seconds and 1.08 scaled ones, just enough for both
    // waits to end.
    StepFrames(130, 1.0 / 60.0);
    ASSERT_EQ(real.size(), 1u);
    ASSERT_EQ(scaled.size(), 1u);
    // One real second is about 60 frames; one scaled second at half speed about 120.
    EXPECT_NEAR(static_cast<double>(real[0] - start), 60, 2);
    EXPECT_NEAR(static_cast<double>(scaled[0] - start), 120, 2);

    // Paused time never ends a scaled wait; real time still passes.
    Time::SetTimeScale(0);
    std::vector<long long> paused, realPaused;
    host->StartCoroutine(Waits(0.1, false, &paused));
    host->StartCoroutine(Waits(0.1, true, &realPaused));
    StepFrames(30);
    EXPECT_TRUE(paused.empty());
    EXPECT_EQ(realPaused.size(), 1u);
    Time::SetTimeScale(1);
    StepFrames(10);
    EXPECT_EQ(paused.size(), 1u);
}

TEST_F(RoutineTest, WaitWhileResumesOnTheFirstFrameTheConditionIsFalse) {
    bool busy = true;
    int resumed = 0;
    // The flag and counter are passed as reference parameters, which the coroutine frame keeps, so
    // the routine does not depend on the lambda object's lifetime.
    auto routine = [](bool& busyRef, int& count) -> Routine {
        co_await WaitWhile([&busyRef] { return busyRef; });
        ++count;
    };
    host->StartCoroutine(routine(busy, resumed));
    StepFrames(3);
    EXPECT_EQ(resumed, 0);
    busy = false;
    Step();
    EXPECT_EQ(resumed, 1);

    // Already false: no wait at all.
    host->StartCoroutine(routine(busy, resumed));
    // No Step in between: the routine ran to its end within StartCoroutine.
    EXPECT_EQ(resumed, 2);
}

TEST_F(RoutineTest, AChildRoutineRunsToItsEndBeforeItsParentGoesOn) {
    std::vector<std::string> trace;
    host->StartCoroutine(Parent(&trace));
    // The child's first part also runs within StartCoroutine, up to its NextFrame.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    Step();
    EXPECT_EQ(trace.back(), "child end");
    // The parent does not go on in the step that ends the child, so it is given further frames.
    StepFrames(2);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
}

TEST_F(RoutineTest, StopCoroutineEndsOnlyThatRoutine) {
    int stopped = 0, running = 0;
    auto handle = host->StartCoroutine(Counts(&stopped));
    host->StartCoroutine(Counts(&running));
    StepFrames(2);
    // One tick at the start and one for each of two frames: 3.
    EXPECT_EQ(stopped, 3);
    host->StopCoroutine(handle);
    EXPECT_TRUE(handle->done);
    StepFrames(2);
    EXPECT_EQ(stopped, 3);
    // The other routine has the start tick plus four frames: 5.
    EXPECT_EQ(running, 5);
    host->StopCoroutine(handle);  // twice is harmless
    host->StopCoroutine(nullptr);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndTheFrameGoesOn) {
    bool after = false;
    int ticks = 0;
    auto failing = host->StartCoroutine(Throws(&after));
    host->StartCoroutine(Counts(&ticks));
    StepFrames(3);
    EXPECT_TRUE(failing->done);
    EXPECT_FALSE(after);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Exception in routine of"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "routine failed"));
    // One tick at the start plus three frames gives 4, so the exception cost this routine no
    // frame.
    EXPECT_EQ(ticks, 4) << "the other routine was resumed every frame";
}
