// The thread the framework host was initialised on; the log prints frame numbers only there.
#pragma once
#include <thread>

namespace GameFramework::MainThread {

void Record();
// Default (no thread) until the host records it.
std::thread::id Id();
bool IsCurrent();

}  // namespace GameFramework::MainThread
