// The crash reporter stand-in's record.
#include "engine/device/crash_reporter.h"

#include "engine/core/statics.h"

namespace Engine {

namespace {
// Counts how often the exception handler was switched on; this count is the only state, and a
// reset of the statics zeroes it.
int g_enableCount = 0;
const bool kReset = Statics::OnReset([] { g_enableCount = 0; }, Statics::Layer::Engine);
}  // namespace

void CrashReporter::EnableExceptionHandler() { ++g_enableCount; }

bool CrashReporter::IsExceptionHandlerEnabled() { return g_enableCount > 0; }

int CrashReporter::EnableCount() { return g_enableCount; }

}  // namespace Engine
