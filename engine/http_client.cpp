// Placeholder pump until transfers exist.
#include "engine/http_client.h"

#include <chrono>
#include <thread>

namespace Engine::Http {

void Pump() {}

void WaitForActivity(double maxSeconds) {
    if (maxSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(maxSeconds));
}

}  // namespace Engine::Http
