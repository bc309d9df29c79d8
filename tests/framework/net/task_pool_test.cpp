// The task pool's queue order, start statuses, per-frame order and idle reaping, with scripted agents.
#include "framework/net/task_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/net/task_base.h"

using namespace GameFramework;

namespace {

// Drives a task pool by hand, frame by frame, and checks its counts, its task list and a log of
// starts. Tests queue numbered tasks and call Update with chosen times; the pool hands a waiting
// task to a free agent, whose scripted answer decides what becomes of both. Agents from the
// fixture share one journal, so the order of starts can be compared across them. Nothing runs
// between Update calls, which makes each expected count exact.
struct ScriptTask : TaskBase {
    ScriptTask(int id, int priority) : TaskBase(id, priority) {}
};

// An agent whose start answers what the test says and records what it was asked.
struct ScriptAgent : ITaskAgent<ScriptTask> {
    std::shared_ptr<ScriptTask> task;
    // Unless a test replaces it, a started task keeps its agent working until the test marks the
    // task done or removes it.
    std::function<StartTaskStatus(ScriptTask&)> onStart = [](ScriptTask&) {
        return StartTaskStatus::CanResume;
    };
    // Not owned, and null for agents built outside the fixture, so Start checks it before writing.
    std::vector<std::string>* journal = nullptr;
    int updates = 0, resets = 0, shutdowns = 0;

    const std::shared_ptr<ScriptTask>& Task() const override { return task; }
    void Initialize() override {}
    void Update(float, float) override { ++updates; }
    void Shutdown() override { ++shutdowns; }
    // The entry is written before the script runs, so refused starts are logged too. Taking the
    // pointer by value keeps the task alive for the whole call, even if the script removes it from
    // the pool.
    StartTaskStatus Start(std::shared_ptr<ScriptTask> t) override {
        task = t;
        if (journal) journal->push_back("start " + std::to_string(t->SerialId()));
        return onStart(*t);
    }
    void Reset() override {
        task.reset();
        FreeWaitTimes = 0;
        ++resets;
    }
};

class TaskPoolTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptAgent> AddAgent() {
        auto agent = std::make_shared<ScriptAgent>();
        agent->journal = &journal;
        pool.AddAgent(agent);
        return agent;
    }
    // Serials count from 1 in each test, because the fixture is built anew; tests rely on this
    // when they name tasks by number.
    std::shared_ptr<ScriptTask> AddTask(int priority) {
        auto task = std::make_shared<ScriptTask>(++serial, priority);
        pool.AddTask(task);
        return task;
    }

    // Members are destroyed in reverse order, so the journal goes before the pool and its agents.
    // Only Start may write to the journal; logging from Shutdown or Reset could touch a dead
    // vector.
    TaskPool<ScriptTask> pool;
    std::vector<std::string> journal;
    int serial = 0;
};

TEST_F(TaskPoolTest, QueueIsInDescendingPriorityAndFirstInFirstOutAmongEquals) {
    for (int priority : {0, 5, 0, -100, 5, 0}) AddTask(priority);
    std::vector<int> order;
    for (const auto& task : pool.GetAllTasks()) order.push_back(task->SerialId());
    // Serials 1 to 6 have priorities 0, 5, 0, -100, 5, 0: the fives give 2, 5, the zeros 1, 3, 6,
    // and -100 puts 4 last.
    EXPECT_EQ(order, (std::vector<int>{2, 5, 1, 3, 6, 4}));

    // A changed priority moves the task behind the tasks already at that priority.
    ASSERT_TRUE(pool.ChangePriority(4, 5));
    order.clear();
    for (const auto& task : pool.GetAllTasks()) order.push_back(task->SerialId());
    EXPECT_EQ(order, (std::vector<int>{2, 5, 4, 1, 3, 6}));
    // An unknown serial is reported by false.
    EXPECT_FALSE(pool.ChangePriority(99, 1));
}

TEST_F(TaskPoolTest, StartStatusesDecideWhereTheAgentAndTheTaskGo) {
    struct Case {
        StartTaskStatus status;
        bool agentWorks, taskQueued;
    };
    const Case cases[] = {
        {StartTaskStatus::Done, false, false},
        {StartTaskStatus::CanResume, true, false},
        {StartTaskStatus::HasToWait, false, true},
        {StartTaskStatus::UnknownError, false, false},
    };
    for (const auto& c : cases) {
        TaskPool<ScriptTask> p;
        auto agent = std::make_shared<ScriptAgent>();
        agent->onStart = [&](ScriptTask&) { return c.status; };
        p.AddAgent(agent);
        p.AddTask(std::make_shared<ScriptTask>(1, 0));
        p.Update(0.1f, 0.1f);
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(p.WorkingAgentCount(), c.agentWorks ? 1 : 0);
        EXPECT_EQ(p.FreeAgentCount(), c.agentWorks ? 0 : 1);
        EXPECT_EQ(p.WaitingTaskCount(), c.taskQueued ? 1 : 0);
        // Every status but CanResume sends the agent back to the free ones through exactly one
        // Reset.
        EXPECT_EQ(agent->resets, c.agentWorks ? 0 : 1);
    }
}

