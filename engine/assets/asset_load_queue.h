// Frame-stepped work of asynchronous asset loads, within a byte budget per frame so no frame stalls.
#pragma once
#include <cstddef>
#include <functional>

namespace Engine::AssetLoadQueue {

// Bytes all loads together may read in one frame.
inline constexpr std::size_t kBytesPerFrame = 4u << 20;

// One step of a job: reads at most budget bytes (and lowers it by what it read); true when the job is done.
using Step = std::function<bool(std::size_t& budget)>;

// Queues a job; its first step runs on a later frame than the one that adds it, jobs run first-come first.
void Add(Step step);
bool Idle();

// Frame step (after the network pump): runs queued jobs until the frame's budget is spent.
void Pump();

}  // namespace Engine::AssetLoadQueue
