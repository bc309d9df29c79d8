// Calls from the device host into the app: object name, method name and one string, delivered next frame.
#pragma once
#include <string>

namespace Engine {

class HostMessages {
public:
    // May be called at any time; the call reaches the object at the start of the next frame.
    static void Post(std::string objectName, std::string method, std::string argument);
    // Frame step: delivers what was posted before this frame began.
    static void DeliverPending();
    static size_t PendingCount();
};

}  // namespace Engine
