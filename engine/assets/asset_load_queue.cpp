// The queue of asynchronous asset-load jobs.
#include "engine/assets/asset_load_queue.h"

#include <cstdint>
#include <deque>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"

namespace Engine::AssetLoadQueue {
namespace {
struct Job {
    Step step;
    std::int64_t frame;  // the frame that queued it
};
std::deque<Job>& Jobs() {
    static std::deque<Job> jobs;
    return jobs;
}
const bool kReset = Statics::OnReset([] { Jobs().clear(); }, Statics::Layer::Engine);
}  // namespace

void Add(Step step) {
    if (step) Jobs().push_back({std::move(step), Time::frameCount()});
}

bool Idle() { return Jobs().empty(); }

void Pump() {
    const std::int64_t now = Time::frameCount();
    std::size_t budget = kBytesPerFrame;
    // Steps may queue more jobs (a completion callback starting the next load); those wait behind these.
    std::deque<Job> jobs = std::move(Jobs());
    Jobs().clear();
    std::deque<Job> waiting;
    while (!jobs.empty()) {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        if (job.frame >= now || budget == 0) {
            waiting.push_back(std::move(job));
            continue;
        }
        bool done = true;
        try {
            done = job.step(budget);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Exception in asset load: ") + e.what());
        } catch (...) {
            Debug::LogError("Exception in asset load");
        }
        if (!done) waiting.push_back(std::move(job));
    }
    for (auto& job : Jobs()) waiting.push_back(std::move(job));
    Jobs() = std::move(waiting);
}

}  // namespace Engine::AssetLoadQueue