TEST_F(TaskPoolTest, ATaskThatHasToWaitKeepsItsPlaceWhileLaterTasksStart) {
    auto a = AddAgent();
    auto b = AddAgent();
    a->onStart = [](ScriptTask& t) {
        return t.SerialId() == 1 ? StartTaskStatus::HasToWait : StartTaskStatus::CanResume;
    };
    b->onStart = a->onStart;
    AddTask(0);
    AddTask(0);
    pool.Update(0, 0);
    // Task 1 tried agent a and stayed queued; task 2 went to agent b.
    EXPECT_EQ(journal, (std::vector<std::string>{"start 1", "start 2"}));
    ASSERT_EQ(pool.WaitingTaskCount(), 1);
    // The running task 2 is listed ahead of the waiting task 1, though it was queued later.
    EXPECT_EQ(pool.GetAllTasks().back()->SerialId(), 1);
    EXPECT_EQ(pool.WorkingAgentCount(), 1);
}

TEST_F(TaskPoolTest, EachFrameFreesDoneAgentsStepsRunningOnesThenStartsWaitingTasks) {
    auto agent = AddAgent();
    auto first = AddTask(0);
    AddTask(0);
    pool.Update(0, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"start 1"}));
    // Starting comes after stepping within a frame, so an agent gets its first Update one frame
    // after its start.
    EXPECT_EQ(agent->updates, 0);
    pool.Update(0, 0);
    EXPECT_EQ(agent->updates, 1);
    first->SetDone(true);
    // The done task's agent is freed and takes the next task in the same frame.
    pool.Update(0, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"start 1", "start 2"}));
    // Still 1: the finished task's agent was freed without another step, and task 2 started too
    // late in the frame to be stepped.
    EXPECT_EQ(agent->updates, 1);
    EXPECT_EQ(pool.WaitingTaskCount(), 0);
}

TEST_F(TaskPoolTest, PausedPoolDoesNothing) {
    AddAgent();
    AddTask(0);
    pool.SetPaused(true);
    // 1000 seconds is well past the idle limit, yet the agent survives: idle time does not build
    // up during a pause.
    pool.Update(1000, 1000);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    pool.SetPaused(false);
    pool.Update(0, 0);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TaskPoolTest, IdleAgentsAreShutDownAfter300SecondsOfGameTime) {
    auto agent = AddAgent();
    pool.Update(299.f, 0);
    EXPECT_EQ(pool.TotalAgentCount(), 1);
    // Real time does not count.
    pool.Update(0, 1000.f);
    EXPECT_EQ(pool.TotalAgentCount(), 1);
    // 299 + 1 reaches exactly 300, so the limit itself is enough to shut the agent down.
    pool.Update(1.f, 0);
    EXPECT_EQ(pool.TotalAgentCount(), 0);
    EXPECT_EQ(agent->shutdowns, 1);
}

TEST_F(TaskPoolTest, ATaskRemovedDuringItsOwnStartLeavesTheAgentFreeAndTheQueueConsistent) {
    auto agent = AddAgent();
    AddTask(0);
    AddTask(0);
    // The script changes the queue while Update is working through it, so the pool cannot rely on
    // a position in the queue held across Start. Task 3, at priority 7, lands ahead of task 2 at
    // 0.
    agent->onStart = [&](ScriptTask& t) {
        if (t.SerialId() != 1) return StartTaskStatus::CanResume;
        EXPECT_NE(pool.RemoveTask(1), nullptr);
        AddTask(7);
        return StartTaskStatus::Done;
    };
    pool.Update(0, 0);
    // Task 1 went; the freed agent went on with the new, higher task 3; task 2 waits.
    EXPECT_EQ(journal, (std::vector<std::string>{"start 1", "start 3"}));
    EXPECT_EQ(pool.WorkingAgentCount(), 1);
    EXPECT_EQ(pool.FreeAgentCount(), 0);
    ASSERT_EQ(pool.WaitingTaskCount(), 1);
    EXPECT_EQ(pool.GetAllTasks().back()->SerialId(), 2);
}

TEST_F(TaskPoolTest, RemovingARunningTaskResetsAndFreesItsAgent) {
    auto agent = AddAgent();
    AddTask(0);
    pool.Update(0, 0);
    ASSERT_EQ(pool.WorkingAgentCount(), 1);
    EXPECT_NE(pool.RemoveTask(1), nullptr);
    EXPECT_EQ(pool.WorkingAgentCount(), 0);
    EXPECT_EQ(pool.FreeAgentCount(), 1);
    EXPECT_EQ(agent->Task(), nullptr);
    // The first removal took the task out for good, so the same serial now finds nothing.
    EXPECT_EQ(pool.RemoveTask(1), nullptr);
}

}  // namespace
