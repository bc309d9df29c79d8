// Main-thread identity.
#include "framework/log/main_thread.h"

#include "engine/core/statics.h"

namespace GameFramework::MainThread {
namespace {
// Remembers the thread that last called Record; until then, and after a statics reset, the id is
// the default and IsCurrent is false everywhere.
std::thread::id g_id;
const bool kReset = Engine::Statics::OnReset([] { g_id = {}; }, Engine::Statics::Layer::Framework);
}  // namespace

void Record() { g_id = std::this_thread::get_id(); }
std::thread::id Id() { return g_id; }
bool IsCurrent() { return g_id != std::thread::id{} && g_id == std::this_thread::get_id(); }

}  // namespace GameFramework::MainThread
