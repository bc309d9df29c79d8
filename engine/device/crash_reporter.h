// Stand-in for the crash-reporting package: records that its exception handler was switched on.
#pragma once

namespace Engine {

class CrashReporter {
public:
    static void EnableExceptionHandler();
    static bool IsExceptionHandlerEnabled();
    // How many times the handler was switched on since the statics were last reset.
    static int EnableCount();
};

}  // namespace Engine
